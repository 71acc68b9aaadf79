#pragma once
#include <QString>

#include <functional>

class QWidget;

namespace ui {

/// What a box is given from outside it, by whichever road: Ctrl+V, Shift+Insert
/// and the platform's other paste keys, the Paste of its context menu, a middle
/// click's paste of the selection, a drop, and what an input method commits
/// whole. `take` gets the text and puts in
/// the box what the box takes of it, in place of the box's own paste. A box (a
/// picker, a combo box's line) and the line inside it are both watched when
/// `line` differs from `box`. The first taker given a box keeps it: a later call
/// for the same box does nothing and returns false.
bool takePastes(QWidget* box, QWidget* line, std::function<void(const QString& text)> take);

/// True when takePastes gave the box (or its line) a taker.
bool pastesTaken(const QWidget* box);

} // namespace ui
