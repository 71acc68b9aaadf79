#pragma once
#include <QString>

#include <vector>

class QWidget;

// Every road by which text reaches a box from another program, through the real
// clipboard (in-process under the offscreen platform), beside the same text typed.
namespace testsupport {

enum class Road {
    Typed,         ///< the characters typed, one key each
    CtrlV,         ///< Ctrl+V
    ShiftInsert,   ///< Shift+Insert
    Menu,          ///< the context menu's Paste
    MiddleClick,   ///< the middle button's paste of the selection (where the platform keeps one)
    Drop,          ///< text dropped on the box
    InputMethod,   ///< text an input method commits
};

/// "typed", "Ctrl+V", "Shift+Insert", "the menu's Paste", "a middle click", "a drop", "an input method".
QString roadName(Road road);

/// Every way of pasting into `box` this platform offers (a middle click only
/// where it keeps a selection, a drop where the box takes one), and an input
/// method's text, which the same rule takes.
std::vector<Road> pasteRoads(QWidget* box = nullptr);

/// Gives `box` (which has the focus; a grid's editor, a picker or a line box)
/// the text by the road; the event loop has run once it is back. Words shown
/// beside a box before are taken down first.
void give(QWidget* box, Road road, const QString& text);

/// The words shown beside a box now (a refusal's tip); empty when none show.
QString toldBeside();

} // namespace testsupport
