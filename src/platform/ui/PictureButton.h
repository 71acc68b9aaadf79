#pragma once
#include <QStyle>

class QPushButton;
class QString;
class QWidget;

namespace ui {

/// A picture button of the windows: a push button that shows a standard picture
/// instead of a caption, with the caption as its tool tip and accessible name.
/// It never becomes the dialog's default button, so Enter in a box does not press it.
/// Geometry in twips.
QPushButton* makePictureButton(QWidget* parent, const QString& objectName, QStyle::StandardPixmap picture,
                               const QString& caption, int left, int top, int width, int height);

} // namespace ui
