#pragma once
#include <QString>

#include <vector>

class QLineEdit;
class QWidget;
namespace db { class Connection; }

namespace ui {

/// The one length rule of a box: at most `characters` characters as a column
/// counts them (code points), so a character beyond the Basic Multilingual Plane
/// (an emoji) counts once and is never cut in half. Typing or pasting past the
/// limit keeps what fits, as a maximum length does, with a sound and a tip at the
/// box giving its limit (refuseKey), so that nothing is cut without a word; 0
/// lifts the limit. With a
/// pattern (a regular expression the whole text must match, such as "[0-9]*"),
/// a key that would break it is not taken.
void setMaxCharacters(QLineEdit* box, int characters, const QString& pattern = {});

/// The limit setMaxCharacters gave the box; 0 when it has none.
int maxCharacters(const QLineEdit* box);

/// A box and the column of a table that its text is stored in; `atMost` is a
/// shorter length that the window's design gives the box (0: none).
struct StoredBox {
    QLineEdit* box;
    const char* column;
    int atMost = 0;
};

/// Gives each box the length its column declares in the database
/// (db::declaredLengths of the database-qualified `table`), or `atMost` where that
/// is shorter, so that typing stops where the save would refuse: a box's length is
/// never written beside its column. A column of text of any length leaves the box
/// `atMost` (none when 0). Each box remembers its column (storedColumn).
void fitToColumns(db::Connection& c, const QString& table, const std::vector<StoredBox>& boxes);

/// "Patient_Data..tbMaster.LastName": the column fitToColumns fitted the box to; empty when none.
QString storedColumn(const QWidget* box);

/// A grid column and the column of a table that its cells are stored in: for a
/// code looked up into another value, the column the stored value goes to.
/// `atMost` as StoredBox's.
struct StoredCell {
    int col;
    QString column;
    int atMost = 0;
};

/// fitToColumns for the cells of a grid: its cell editor takes, in each grid
/// column listed, what the column declares or `atMost` where that is shorter. A
/// grid column stored in several columns (listed twice, or fitted again to
/// another table) takes the shortest. The grid keeps the lengths (cellLength) and
/// the column each was read from (storedColumn).
void fitCellsToColumns(db::Connection& c, const QString& table, QWidget* grid, const std::vector<StoredCell>& cells);

/// A grid column whose cells also take a code of another kind that is looked up
/// and never stored there (a package code typed where a department code goes):
/// its cells take the longer of their own length and what `table`'s `column`
/// declares. The stored column stays the cells' own.
void letCellsTake(db::Connection& c, const QString& table, QWidget* grid, int col, const QString& column);

/// The other column letCellsTake let a grid column's cells take ("Db..table.Column"); empty when none.
QString alsoTakenColumn(const QWidget* grid, int col);

/// Lengths given to a grid's columns without a stored column (from column 0; 0
/// any length): a grid whose cells are stored nowhere. Forgets fitted columns.
void setCellLengths(QWidget* grid, const std::vector<int>& lengths);

/// The characters a grid's cell editor takes in a column; 0 when any.
int cellLength(const QWidget* grid, int col);

/// The column a grid column's cells were fitted to; empty when none.
QString storedColumn(const QWidget* grid, int col);

} // namespace ui
