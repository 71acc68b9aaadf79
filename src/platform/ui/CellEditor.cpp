#include "platform/ui/CellEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "platform/text/TypedEntry.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"

namespace ui {

namespace {

using namespace key;

// A time cell is typed as a time box of free text is: on either clock, A or P for the half of the day.
const QString kTimeForm = QStringLiteral("hh:mm AP");

bool couldBeTime(const QString& text) {
    text::TypedEntry time(kTimeForm);
    for (QChar c : text)
        if (!time.type(c)) return false;
    return true;
}

} // namespace

CellEditor::CellEditor(FlexGrid* grid, QCheckBox* autoReturn, const QString& boxName, const QColor& highlight)
    : QObject(grid), m_grid(grid), m_box(grid->editor()), m_autoReturn(autoReturn), m_highlight(highlight) {
    QLineEdit* b = m_box;
    b->setObjectName(boxName);
    b->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 192);"));
    b->installEventFilter(this);
    // Tab reaches neither grid nor box as a key: the focus chain takes it first.
    m_grid->installEventFilter(this);
    connect(b, &QLineEdit::textChanged, this, &CellEditor::box_Change);
    connect(m_grid, &FlexGrid::EnterCell, this, &CellEditor::grid_EnterCell);
    connect(m_grid, &FlexGrid::LeaveCell, this, &CellEditor::grid_LeaveCell);
    connect(m_grid, &FlexGrid::KeyDown, this, &CellEditor::grid_KeyDown);
    connect(m_grid, &FlexGrid::KeyPress, this, &CellEditor::grid_KeyPress);
    connect(m_grid, &FlexGrid::MouseDown, this, [this](int button, int, int, int) { grid_MouseDown(button); });
    if (m_autoReturn)
        connect(m_autoReturn, &QCheckBox::clicked, m_grid, [this] { m_grid->setFocus(); });
}

QLineEdit* CellEditor::box() const { return m_box; }

void CellEditor::rememberCurrentCell() {
    m_grid->setTag(m_grid->Text());
    m_grid->setCellBackColor(m_highlight);
}

void CellEditor::takeTimesIn(int col) { m_timeColumn = col; }

void CellEditor::checkCellsIn(int col, ValueCheck fault) { m_checks[col] = std::move(fault); }

// True when the current cell is a time cell and `text` could not become a time: the key is refused, naming the cell.
bool CellEditor::refusedAsTime(const QString& text) {
    if (m_grid->Col() != m_timeColumn || couldBeTime(text)) return false;
    const QString heading = m_grid->TextMatrix(0, m_grid->Col()).trimmed();
    refuseKey(m_grid->isEditing() ? static_cast<QWidget*>(box()) : m_grid,
              QStringLiteral("%1 must be a time written %2.")
                  .arg(heading.isEmpty() ? QStringLiteral("This cell") : heading, text::TypedEntry(kTimeForm).example()));
    return true;
}

// The current cell, left. A time cell: a whole time is written in the one form
// every reading has; a part of one is refused by name, and where the caret has
// already gone (a click, a save) the cell gets back what it held. A checked cell:
// a value its check refuses is refused by Enter, Tab or an arrow, and told where
// the caret has gone. False when refused.
bool CellEditor::settleCell(bool giveBack) {
    if (m_grid->Row() < 1) return true;
    const QString typed = m_grid->Text().trimmed();
    // Nothing typed, or the cell untouched since the caret came: nothing to settle.
    if (typed.isEmpty() || m_grid->Text() == m_grid->Tag()) return true;
    if (const auto check = m_checks.find(m_grid->Col()); check != m_checks.end()) {
        const QString fault = check->second(typed);
        if (fault.isEmpty()) return true;
        refuseKey(m_grid->isEditing() ? static_cast<QWidget*>(box()) : m_grid, fault);
        if (giveBack) return true;   // the caret has gone: the value stays, for the save to refuse
        if (m_grid->isEditing()) box()->selectAll();
        return false;
    }
    if (m_timeColumn < 0 || m_grid->Col() != m_timeColumn) return true;
    text::TypedEntry time(kTimeForm);
    bool taken = true;
    for (QChar c : typed) taken = taken && time.type(c);
    QString settled;
    if (taken && time.time().isValid()) settled = time.time().toString(QStringLiteral("hh:mm AP"));
    if (settled.isEmpty()) {
        const QString heading = m_grid->TextMatrix(0, m_grid->Col()).trimmed();
        refuseKey(m_grid->isEditing() ? static_cast<QWidget*>(box()) : m_grid,
                  QStringLiteral("%1 must be a time written %2; \"%3\" is not one.")
                      .arg(heading.isEmpty() ? QStringLiteral("This cell") : heading,
                           time.example(), typed));
        if (!giveBack) return false;
        settled = m_grid->Tag();
    }
    if (m_grid->isEditing() && box()->text() != settled) box()->setText(settled);   // the cell follows the box
    if (m_grid->Text() != settled) m_grid->setText(settled);
    return true;
}

// A character typed or pasted into a time cell's box, as the box would hold it.
bool CellEditor::timeKey(QObject* watched, QEvent* event) {
    if (m_timeColumn < 0 || watched != box() || event->type() != QEvent::KeyPress) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    QString typed;
    if (e->matches(QKeySequence::Paste)) typed = QApplication::clipboard()->text();
    else if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !e->text().isEmpty() &&
             e->text().at(0).isPrint())
        typed = e->text();
    else return false;
    QLineEdit* b = box();
    QString after = b->text();
    const int from = b->hasSelectedText() ? b->selectionStart() : b->cursorPosition();
    after.replace(from, b->hasSelectedText() ? b->selectedText().size() : 0, typed);
    return refusedAsTime(after);
}

bool CellEditor::autoReturn() const { return m_autoReturn && m_autoReturn->isChecked(); }

// A move to a new row is made before the move to the new column, as the grid reports them.
void CellEditor::moveTo(int row, int col) {
    if (row != m_grid->Row()) m_grid->setRow(row);
    if (col != m_grid->Col()) m_grid->setCol(col);
}

// --- the grid ------------------------------------------------------------

void CellEditor::grid_LeaveCell() {
    settleCell(true);
    m_grid->setCellBackColor(QColor());
}

void CellEditor::grid_EnterCell() {
    // The box's text is already in the cell it was over; closing keeps it there.
    if (m_grid->isEditing()) m_grid->commitEdit();
    m_grid->hideEditor();
    m_grid->setTag(m_grid->Text());
    m_grid->setCellBackColor(m_highlight);
    m_grid->setFocus();
}

void CellEditor::grid_KeyDown(int& keyCode, int) {
    if (keyCode != kF2) return;
    keyCode = 0;
    OpenCellEditor();
}

void CellEditor::grid_KeyPress(int& keyAscii) {
    const int key = keyAscii;
    if (key == 0) return;
    keyAscii = 0;
    switch (key) {
    case kBackspace: {
        QString t = m_grid->Text();
        t.chop(1);
        m_grid->setText(t);
        OpenCellEditor();
        return;
    }
    case kEnter:
        if (settleCell(false)) AdvanceCell();
        return;
    case kEscape: return;
    default:
        if (refusedAsTime(QString(QChar(char16_t(key))))) return;
        m_grid->setText(QString(QChar(char16_t(key))));
        OpenCellEditor();
        return;
    }
}

void CellEditor::grid_MouseDown(int button) {
    m_grid->hideEditor();
    constexpr int kRightButton = 2;
    if (button != kRightButton) return;
    const int row = m_grid->MouseRow(), col = m_grid->MouseCol();
    if (row < 0 || col < 0 || (row != 0 && col != 0)) return;
    moveTo(row == 0 ? 1 : row, col == 0 ? 1 : col);
}

void CellEditor::OpenCellEditor() {
    ShowCurrentCell();
    // A stored text longer than its column's length opens whole: the length only stops typing.
    // Characters are counted whole; a column without a length takes any text.
    const int length = cellLength(m_grid, m_grid->Col());
    setMaxCharacters(box(), length > 0 ? std::max(length, int(m_grid->Text().toUcs4().size())) : 0);
    m_grid->editCell(m_grid->Row(), m_grid->Col());
}

void CellEditor::AdvanceCell() {
    m_grid->setHighLight(flexHighlightNever);
    const int row = m_grid->Row(), col = m_grid->Col();
    if (col < m_grid->Cols() - 1) {
        moveTo(row, col + 1);
    } else if (row < m_grid->Rows() - 1) {
        moveTo(row + 1, col);
        if (autoReturn()) moveTo(row + 1, 0);
    }
    ShowCurrentCell();
    m_grid->setHighLight(flexHighlightAlways);
}

void CellEditor::RetreatCell() {
    m_grid->setHighLight(flexHighlightNever);
    const int row = m_grid->Row(), col = m_grid->Col();
    if (col > 0) moveTo(row, col - 1);
    else if (row > 1) moveTo(row - 1, m_grid->Cols() - 1);
    ShowCurrentCell();
    m_grid->setHighLight(flexHighlightAlways);
}

void CellEditor::ShowCurrentCell() { m_grid->CellTop(); }

// --- the box -------------------------------------------------------------

void CellEditor::box_Change() {
    if (m_grid->isEditing()) m_grid->setTextMatrix(m_grid->editRow(), m_grid->editCol(), box()->text());
}

// True when the key was handled and the box must not see it.
bool CellEditor::box_KeyDown(int keyCode) {
    QLineEdit* b = box();
    const int row = m_grid->Row(), col = m_grid->Col();
    bool handled = false;
    switch (keyCode) {
    case kEscape:
        b->setText(m_grid->Tag());
        b->setCursorPosition(int(b->text().size()));
        handled = true;
        break;
    case kEnter:
        if (!settleCell(false)) return true;
        m_grid->commitEdit();
        AdvanceCell();
        return true;
    case kLeft:
        if (b->cursorPosition() != 0 || b->hasSelectedText()) return false;
        if (!settleCell(false)) return true;
        if (col > 1) moveTo(row, col - 1);
        else if (row > 1) moveTo(row - 1, m_grid->Cols() - 1);
        handled = true;
        break;
    case kRight:
        if (b->cursorPosition() != b->text().size() || b->hasSelectedText()) return false;
        if (!settleCell(false)) return true;
        if (col < m_grid->Cols() - 1) moveTo(row, col + 1);
        else if (row < m_grid->Rows() - 1) moveTo(row + 1, 1);
        handled = true;
        break;
    case kUp:
        if (!settleCell(false)) return true;
        if (row > 1) moveTo(row - 1, col);
        handled = true;
        break;
    case kDown:
        if (!settleCell(false)) return true;
        if (row < m_grid->Rows() - 1) moveTo(row + 1, col);
        handled = true;
        break;
    default: return false;
    }
    ShowCurrentCell();
    return handled;
}

// Tab and Shift+Tab on the grid or in the box: the box's text stays in its cell
// and the current cell moves; the focus stays with the grid.
bool CellEditor::tabKey(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != m_grid && watched != box())) return false;
    const auto* e = static_cast<QKeyEvent*>(event);
    if (e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) return false;
    if (e->modifiers() & Qt::AltModifier) return false;
    const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
    if (!settleCell(false)) return true;
    if (m_grid->isEditing()) m_grid->commitEdit();
    if (e->modifiers() & Qt::ControlModifier) {
        // Ctrl+Tab leaves the grid for the window's next control, as a plain Tab would elsewhere.
        QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(m_grid->window(), &tab);
        return true;
    }
    if (back) RetreatCell();
    else AdvanceCell();
    m_grid->setFocus(Qt::TabFocusReason);
    return true;
}

// Moving on raises the grid's cell events, whose window handlers may read or
// save: a refusal is told, and the key stops there.
bool CellEditor::eventFilter(QObject* watched, QEvent* event) {
    return runFilter(event, [&] { return filter(watched, event); });
}

// While the grid is being destroyed its children's last events still come here,
// after its own part is gone: nothing here asks the grid before the event is a key.
bool CellEditor::filter(QObject* watched, QEvent* event) {
    if (tabKey(watched, event)) return true;
    if (timeKey(watched, event)) return true;
    // The caret gone from the grid to another box or a button (a save): the time cell settles.
    if (event->type() == QEvent::FocusOut && (watched == box() || watched == m_grid)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* now = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && now && now != m_grid &&
            now != box() && !m_grid->isAncestorOf(now))
            settleCell(true);
    }
    if (event->type() == QEvent::KeyPress && watched == box())
        return box_KeyDown(keyCodeOf(static_cast<QKeyEvent*>(event)));
    return QObject::eventFilter(watched, event);
}

} // namespace ui
