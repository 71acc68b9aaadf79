#pragma once
#include <QPixmap>

namespace session {

/// The picture at the session's BackgroundPicturePath, read from disk once for
/// every window that shows it; null when there is none.
QPixmap BackgroundPicture();

} // namespace session
