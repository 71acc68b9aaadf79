/*
 * Hands the close question to the sheet's own save, with the words for unsaved entries, and
 * returns its answer.
 */
#include "SheetClose.h"

#include "session/WindowSave.h"

namespace treatment {

bool closeWithoutSaving(session::WindowSave& save, const QString& title) {
    return save.mayCloseOver(QStringLiteral("The sheet's entries typed are not saved"), title);
}

} // namespace treatment
