#include "TextHelpers.h"

#include "platform/components/ComponentSettings.h"

namespace session {

// The current user reads the same settings file when it signs in, so the
// validation dialogs encipher with the key the sign-in used.
QString AccessCodeKey() {
    return LUMORA_User::ComponentSettings::load().accessCodeKey;
}

} // namespace session
