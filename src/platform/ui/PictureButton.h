#pragma once
#include <QStyle>

class QIcon;
class QPushButton;
class QString;
class QWidget;

namespace ui {

/// A picture button of the windows: a push button that shows a standard picture
/// instead of a caption, with the caption as its tool tip and accessible name;
/// the caption's Alt letter presses it.
/// It never becomes the dialog's default button, so Enter in a box does not press it.
/// Geometry in twips.
QPushButton* makePictureButton(QWidget* parent, const QString& objectName, QStyle::StandardPixmap picture,
                               const QString& caption, int left, int top, int width, int height);
/// The same with a picture of the window's own.
QPushButton* makePictureButton(QWidget* parent, const QString& objectName, const QIcon& picture,
                               const QString& caption, int left, int top, int width, int height);

/// The exit buttons' picture: the word EXIT beside an arrow pointing out, for a button of the given size in pixels.
QIcon exitPicture(const QSize& button);

/// Makes a placed button without a caption an exit picture button: the exit
/// picture for its size, "Exit" as its tool tip and accessible name.
void showExitPicture(QPushButton* button);

} // namespace ui
