#include "platform/ui/PictureButton.h"

#include <QPushButton>

#include "platform/ui/Twips.h"

namespace ui {

QPushButton* makePictureButton(QWidget* parent, const QString& objectName, QStyle::StandardPixmap picture,
                               const QString& caption, int left, int top, int width, int height) {
    auto* button = make<QPushButton>(parent, objectName, left, top, width, height);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setToolTip(caption);
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    return button;
}

} // namespace ui
