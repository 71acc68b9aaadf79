#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;

namespace ui {

class FlexGrid;

/// The entry-grid protocol of the unit's entry windows: a flex grid edited one
/// cell at a time through its floating box (the cell editor, "txtEntry"), a
/// prompt label, per-column tables, the key filter, keyboard navigation (Escape
/// gives the editor back its cell's text and leaves it open over the cell), the
/// open last row, and the members every such window offers: PutTextBox,
/// ExcemptCol, CompleteRow, AddRow, DeleteRow, Check_Code and QualifiedRow.
///
/// A window gives its parameters and, per column, what Enter does (enterStep);
/// the editor's length in each column is what fitCellsToColumns gave the grid.
/// a window whose rules differ overrides the member concerned.
class EntryGrid : public QObject {
    Q_OBJECT
public:
    struct Params {
        QString format;                      ///< header format string
        int cols = 0;
        std::vector<int> numericColumns;     ///< digits, ".", "/" and Backspace only
        int noPointColumn = -1;              ///< a column that also refuses "."
        QStringList prompts;                 ///< per column; "" leaves the label as it is
        QStringList prompts2;                ///< the second prompt table (PutTextBox1)
        std::vector<int> completeColumns;    ///< CompleteRow: every one non-empty
        int lastEditableColumn = 0;          ///< Enter there wraps to column 1 of the next row
        int addRowBound = 0;                 ///< committing or leaving a column below it may add a row
        int endBound = 0;                    ///< End moves no further right than this
        int exemptEntries = 6;               ///< SkippedColumns entries ExcemptCol reads
        std::vector<int> lockedColumns;      ///< columns the editor never covers when entered
        int deleteLastColumn = 0;            ///< the first row's delete empties columns 1 to this
        bool numberLabels = false;           ///< row labels are the row's position ("1") instead of " 1"
        /// Per-column key filters replacing the default one when given: 1 upper
        /// case, 2 digits and control keys only, 0 (or 3) no filter. Apostrophes
        /// are then dropped in every column.
        std::vector<int> keyFilters;
        std::vector<int> lookupColumns;      ///< columns whose Enter looks the typed code up
    };

    EntryGrid(FlexGrid* grid, QLabel* prompt, Params params, QObject* parent = nullptr);

    FlexGrid* grid() const { return m_grid; }
    QLineEdit* editor() const;
    const Params& params() const { return m_params; }

    /// The exempt columns (entries 0 to 9, all 0 at first: column 0 is exempt).
    std::array<int, 10> SkippedColumns{};
    /// Columns the editor is not shown over when the cell is entered.
    std::vector<bool> LockedColumns;
    bool isLookupColumn(int col) const;

    /// Clears the grid and sets it up with one open row, the editor on row 1, column 1.
    virtual void setUp();

    // The protocol's members.
    virtual void PutTextBox(int col, int row);
    void PutTextBox1(int col, int row);
    virtual bool ExcemptCol(int col) const;
    virtual bool CompleteRow(int row) const;
    void AddRow(int row);
    void AddRow1(int row);
    virtual void DeleteRow(int row);
    /// True when another row above the last holds the code in column 1.
    virtual bool Check_Code(const QString& code) const;
    bool QualifiedRow(int row) const;
    /// True when the row shows something in a column the user sees: under the open
    /// editor, the editor's text stands for its cell's.
    bool rowShowsEntries(int row) const;

    /// Gives the shown editor the keys that follow. A pick list or a message box
    /// shown over the window may close without giving the window its activation
    /// back, and the editor would stay without caret or keys (looking like an
    /// empty cell) while the user types elsewhere.
    void holdFocus();
    /// After a refusal of the editor's value: the editor keeps it, selected and in
    /// the focus, so that the correction typed next replaces it.
    void holdRefused();

    /// Before a save: typed text in the open editor that its cell does not hold, and
    /// that was not refused yet over an empty cell, is entered as Enter enters it.
    /// False when that refuses it (by name, the caret on the cell): the save stops there.
    bool enterTyping();

    /// Renumbers column 0 of every data row from 1.
    void renumber();
    void setPrompt(int col, bool second = false);

    /// What Enter does in a column: true accepts the entry (the commit step
    /// follows), false ends the handling where it is.
    virtual bool enterStep(int col);
    /// The step after an accepted entry; the default wraps after the last editable
    /// column and otherwise moves to the next column that is not exempt.
    virtual void acceptStep(int col);

    /// Runs a key as the editor would receive it (tests and windows use it).
    virtual void keyDown(int& keyCode);
    virtual void keyPress(int& keyAscii);
    /// Tab in the editor (shift: 1 Shift, 2 Ctrl); see the definition.
    void tabKey(int& keyCode, int shift);
    /// Tab over an empty cell: on to the next cell without a step.
    virtual void moveOn();

signals:
    void cellEntered();
    void cellLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void onEnterCell();
    virtual void onLeaveCell();
    /// The column whose key filter the typed keys go through: the current one.
    virtual int keyColumn() const;
    /// Moves the current cell and shows the editor there when the column is open.
    void moveTo(int row, int col);
    void refreshEditor();
    void leaveGrid(bool back);
    void dropUnentered(Qt::FocusReason reason);
    /// Notes a refusal of what the editor holds.
    void refused();
    QString cell(int row, int col) const;
    /// A column the editor does not open over now (LockedColumns).
    bool isLocked(int col) const;
    bool isNumericColumn(int col) const;

    FlexGrid* m_grid;
    // Kept here: the grid is not asked for it while the grid is being destroyed.
    QLineEdit* m_box;
    QLabel* m_prompt;
    Params m_params;
    int m_rowCounter = 1;
    QString m_refusedText;   ///< what the editor held at the last refusal
    int m_refusals = 0;
    QString m_droppedKeys;   ///< keys refused while the value in the editor was typed
};

} // namespace ui
