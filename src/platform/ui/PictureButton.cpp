/*
 * Makes push buttons that show a picture in place of their caption, and paints the EXIT picture in
 * code. The standard-picture overload only fetches the icon and hands on to the QIcon one, which
 * does all the setting up. showExitPicture dresses a button that already exists with what
 * exitPicture paints for its current size, so it must run after the button is sized, and again if
 * that size changes.
 */
#include "platform/ui/PictureButton.h"

#include <QIcon>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

#include "platform/ui/Twips.h"

namespace ui {

QPushButton* makePictureButton(QWidget* parent, const QString& objectName, QStyle::StandardPixmap picture,
                               const QString& caption, int left, int top, int width, int height) {
    // The icon comes from the parent's style, so the parent must not be null here.
    return makePictureButton(parent, objectName, parent->style()->standardIcon(picture), caption, left, top, width,
                             height);
}

QPushButton* makePictureButton(QWidget* parent, const QString& objectName, const QIcon& picture,
                               const QString& caption, int left, int top, int width, int height) {
    auto* button = make<QPushButton>(parent, objectName, left, top, width, height);
    button->setIcon(picture);
    button->setToolTip(caption);
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    // The caption is not shown, but its Alt letter ("&Send") still presses the
    // button, from every box of the window, as a shown caption's does.
    button->setShortcut(QKeySequence::mnemonic(caption));
    return button;
}

QIcon exitPicture(const QSize& button) {
    // Drawn to fill the button inside its bevel; the word in bold red, the arrow after it.
    const QSize size(std::max(16, button.width() - 10), std::max(12, button.height() - 10));
    QPixmap picture(size);
    // A new pixmap's pixels are undefined until filled; clear ones let the button's face show
    // around the word and arrow.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(std::max(8, size.height() * 3 / 5));
    p.setFont(font);
    // The arrow gets a square at the right end. A 90 by 40 button gives an 80 by 30 picture: the
    // word has x 0 to 49, the arrow runs from 52 to its tip at 79, and its head is 15 long.
    const int arrow = size.height();
    const QRect word(0, 0, size.width() - arrow, size.height());
    p.setPen(QColor(0xC0, 0, 0));
    p.drawText(word, Qt::AlignCenter, QStringLiteral("EXIT"));
    const double mid = size.height() / 2.0, left = word.right() + 3, right = size.width() - 1;
    const double head = std::min(right - left, arrow / 2.0);
    QPainterPath path;
    path.moveTo(left, mid - arrow / 8.0);
    path.lineTo(right - head, mid - arrow / 8.0);
    path.lineTo(right - head, mid - arrow / 3.0);
    path.lineTo(right, mid);
    path.lineTo(right - head, mid + arrow / 3.0);
    path.lineTo(right - head, mid + arrow / 8.0);
    path.lineTo(left, mid + arrow / 8.0);
    path.closeSubpath();
    p.fillPath(path, QColor(0, 0x80, 0));
    p.end();
    return QIcon(picture);
}

void showExitPicture(QPushButton* button) {
    const QIcon exit = exitPicture(button->size());
    button->setIcon(exit);
    // Without this the style's default icon size would shrink the picture; the button's own size
    // stands in if the icon lists none.
    button->setIconSize(exit.availableSizes().value(0, button->size()));
    button->setToolTip(QStringLiteral("Exit"));
    button->setAccessibleName(QStringLiteral("Exit"));
}

} // namespace ui
