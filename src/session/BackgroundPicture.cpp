/*
 * Serves the session's background picture through Qt's application-wide pixmap cache, keyed by
 * file path, so a cached picture needs no disk read.
 */
#include "BackgroundPicture.h"

#include <QFileInfo>
#include <QPixmapCache>

#include "session/Session.h"

namespace session {

QPixmap BackgroundPicture() {
    const QString path = state().BackgroundPicturePath;
    QPixmap picture;
    if (path.isEmpty() || QPixmapCache::find(path, &picture))
        return picture;
    // A failed load is not cached, so the next call tries the file again.
    if (QFileInfo::exists(path) && picture.load(path))
        QPixmapCache::insert(path, picture);
    return picture;
}

} // namespace session
