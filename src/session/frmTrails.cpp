/*
 * Looks up audit-trail lines for a date range and a user ID and shows them in a two-column list.
 * Form_Load starts both dates on today, and the list stays empty until the search button is
 * clicked. cmdPrint_Click then checks the date boxes, rebuilds the headings, empties the list and
 * hands over to FillUserLogList, which calls the stored procedure and adds one row per record. A
 * click on a heading re-sorts the rows already shown, without a new query.
 */
#include "frmTrails.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

namespace {
constexpr auto kLoadUserLogs = "Clinical_area..LoadUserLogs";
// Sent as the department of the search. The rights editor files its audit lines under the same
// code, so a change here alone would part the two.
constexpr auto kDepartment = "HD";
} // namespace

frmTrails::frmTrails(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTrails"));
    setWindowTitle(QStringLiteral("User Audit Trails"));
    setModal(true);
    setFixedSize(ui::twips(13500), ui::twips(8205));

    Frame2 = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 120, 60, 13260, 1035);
    Label1 = ui::make<QLabel>(Frame2, QStringLiteral("Label1"), 240, 465, 855, 255);
    Label1->setText(QStringLiteral("User ID :"));
    txtUserID = ui::make<QLineEdit>(Frame2, QStringLiteral("txtUserID"), 1140, 405, 2535, 375);
    Label2 = ui::make<QLabel>(Frame2, QStringLiteral("Label2"), 3960, 150, 4095, 255);
    Label2->setText(QStringLiteral("From                        To"));
    dptStart = ui::make<QDateEdit>(Frame2, QStringLiteral("dptStart"), 3960, 405, 1815, 375);
    dptEnd = ui::make<QDateEdit>(Frame2, QStringLiteral("dptEnd"), 6000, 405, 1815, 375);
    // Their messages name them by the words above them.
    dptStart->setAccessibleName(QStringLiteral("From"));
    dptEnd->setAccessibleName(QStringLiteral("To"));
    for (QDateEdit* picker : {dptStart, dptEnd}) {
        picker->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        picker->setCalendarPopup(true);
    }
    cmdPrint = ui::make<QPushButton>(Frame2, QStringLiteral("cmdPrint"), 8160, 345, 1575, 495);
    cmdPrint->setText(QStringLiteral("&Search Logs"));
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in the
    // user ID box would start a search.
    cmdPrint->setAutoDefault(false);

    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 1155, 13260, 6930);
    Frame1->setTitle(QStringLiteral("   User Log Details"));
    ListView1 = ui::make<ui::ListView>(Frame1, QStringLiteral("ListView1"), 120, 300, 13020, 6495);

    connect(cmdPrint, &QPushButton::clicked, this, ui::guarded(this, &frmTrails::cmdPrint_Click));
    connect(ListView1, &ui::ListView::ColumnClick, this, ui::guarded(this, &frmTrails::ListView1_ColumnClick));

    setTabOrder(txtUserID, dptStart);
    setTabOrder(dptStart, dptEnd);
    setTabOrder(dptEnd, cmdPrint);
    setTabOrder(cmdPrint, ListView1);

    Form_Load();
}

void frmTrails::Form_Load() {
    const QDate today = QDate::currentDate();
    dptStart->setDate(today);
    dptEnd->setDate(today);
}

void frmTrails::cmdPrint_Click() {
    // When a date box is refused the search ends here, before the headings or rows are touched, so
    // the earlier result stays on screen.
    if (!ui::heldDatesTaken(this, QString())) return;
    ListView1->clearColumnHeaders();
    ListView1->addColumnHeader(QStringLiteral("Trans. Date #"), 3000);
    ListView1->setColumnKind(0, ui::ColumnKind::Date);
    ListView1->addColumnHeader(QStringLiteral("Remarks #"), 10000);
    // Each search shows its own lines only.
    ListView1->clearItems();
    FillUserLogList();
}

void frmTrails::FillUserLogList() {
    db::Recordset rs;
    try {
        // The arguments go by position: from, to, department, user. An ID typed as " 1234 " is
        // sent as "1234". If the call fails, the list stays empty, because cmdPrint_Click has
        // already cleared it.
        rs = session::db().call(QString::fromLatin1(kLoadUserLogs),
                                {dptStart->date(), dptEnd->date(), QString::fromLatin1(kDepartment),
                                 txtUserID->text().trimmed()});
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }
    for (; !rs.Eof(); rs.MoveNext()) {
        // Null dates and remarks show as empty cells.
        ui::ListItem item = ListView1->addItem(text::serverDateTime(rs.dateTime(QStringLiteral("TransDate"))));
        item.setSubItems(1, rs.text(QStringLiteral("Remarks")));
    }
}

// A click on a heading sorts by that column; the next click reverses the order.
void frmTrails::ListView1_ColumnClick(int column) {
    // The list has one direction for both columns: from ascending, a click on the remarks sorts
    // them descending, and a click on the dates after that sorts those ascending.
    ListView1->setSortKey(column);
    ListView1->setSortOrder(ListView1->SortOrder() == ui::lvwAscending ? ui::lvwDescending : ui::lvwAscending);
    ListView1->setSorted(true);
}

void frmTrails::CloseTrails() { close(); }
