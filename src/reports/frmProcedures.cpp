/*
 * Lists departments or procedures for a search text and writes the double-clicked row back into
 * the range window's boxes. One shared picker is kept in s_instance, and open() reuses it only for
 * the same range window and mode. Each load goes through reload(), which chooses the list by mode,
 * calls its stored procedure and refills the columns. The double-click handlers read the subitems
 * that fill() wrote, then close the picker.
 */
#include "frmProcedures.h"

#include "frmReportRange.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/db/Connection.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

namespace {

constexpr auto kRevenueList = "Hemodialysis..spLoad_RevenueList";
constexpr auto kProcedureList = "Hemodialysis..spLoad_ProcedureList";

// The first column holds the code again, hidden, as the item's own text.
void setColumns(ui::ListView* list, const char* code, const char* name, int nameWidth)
{
    // reload() comes here again for the same list, so the old headers go first; otherwise each
    // search would add five more columns.
    list->clearColumnHeaders();
    list->addColumnHeader(QString::fromLatin1(code), 0);
    list->addColumnHeader(QString::fromLatin1(code), 1200);
    list->addColumnHeader(QString::fromLatin1(name), nameWidth);
    list->addColumnHeader(QString(), 0);
    list->addColumnHeader(QString(), 0);
}

// Here code and name are recordset fields, not header captions as in setColumns. Subitem 1 takes
// the code and subitem 2 the name, which is where the double-click handlers look for them. An
// empty recordset leaves the list empty.
void fill(ui::ListView* list, db::Recordset rs, const char* code, const char* name)
{
    list->clearItems();
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString c = rs.text(QLatin1String(code));
        ui::ListItem item = list->addItem(c);
        item.setSubItems(1, c);
        item.setSubItems(2, rs.text(QLatin1String(name)));
    }
}

} // namespace

QPointer<frmProcedures> frmProcedures::s_instance;

frmProcedures* frmProcedures::open(frmReportRange& range, Mode mode)
{
    if (s_instance && (s_instance->m_range != &range || s_instance->m_mode != mode)) {
        s_instance->close();
        // With WA_DeleteOnClose, close() only schedules the deletion, so the pointer is cleared by
        // hand; otherwise the next test would find the closing picker and reuse it.
        s_instance = nullptr;
    }
    if (!s_instance) {
        s_instance = new frmProcedures(range, mode, &range);
        s_instance->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        s_instance->reload();   // a new opening lists afresh for the text in the box
    }
    s_instance->show();
    s_instance->raise();
    return s_instance;
}

frmProcedures* frmProcedures::current()
{
    return s_instance;
}

frmProcedures::frmProcedures(frmReportRange& range, Mode mode, QWidget* parent)
    : QDialog(parent), m_range(&range), m_mode(mode)
{
    setObjectName(QStringLiteral("frmProcedures"));
    setWindowTitle(QStringLiteral("Procedures"));
    setFixedSize(ui::twips(6150), ui::twips(5280));

    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 60, 5775, 735);
    Label1 = ui::make<QLabel>(Frame1, QStringLiteral("Label1"), 120, 300, 780, 255);
    Label1->setText(QStringLiteral("SEARCH"));
    txtSearch = ui::make<QLineEdit>(Frame1, QStringLiteral("txtSearch"), 960, 240, 4695, 375);
    Frame2 = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 120, 840, 5775, 4260);
    ListView1 = ui::make<ui::ListView>(Frame2, QStringLiteral("ListView1"), 150, 240, 5460, 3900);
    ListView2 = ui::make<ui::ListView>(Frame2, QStringLiteral("ListView2"), 150, 240, 5460, 3900);
    // One place, one list: the mode's own shows, the other is hidden.
    ListView1->setVisible(mode == Mode::Revenue);
    ListView2->setVisible(mode == Mode::Procedure);

    connect(txtSearch, &QLineEdit::returnPressed, this, ui::guarded(this, &frmProcedures::reload));
    connect(ListView1, &ui::ListView::DblClick, this, ui::guarded(this, &frmProcedures::ListView1_DblClick));
    connect(ListView2, &ui::ListView::DblClick, this, ui::guarded(this, &frmProcedures::ListView2_DblClick));
    // Comes last, because the load reads txtSearch and fills the list views made above.
    Form_Load();
}

void frmProcedures::Form_Load()
{
    // The mode is the opening's, kept for the picker's whole life: Enter
    // reloads the same list.
    reload();
}

void frmProcedures::reload()
{
    if (m_mode == Mode::Revenue)
        LoadRevenueList();
    else
        LoadProcedureList();
}

void frmProcedures::LoadRevenueList()
{
    setColumns(ListView1, "Revenue ID", "Department", 4200);
    fill(ListView1, session::db().call(kRevenueList, {txtSearch->text()}), "RevenueID", "ItemName");
}

void frmProcedures::LoadProcedureList()
{
    // Read at each load, so pressing Enter in the search box uses the department that the range
    // window holds at that moment.
    const QString revenue = m_range ? m_range->txtRevenueID->text() : QString();
    setColumns(ListView2, "Item Code", "Procedure Name", 4900);
    fill(ListView2, session::db().call(kProcedureList, {txtSearch->text(), revenue}), "OtherRevenueID", "OtherRevenue");
}

void frmProcedures::ListView1_DblClick()
{
    const ui::ListItem item = ListView1->SelectedItem();
    // With no row selected, or the range window gone and the QPointer therefore null, the picker
    // stays open and nothing is written.
    if (!item || !m_range)
        return;
    m_range->txtRevenueID->setText(item.SubItems(1));
    m_range->txtRevenue->setText(item.SubItems(2));
    // A new department drops the procedure chosen before.
    m_range->txtItemCode->clear();
    m_range->txtProcedureName->clear();
    close();
}

void frmProcedures::ListView2_DblClick()
{
    const ui::ListItem item = ListView2->SelectedItem();
    if (!item || !m_range)
        return;
    // Only the procedure pair is written; the department boxes keep what they hold.
    m_range->txtItemCode->setText(item.SubItems(1));
    m_range->txtProcedureName->setText(item.SubItems(2));
    close();
}
