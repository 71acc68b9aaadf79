#pragma once
// Keys as a keyboard sends them into a name box (the registration's names and
// chief complaints, the master search's names), and what the box shows after
// each: every letter upper-cased, accented ones included; what is not a letter,
// comma, hyphen or blank refused with the box's tip. Names pasted, dropped or
// committed by an input method go through the same filter.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <QtTest/QTest>

#include "support/WidgetDriver.h"

namespace namekeys {

inline const QString kTip = QStringLiteral("This box takes only letters, commas, hyphens and blanks.");

struct NameKey {
    const char* why;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;    // what the key types (UTF-8)
    const char* shows;   // what the box then shows; empty: refused with the tip
};

inline const NameKey kNameKeys[] = {
    {"small letter", Qt::Key_J, Qt::NoModifier, "j", "J"},
    {"Shift capital", Qt::Key_O, Qt::ShiftModifier, "O", "O"},
    {"small a acute", Qt::Key_Aacute, Qt::NoModifier, "á", "Á"},
    {"Shift E acute", Qt::Key_Eacute, Qt::ShiftModifier, "É", "É"},
    {"small u acute", Qt::Key_Uacute, Qt::NoModifier, "ú", "Ú"},
    {"small u diaeresis", Qt::Key_Udiaeresis, Qt::NoModifier, "ü", "Ü"},
    {"small n tilde", Qt::Key_Ntilde, Qt::NoModifier, "ñ", "Ñ"},
    {"Shift N tilde", Qt::Key_Ntilde, Qt::ShiftModifier, "Ñ", "Ñ"},
    {"small y diaeresis, whose capital lies outside Latin-1", Qt::Key_ydiaeresis, Qt::NoModifier, "ÿ", "Ÿ"},
    {"a letter past Latin-1", Qt::Key_unknown, Qt::NoModifier, "ă", "Ă"},
    {"comma", Qt::Key_Comma, Qt::NoModifier, ",", ","},
    {"hyphen", Qt::Key_Minus, Qt::NoModifier, "-", "-"},
    {"blank", Qt::Key_Space, Qt::NoModifier, " ", " "},
    {"digit 1", Qt::Key_1, Qt::NoModifier, "1", ""},
    {"full stop", Qt::Key_Period, Qt::NoModifier, ".", ""},
    {"apostrophe", Qt::Key_Apostrophe, Qt::NoModifier, "'", ""},
    {"Shift digit", Qt::Key_At, Qt::ShiftModifier, "@", ""},
};

// A name put into the box by another road than its keys: each goes through the
// box's filter as typed letters do, composed, upper-cased, refused with the tip.
enum class Road { Paste, Drop, InputMethod };
inline const Road kRoads[] = {Road::Paste, Road::Drop, Road::InputMethod};
inline const char* roadName(Road r) {
    return r == Road::Paste ? "Ctrl+V" : r == Road::Drop ? "a drop" : "an input method";
}

struct PutName {
    const char* why;
    QString given;
    QString shows;   // composed: one character for each letter with its mark
    bool refused;    // the box's tip names what it takes
};

inline const PutName kPutNames[] = {
    {"composed small letters", QStringLiteral("jos\u00e9"), QStringLiteral("JOS\u00c9"), false},
    {"decomposed: a letter, then its mark", QStringLiteral("jose\u0301"), QStringLiteral("JOS\u00c9"), false},
    {"a digit among the letters", QStringLiteral("jos\u00e91"), QStringLiteral("JOS\u00c9"), true},
};

// Puts the text into the empty box by the road, as the display delivers it.
inline void putName(QLineEdit* box, const QString& text, Road road) {
    box->setFocus();
    switch (road) {
    case Road::Paste:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Road::Drop: testsupport::dropText(box, text); break;
    case Road::InputMethod: testsupport::commitText(box, text); break;
    }
}

// Presses and releases the key with its text, as the platform delivers it.
inline void typeKey(QWidget* box, const NameKey& k) {
    const QString text = QString::fromUtf8(k.text);
    QTest::sendKeyEvent(QTest::Press, box, k.key, text, k.modifiers);
    QTest::sendKeyEvent(QTest::Release, box, k.key, text, k.modifiers);
}

} // namespace namekeys
