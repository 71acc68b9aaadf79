#pragma once
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include "platform/ui/DateTyping.h"

// The units of the windows' design values: positions and sizes in twips,
// colours as 0x00BBGGRR numbers.
namespace ui {

constexpr int kTwipsPerPixel = 15;   // 1440 twips per inch at 96 dpi

/// Twips to pixels, rounded to the nearest pixel (15 twips = 1 pixel).
constexpr int twips(int t) {
    return t >= 0 ? (t + kTwipsPerPixel / 2) / kTwipsPerPixel : -((-t + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

/// Pixels to twips.
constexpr int toTwips(int px) { return px * kTwipsPerPixel; }

inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

/// A colour written as the design writes it, blue in the high byte: colourFromBgr(0x800000) is dark blue.
inline QColor colourFromBgr(quint32 bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

/// The name of an element of a control array as the windows name it: "cmdExit(1)".
inline QString indexedName(const char* array, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

/// Creates a control with its name (objectName), so that tests and other windows find it.
template <class T>
T* make(QWidget* parent, const QString& objectName) {
    auto* w = new T(parent);
    w->setObjectName(objectName);
    // A text box of several lines takes Tab as a move to the next control, as every
    // other box does, never as a character typed into it.
    if constexpr (requires { w->setTabChangesFocus(true); })
        w->setTabChangesFocus(true);
    // A date or time picker is typed from its first part, wherever the click put the caret.
    if constexpr (requires { w->setCurrentSectionIndex(0); })
        typeFromFirstPart(w);
    return w;
}

/// Creates a control with its name and its design geometry in twips.
template <class T>
T* make(QWidget* parent, const QString& objectName, int left, int top, int width, int height) {
    T* w = make<T>(parent, objectName);
    w->setGeometry(twipsRect(left, top, width, height));
    return w;
}

} // namespace ui
