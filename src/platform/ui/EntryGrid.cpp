#include "EntryGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "platform/ui/BoxKeys.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"

namespace ui {

namespace {
using namespace key;

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// A letter pressed with Alt is a button's ("&Send"), never a character typed into
// a cell. Ctrl with it is AltGr on some keyboards, whose characters are typed.
bool isAltLetter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* e = static_cast<const QKeyEvent*>(event);
    if (!(e->modifiers() & Qt::AltModifier) || (e->modifiers() & Qt::ControlModifier)) return false;
    return !e->text().isEmpty() && e->text().at(0).isPrint();
}
} // namespace

EntryGrid::EntryGrid(FlexGrid* grid, QLabel* prompt, Params params, QObject* parent)
    : QObject(parent), m_grid(grid), m_box(grid->editor()), m_prompt(prompt), m_params(std::move(params)) {
    QLineEdit* box = m_box;
    box->setObjectName(QStringLiteral("txtEntry"));
    routeBoxKeys(
        box,
        [this](int& code, int shift) {
            if (code == kTab) tabKey(code, shift);
            else keyDown(code);
        },
        [this](int& ascii) {
            const int typed = ascii;
            keyPress(ascii);
            // Refused with its tip as typed; remembered, so Enter does not take the rest unsaid.
            if (ascii == 0 && typed > 32 && typed != '\'') m_droppedKeys += QChar(char16_t(typed));
        });
    // A click elsewhere in the grid drops what was typed; it never writes it unchecked.
    m_grid->viewport()->installEventFilter(this);
    // (The grid and its editor also pass over an Alt letter that no button took.)
    m_grid->installEventFilter(this);
    // So does the caret leaving the grid for another box of the window, with a word.
    box->installEventFilter(this);
    // A refusal holds for the text refused: a key typed after it makes a new text.
    connect(box, &QLineEdit::textEdited, this, [this] { m_refusedText.clear(); });
    connect(m_grid, &FlexGrid::EnterCell, this, [this] {
        m_droppedKeys.clear();
        onEnterCell();
    });
    // A click on the current cell (which moves nowhere) opens the editor over it again.
    connect(m_grid, &FlexGrid::Click, this, [this] {
        if (m_box->isVisible() || m_grid->Row() < 1 || m_grid->Col() < 1) return;
        m_droppedKeys.clear();
        onEnterCell();
        holdFocus();
    });
    connect(m_grid, &FlexGrid::LeaveCell, this, [this] {
        m_droppedKeys.clear();
        onLeaveCell();
    });
}

QLineEdit* EntryGrid::editor() const { return m_box; }

QString EntryGrid::cell(int row, int col) const { return m_grid->TextMatrix(row, col); }

bool EntryGrid::isNumericColumn(int col) const { return contains(m_params.numericColumns, col); }

// While the grid is being destroyed its children's last events still come here,
// after its own part is gone: the event's type is looked at before the grid is asked anything.
bool EntryGrid::eventFilter(QObject* watched, QEvent* event) {
    // The window's buttons had the letter first: one that none of them takes (its
    // button disabled, or no button has it) types nothing, in the cell or on the grid.
    if (isAltLetter(event) && (watched == m_box || watched == m_grid)) return true;
    if (event->type() == QEvent::MouseButtonPress && watched == m_grid->viewport()) {
        // (Clearing the editor tells the window's handlers of its text.)
        if (!runHandler([this] { editor()->clear(); })) return true;
        m_grid->hideEditor();
    } else if (event->type() == QEvent::FocusOut && watched == m_box) {
        runHandler([this, event] { dropUnentered(static_cast<QFocusEvent*>(event)->reason()); });
    }
    return QObject::eventFilter(watched, event);
}

// Typed text is entered only by Enter (or Tab), which checks it. Left for another
// box of the window, it would stay over a cell that holds something else and a save
// would store what does not show: the cell's edit is cancelled as Escape cancels it,
// and the tip at the cell says what was not entered. A message, a pick list or
// another window taking the caret leaves the typing as it is, and so does a button,
// which acts on it (a save enters it first).
void EntryGrid::dropUnentered(Qt::FocusReason reason) {
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !m_box->isVisible()) return;
    QWidget* now = QApplication::focusWidget();
    if (!now || now->window() != m_grid->window() || m_grid->isAncestorOf(now) || now == m_grid ||
        qobject_cast<QAbstractButton*>(now))
        return;
    const int row = m_grid->Row(), col = m_grid->Col();
    const QString typed = m_box->text(), held = cell(row, col);
    if (typed == held) return;
    m_box->setText(held);
    if (typed.isEmpty()) return;   // (nothing typed: the cell shows what it holds again)
    const QString heading = m_grid->TextMatrix(0, col).trimmed();
    refuseKey(m_box, QStringLiteral("\"%1\" was not entered in %2: type it again and press Enter.")
                         .arg(typed, heading.isEmpty() ? QStringLiteral("the cell") : heading));
}

void EntryGrid::setUp() {
    m_grid->Clear();
    m_grid->setFixedRows(1);
    m_grid->setFixedCols(1);
    m_grid->setFormatString(m_params.format);
    m_grid->setCols(m_params.cols);
    m_grid->setRows(2);
    m_rowCounter = 1;
    m_grid->setTextMatrix(1, 0, m_params.numberLabels ? QStringLiteral("1") : QStringLiteral(" 1"));
    LockedColumns.assign(size_t(std::max(m_params.cols, 10)), false);
    for (int c : m_params.lockedColumns)
        if (c >= 0 && c < int(LockedColumns.size())) LockedColumns[size_t(c)] = true;
    m_grid->setRow(1);
    m_grid->setCol(1);
    editor()->clear();
    PutTextBox(1, 1);
}

void EntryGrid::setPrompt(int col, bool second) {
    const QStringList& table = second ? m_params.prompts2 : m_params.prompts;
    const QString text = table.value(col);
    if (m_prompt && !text.isEmpty()) m_prompt->setText(text);
}

void EntryGrid::PutTextBox(int col, int row) {
    setPrompt(col);
    if (ExcemptCol(col)) return;
    setMaxCharacters(editor(), cellLength(m_grid, col));
    m_grid->editCell(row, col);
    editor()->selectAll();   // what the cell holds, the program put there: the first key replaces it
}

void EntryGrid::PutTextBox1(int col, int row) {
    setPrompt(col, true);
    if (ExcemptCol(col + 2)) return;
    m_grid->editCell(row, col);
    editor()->selectAll();
}

bool EntryGrid::ExcemptCol(int col) const {
    for (int i = 0; i < m_params.exemptEntries && i < int(SkippedColumns.size()); ++i)
        if (SkippedColumns[size_t(i)] == col) return true;
    return false;
}

bool EntryGrid::CompleteRow(int row) const {
    for (int c : m_params.completeColumns)
        if (cell(row, c).isEmpty()) return false;
    return true;
}

void EntryGrid::AddRow(int row) {
    const int last = m_grid->Rows() - 1;
    if (m_grid->Rows() < 3) {
        if (!CompleteRow(row)) return;
    } else if (!CompleteRow(last) || !CompleteRow(row)) {
        return;
    }
    AddRow1(row);
}

void EntryGrid::AddRow1(int) {
    ++m_rowCounter;
    m_grid->setRows(m_grid->Rows() + 1);
    const int added = m_grid->Rows() - 1;
    m_grid->setTextMatrix(added, 0, m_params.numberLabels ? QString::number(added)
                                                          : QStringLiteral(" %1").arg(m_rowCounter));
}

void EntryGrid::DeleteRow(int row) {
    if (row == m_grid->FixedRows()) {
        for (int c = 1; c <= m_params.deleteLastColumn && c < m_grid->Cols(); ++c)
            m_grid->setTextMatrix(m_grid->Row(), c, QString());
    } else if (row > m_grid->FixedRows() && row < m_grid->Rows()) {
        m_grid->RemoveItem(row);
        --m_rowCounter;
    }
    moveTo(m_grid->Rows() - 1, 1);
    editor()->setText(cell(m_grid->Rows() - 1, 1));
    PutTextBox(1, m_grid->Rows() - 1);
}

bool EntryGrid::Check_Code(const QString& code) const {
    // The row being entered is never its own duplicate, wherever it stands.
    for (int i = 1; i <= m_grid->Rows() - 2; ++i)
        if (i != m_grid->Row() && cell(i, 1).trimmed() == code.trimmed()) return true;
    return false;
}

bool EntryGrid::QualifiedRow(int row) const {
    for (int c = 1; c < m_grid->Cols(); ++c)
        if (!cell(row, c).trimmed().isEmpty()) return true;
    return false;
}

bool EntryGrid::rowShowsEntries(int row) const {
    const bool editing = editor()->isVisible() && row == m_grid->Row();
    for (int c = 1; c < m_grid->Cols(); ++c) {
        if (m_grid->ColWidth(c) <= 0) continue;   // a hidden column holds the program's values
        const QString shown = editing && c == m_grid->Col() ? editor()->text() : cell(row, c);
        if (!shown.trimmed().isEmpty()) return true;
    }
    return false;
}

void EntryGrid::holdFocus() {
    if (!m_grid->isVisible() || !editor()->isVisible()) return;
    if (!m_grid->isActiveWindow()) m_grid->window()->activateWindow();
    editor()->setFocus();
}

void EntryGrid::holdRefused() {
    holdFocus();
    if (editor()->isVisible()) editor()->selectAll();
}

void EntryGrid::renumber() {
    for (int r = 1; r < m_grid->Rows(); ++r) m_grid->setTextMatrix(r, 0, QString::number(r));
}

void EntryGrid::moveTo(int row, int col) {
    if (row != m_grid->Row()) m_grid->setRow(row);
    if (col != m_grid->Col()) m_grid->setCol(col);
}

void EntryGrid::refreshEditor() {
    editor()->setText(cell(m_grid->Row(), m_grid->Col()));
    PutTextBox(m_grid->Col(), m_grid->Row());
}

void EntryGrid::onEnterCell() {
    const int col = m_grid->Col();
    // The editor never covers an exempt column: keys typed there would be dropped by Enter.
    if (isLocked(col) || ExcemptCol(col)) {
        emit cellEntered();
        return;
    }
    setMaxCharacters(editor(), cellLength(m_grid, col));
    m_grid->editCell(m_grid->Row(), col);
    editor()->selectAll();
    emit cellEntered();
}

void EntryGrid::onLeaveCell() {
    m_grid->hideEditor();
    editor()->clear();
    const int row = m_grid->Row();
    if (m_grid->Col() < m_params.addRowBound && CompleteRow(row)) AddRow(row);
    emit cellLeft();
}

bool EntryGrid::enterStep(int) { return true; }

void EntryGrid::acceptStep(int col) {
    const int row = m_grid->Row();
    if (col < m_params.addRowBound && CompleteRow(row)) AddRow(row);
    if (col != m_params.lastEditableColumn) {
        int c = col;
        if (c < m_grid->Cols() - 1) ++c;
        while (ExcemptCol(c) && c < m_grid->Cols() - 1) ++c;
        moveTo(m_grid->Row(), c);
    } else {
        moveTo(m_grid->Row() < m_grid->Rows() - 1 ? m_grid->Row() + 1 : m_grid->Row(), 1);
    }
    refreshEditor();
}

void EntryGrid::keyDown(int& keyCode) {
    setPrompt(m_grid->Col());
    const int row = m_grid->Row(), col = m_grid->Col();
    switch (keyCode) {
    case kHome: {
        int c = col;
        do {
            if (c > 1) --c;
        } while (ExcemptCol(c) && c > 1);
        if (!ExcemptCol(c)) moveTo(row, c);
        break;
    }
    case kEnd: {
        int c = col;
        if (c >= m_params.endBound) break;
        ++c;
        while (ExcemptCol(c) && c < m_params.endBound) ++c;
        if (!ExcemptCol(c)) moveTo(row, c);
        break;
    }
    case kUp:
        if (row > 1) moveTo(row - 1, col);
        break;
    case kDown:
        if (row < m_grid->Rows() - 1) moveTo(row + 1, col);
        break;
    case kLeft:
    case kRight:
        return;   // the editor moves its caret
    case kEnter:
        keyCode = 0;
        // A value some of whose keys were refused ("-5" typed, "5" shown) is not entered
        // without a word: the first Enter says what is shown, the next one enters it.
        // The word names the column whose value the cell takes (a fee typed in Dosage is a Unit Price).
        if (!m_droppedKeys.isEmpty() && editor()->isVisible()) {
            const QString heading = m_grid->TextMatrix(0, keyColumn()).trimmed();
            refuseKey(m_box, QStringLiteral("%1 did not take \"%2\": press Enter again to enter \"%3\", or correct it.")
                                 .arg(heading.isEmpty() ? QStringLiteral("The cell") : heading, m_droppedKeys,
                                      editor()->text()));
            m_droppedKeys.clear();
            ++m_refusals;
            editor()->selectAll();
            return;
        }
        m_droppedKeys.clear();
        if (enterStep(col)) {
            acceptStep(col);
        } else {
            // A refused value stays in the editor, selected: the correction typed next replaces it.
            refused();
            if (editor()->isVisible()) editor()->selectAll();
        }
        return;
    case kEscape:
        // Cancels the cell's edit only: the editor stays over its cell with the
        // cell's own text, in the focus, so the cell goes on taking keys and clicks.
        keyCode = 0;
        m_droppedKeys.clear();
        editor()->setText(cell(row, col));
        editor()->selectAll();
        return;
    default:
        return;
    }
    keyCode = 0;
    refreshEditor();
}

// Tab belongs to the grid, so that what was typed stays in its cell and the keys
// after it land in the grid. Tab enters what the cell's editor holds as Enter
// does; over an empty cell, where Enter would look nothing up or refuse, it moves
// on to the next cell without a step. Shift+Tab enters what was typed and not yet
// entered as Enter does (a refusal keeps the cell and the typing), then goes back
// a column as Home does. Ctrl+Tab leaves the grid for the window's next control
// that takes keys, past the read-only boxes, which would take the keys typed next
// without showing them.
void EntryGrid::tabKey(int& keyCode, int shift) {
    keyCode = 0;
    constexpr int kShift = 1, kCtrl = 2;
    const bool back = shift & kShift;
    if (shift & kCtrl) {
        leaveGrid(back);
        return;
    }
    const bool open = editor()->isVisible();
    if (!back) {
        if (open && editor()->text().isEmpty()) {
            moveOn();
            return;
        }
        int enter = kEnter;
        keyDown(enter);
        return;
    }
    const int row = m_grid->Row(), col = m_grid->Col();
    if (open && !editor()->text().isEmpty() && editor()->text() != cell(row, col)) {
        if (!enterStep(col)) {
            refused();
            if (editor()->isVisible()) editor()->selectAll();
            return;
        }
        // The step may have moved on by itself: where a line ended, the editor stays
        // where it went; where the value went on to a cell ahead in its row (a
        // doctor's fee typed in Dosage is the Unit Price), it goes back from the cell
        // it was typed in, as Shift+Tab never goes forward.
        if (m_grid->Row() != row || m_grid->Col() < col) return;
        if (m_grid->Col() != col) moveTo(row, col);
    }
    int home = kHome;
    keyDown(home);
}

void EntryGrid::refused() {
    m_refusedText = m_box->text();
    ++m_refusals;
}

// What a save finds typed in the open editor and not entered is entered as Enter
// enters it, so that what is saved is what shows. Text already refused over an
// empty cell is not asked about again, and the save goes on with the lines the
// grid holds; over a cell that holds another value it is refused again, since
// the save would store what the cell holds under what the screen shows.
bool EntryGrid::enterTyping() {
    if (!m_box->isVisible()) return true;
    const QString typed = m_box->text(), held = cell(m_grid->Row(), m_grid->Col());
    if (typed.isEmpty() || typed == held || (typed == m_refusedText && held.isEmpty())) return true;
    const int before = m_refusals, row = m_grid->Row(), col = m_grid->Col();
    int enter = kEnter;
    keyDown(enter);
    // (A step that ends the handling after moving on by itself refused nothing.)
    return m_refusals == before || m_grid->Row() != row || m_grid->Col() != col;
}

// The next cell to the right that the editor opens over, or the first of the next row.
void EntryGrid::moveOn() {
    const int row = m_grid->Row();
    for (int c = m_grid->Col() + 1; c < m_grid->Cols(); ++c) {
        if (ExcemptCol(c) || isLocked(c) || m_grid->columnWidth(c) < 4)
            continue;
        moveTo(row, c);
        refreshEditor();
        return;
    }
    if (row < m_grid->Rows() - 1) moveTo(row + 1, 1);
    refreshEditor();
}

void EntryGrid::leaveGrid(bool back) {
    QWidget* window = m_grid->window();
    const QWidget* start = QApplication::focusWidget();
    for (int i = 0; i < 64; ++i) {
        QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(window, &tab);
        const QWidget* now = QApplication::focusWidget();
        const auto* line = qobject_cast<const QLineEdit*>(now);
        if (!now || now == start || !line || !line->isReadOnly()) return;
    }
}

bool EntryGrid::isLookupColumn(int col) const { return contains(m_params.lookupColumns, col); }

int EntryGrid::keyColumn() const { return m_grid->Col(); }

bool EntryGrid::isLocked(int col) const { return col >= 0 && col < int(LockedColumns.size()) && LockedColumns[size_t(col)]; }

void EntryGrid::keyPress(int& keyAscii) {
    const int col = keyColumn();
    if (!m_params.keyFilters.empty()) {
        const int filter = col >= 0 && col < int(m_params.keyFilters.size()) ? m_params.keyFilters[size_t(col)] : 0;
        if (keyAscii == '\'') keyAscii = 0;
        else if (filter == 1 && keyAscii >= 'a' && keyAscii <= 'z') keyAscii -= 32;
        else if (filter == 2 && keyAscii >= 32 && (keyAscii < '0' || keyAscii > '9')) keyAscii = 0;
        return;
    }
    if (isNumericColumn(col)) {
        if (!(keyAscii <= 0 || keyAscii == 8 || (keyAscii >= 46 && keyAscii <= 57))) keyAscii = 0;
    } else if (keyAscii >= 'a' && keyAscii <= 'z') {
        keyAscii -= 32;
    }
    if (col == m_params.noPointColumn && keyAscii == 46) keyAscii = 0;
}

} // namespace ui
