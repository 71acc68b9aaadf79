#pragma once

class QComboBox;

namespace ui {

/// An editable list box whose stored value is one of its entries: what it shows
/// is what is stored. A key that would leave text no entry begins with is refused
/// with a sound and a tip naming the box (a paste too); typed text equal to an entry (in any case) shows
/// that entry at once, and a beginning of one (type-ahead: "M" for "Married")
/// chooses the first entry it begins when the box is left or Enter is pressed.
/// Empty text chooses nothing. Text the program writes (a loaded value) is not
/// checked: it stays until the user edits it.
void holdToList(QComboBox* box);

} // namespace ui
