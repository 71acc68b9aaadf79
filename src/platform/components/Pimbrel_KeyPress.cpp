/*
 * Turns a typed lower-case letter into its capital, through one shared helper.
 */
#include "Pimbrel_KeyPress.h"

#include <QChar>

namespace Pimbrel {

int KeyPress::AllUppers(int& keyAscii) const {
    // Without the upper bound, 0x10061 would be cut to 0x61, "a".
    if (keyAscii > 0 && keyAscii <= 0xFFFF && QChar(char16_t(keyAscii)).isLower())
        return QChar(char16_t(keyAscii)).toUpper().unicode();
    return keyAscii;
}

} // namespace Pimbrel

namespace components {

Pimbrel::KeyPress& KeyPressHelper() {
    static Pimbrel::KeyPress helper;
    return helper;
}

} // namespace components
