#pragma once
#include <QHash>
#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

// Keys as people press them, in every box of a window: one table per window, one
// sweep for all. Everything goes through the event loop as real key and mouse
// events: keys to the widget that holds the focus at that moment, clicks to the
// window at a point, taken by whatever control lies there. So a key lands wherever
// the window's own focus handling put the caret.
namespace testsupport {

/// What Enter does in a box.
enum class EnterKey {
    MovesOn,   ///< the focus moves to the next box of the table (in a grid: the next cell of the table)
    Acts,      ///< it runs the box's own action (a search, a look-up, a picker); the sweep does not press it
};

/// What Escape does in a window's boxes.
enum class EscapeKey {
    Stays,     ///< nothing is lost: the window stays, the box keeps its text and the focus
    Closes,    ///< the window closes, as its design gives Escape that role; the sweep does not press it
    /// The window closes, but asks first whenever something typed is not saved; the
    /// question is answered with its default, No, and the window stays with what was typed.
    AsksFirst,
};

/// One box, or one cell of an entry grid, in the order Tab (or, in a grid, Enter) visits them.
struct KeyBox {
    QString box;               ///< the box's objectName, or the grid's
    QString typed;             ///< what a person types there
    QString shows = {};        ///< what the box then shows (empty: what was typed)
    EnterKey enter = EnterKey::Acts;
    int row = -1, col = -1;    ///< the cell, for a grid
    QString enterTo = {};      ///< where Enter moves on to, when not to the next box of the table
    /// Leaving the box checks or looks up what it holds and may move the focus by
    /// itself: the box is left with its whole value, and Tab then reaches tabTo.
    bool checksOnLeaving = false;
    QString tabTo = {};
    /// The box lies under another control by design and is reached with Tab from
    /// the box before it in the table, never by a click.
    bool underneath = false;
    /// An editable list that keeps any typed text as its value (the window stores
    /// or searches with its text), rather than one of its entries.
    bool freeText = false;
    /// Boxes the window fills from this one (a list's code beside it): typing here may change them.
    QStringList fills = {};
    /// A value the box or cell must refuse (an unknown code, letters in a number): typed and
    /// left by each key of the road, it is refused where it was typed, never taken in silence.
    QString refused = {};
    /// In a grid: the cells of its row that the value typed here is entered in (the
    /// column, what it then shows), the cell itself keeping what it held.
    std::vector<std::pair<int, QString>> enteredIn = {};

    /// Enter moves on to `to` rather than to the next box of the table.
    KeyBox entersTo(const QString& to) const {
        KeyBox b = *this;
        b.enter = EnterKey::MovesOn;
        b.enterTo = to;
        return b;
    }
    KeyBox filling(const QStringList& boxes) const {
        KeyBox b = *this;
        b.fills = boxes;
        return b;
    }
    KeyBox keepsTypedText() const {
        KeyBox b = *this;
        b.freeText = true;
        return b;
    }
    KeyBox refusing(const QString& value) const {
        KeyBox b = *this;
        b.refused = value;
        return b;
    }
    KeyBox entering(std::vector<std::pair<int, QString>> cells) const {
        KeyBox b = *this;
        b.enteredIn = std::move(cells);
        return b;
    }
    KeyBox reachedByTab() const {
        KeyBox b = *this;
        b.underneath = true;
        return b;
    }
    /// Leaving the box checks it; Tab with its whole value reaches `to` (the next
    /// box of the table when empty).
    KeyBox checkedOnLeaving(const QString& to = {}) const {
        KeyBox b = *this;
        b.checksOnLeaving = true;
        b.tabTo = to;
        return b;
    }
};

/// A window's boxes in tab order, and how its keys behave.
struct KeyWindow {
    QString window;                      ///< the window's objectName
    std::vector<KeyBox> boxes;
    EscapeKey escape = EscapeKey::Stays;
    /// Brings the boxes into view before the sweep (a click on their tab); may be empty.
    std::function<void(QWidget* window)> prepare = {};
    /// Saves what the boxes show and returns what was stored for each box, in the
    /// table's order; may be empty (the window stores nothing).
    std::function<QStringList(QWidget* window)> save = {};
    /// One criterion at a time: entering a box empties the others, so a box keeps
    /// its text only while it has the focus.
    bool oneAtATime = false;
    /// A window that stores what its lists hold: at the end the sweep types the
    /// table's last list again and, the caret still in the list, saves by
    /// `saveKey` (the save button's Alt key: the list is never left, so the entry
    /// is chosen only by the list's own rule). saveFromList answers the save's
    /// windows around `pressSave` and returns what the database then holds for
    /// each box, by its name; each must be what the box showed. In a grid, the road
    /// presses `saveKey` with a refused value typed in a cell: the save refuses it.
    QKeySequence saveKey = {};
    /// Readies the window for that save before the list is typed (values a save
    /// would refuse, set by keys); may be empty.
    std::function<void(QWidget* window)> beforeSave = {};
    std::function<QHash<QString, QString>(QWidget* window, const std::function<void()>& pressSave)> saveFromList = {};
    /// The control that the window's design opens with the focus on where that is no
    /// box (a dialog's default button): keys typed while it opens are not for a box.
    QString opensOn = {};
};

/// Drives every box of the table through the event loop the way people type and
/// returns what went wrong, each fault naming the window and the box:
/// - a click into the box gives it the focus (a date or time picker, stepped
///   rather than typed, is checked for its focus, Tab, Escape and that its keys
///   land nowhere else);
/// - half of the value, then Tab: every character is in this box and no other, and
///   Tab (pressed again over buttons and lists) reaches the next box of the table
///   before any other box; the box keeps what was typed;
/// - a click back, the whole value typed over: the box shows it;
/// - in a masked box, Backspace back over a separator and the lost digits typed
///   again: the box shows the value again;
/// - the shown value pasted whole by every road of a paste (PasteRoads.h): the
///   box shows it (or, where its key filter refuses pasting, what it showed
///   before; never a part of it); two values pasted with a line break between
///   them are never shown joined into one, in a box or an entry grid's cell;
/// - Escape: the window stays, the box keeps its text and the focus (unless the
///   table says Escape closes the window);
/// - the value and Enter, where Enter moves on: the focus is in the next box;
/// - in a grid's cell: a click on the cell makes it current (an entry grid opens
///   its editor there; a grid that opens it on the first key does so); half of
///   the value, then Escape cancels the cell's edit and leaves the editor open
///   over the cell, in the focus, taking keys; a click elsewhere and back keeps
///   what was typed; Enter stores the value and goes to the next cell of the table;
/// - at the end, where the window saves: the stored values are what the boxes show;
///   where it stores lists, saved by its Alt key with the caret in a list;
/// - every date and time box the window shows (found from the window itself):
///   a value typed as digits after a click in each of its parts, after Tab, after
///   Shift+Tab and after Ctrl+A is the one it holds; a date that does not exist is
///   refused by name;
/// - a box with a length takes no key past it without a sign of its limit;
/// - a paste is taken as typing (upper-cased, refused) is;
/// - a box that checks itself on leaving lets a click go where it was made.
/// A window that the keys open (a picker called up by a half-typed code) is left
/// with Escape, as a person leaves it.
/// - a cell that the editor reaches holding text the program put there (a default,
///   a look-up's result) shows it selected, and the first key typed replaces it;
/// - in a cell where Enter moves on: with the cell empty, Escape and Tab go on to
///   another cell with no window opened (no look-up of nothing, no refusal); the
///   value typed and Shift+Tab enter it and go back a cell; the value and Tab keep
///   it in the cell and the focus in the grid; after either Tab the next key lands
///   where the editor went, opening no window and leaving the cell as it was;
///   Shift+Tab keeps the focus in the grid;
/// - in an editable list: one letter typed and Tab chooses the first entry that
///   the letter begins (type-ahead), and the whole value typed and Tab shows the
///   entry; what the list shows is always the entry it holds (a list marked
///   freeText keeps its text instead);
/// - the road of every cell and box: in a grid's cell, the value typed and a click on
///   another box of the table keep the value in the cell (stored, or still in its
///   editor over the cell) or cancel its edit with a word at the cell, and never leave
///   the editor showing over the cell what it does not hold once the caret is out of
///   the grid; a value the row says is refused, typed and left by Enter, Tab,
///   Shift+Tab, a click on another box and Escape, is refused where it was typed (a
///   message or a tip, the caret still on the cell; or its keys refused one by one as
///   they are typed, the cell keeping what it held) or, by Escape, cancelled back to
///   what the cell held;
///   in a box, such a value is either still shown in the box or refused; in every
///   date box a date that does not exist is refused by name whichever key leaves it.
///   Each fault names the window, the cell or box and the keys;
/// - every box of the window that takes typing and every grid cell the editor
///   opens over (row 1, visible columns) while the table's boxes are in view is
///   named in `seen`, for the caller to hold against the window's tables.
QStringList sweep(QWidget* window, const KeyWindow& table, QStringList* seen = nullptr);

/// The boxes of the window that take typing as it shows now (visible, enabled, not
/// read-only), by name: what a window without a table must not have.
QStringList boxesTakingTyping(QWidget* window);

/// The text a box shows: a line box's text as displayed (mask blanks included; a
/// code box's text as typed), a text box's plain text, a combo's or spin box's
/// text, a grid's floating editor's text.
QString shownText(QWidget* box);

} // namespace testsupport
