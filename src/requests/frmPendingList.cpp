/*
 * Lists nurse request lines in a grid and turns the selected one into a printed charge slip. A
 * search fills the grid; double click, Enter or the button sends the current row to
 * cmdPending_Click, which goes straight to printing when the row already has a charge slip and
 * through chargeRow otherwise. chargeRow validates a user, then posts the charge and marks the
 * request in one transaction run by m_save, which remembers a charge whose outcome is in doubt
 * between attempts. After printing, the window closes.
 */
#include "frmPendingList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "charging/ChargePosting.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Money.h"
#include "platform/text/Quantity.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CloseBox.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"
#include "session/UserRights.h"
#include "session/WindowSave.h"
#include "session/frmUserValidation.h"

namespace requests {

namespace {

constexpr auto kNurseRequests = "Hemodialysis..spHemo_NurseRequest";
constexpr auto kUpdateNurse = "Hemodialysis..Hemo_UpdateNurse";
// Positions in the recordset that cmdSearch_Click loads, counted from 0. The grid is read by these
// numbers and not by heading, so a change in the column order of kNurseRequests must be matched
// here, or wrong text is charged.
enum Col { kHosp = 0, kIdNum = 1, kPatient = 2, kItem = 5, kDescription = 6, kRequestDate = 8, kLineKey = 13,
           kRoom = 17, kDoctorID = 18, kDoctorName = 19, kQuantity = 20, kSlip = 23, kCharged = 27, kAmount = 28 };

} // namespace

frmPendingList::frmPendingList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPendingList"));
    setWindowTitle(QStringLiteral("Nurse Pending Requests"));
    setModal(true);
    setWindowFlags(Qt::Tool);
    ui::withoutCloseBox(this);
    setFixedSize(ui::twips(12600), ui::twips(7200));
    lblHeader = ui::make<QLabel>(this, QStringLiteral("lblHeader"), 120, 60, 12360, 495);
    lblHeader->setText(QStringLiteral("Nurse Pending Requests"));
    lblHeader->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    auto* hint = ui::make<QLabel>(this, QStringLiteral("Label1"), 120, 600, 8000, 255);
    hint->setText(QStringLiteral("Choose Patient then click Select button or Double click the Patient."));
    auto* frame = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 900, 6600, 735);
    frame->setTitle(QStringLiteral("&Search Patient"));
    ui::make<QLabel>(frame, QStringLiteral("Label2"), 120, 330, 1200, 255)->setText(QStringLiteral("&Last Name :"));
    txtSearch = ui::make<QLineEdit>(frame, QStringLiteral("txtSearch"), 1320, 300, 4500, 315);
    ui::setNotWork(txtSearch);   // the requests searched for
    cmdSearch = ui::make<QPushButton>(frame, QStringLiteral("cmdSearch"), 5880, 300, 540, 315);
    cmdSearch->setText(QStringLiteral("..."));
    chkView = ui::make<QCheckBox>(this, QStringLiteral("chkView"), 7000, 1200, 3600, 255);
    chkView->setText(QStringLiteral("-View Printed Request Form"));
    grdPendingList = ui::make<ui::FlexGrid>(this, QStringLiteral("grdPendingList"), 120, 1740, 12360, 4620);
    grdPendingList->setSelectionBehavior(QAbstractItemView::SelectRows);
    cmdPending = ui::make<QPushButton>(this, QStringLiteral("cmdPending_0"), 9600, 6480, 1400, 495);
    cmdPending->setText(QStringLiteral("&Save and Print"));
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 11080, 6480, 1400, 495);
    cmdClose->setText(QStringLiteral("E&xit"));

    // Enter searches and is then zeroed so the key counts as handled. The second handler raises
    // typed letters by character code: 'a' (97) becomes 'A' (65). Letters outside a to z, accented
    // ones included, pass unchanged.
    ui::routeBoxKeys(txtSearch, [this](int& code, int) {
        if (code == 13) {
            code = 0;
            cmdSearch_Click();
        }
    }, [](int& key) { if (key >= 'a' && key <= 'z') key -= 32; });
    connect(cmdSearch, &QPushButton::clicked, this, ui::guarded(this, &frmPendingList::cmdSearch_Click));
    // The check box is an argument of the search, so each click on it has to run the search again.
    connect(chkView, &QCheckBox::clicked, this, ui::guarded(this, &frmPendingList::cmdSearch_Click));
    connect(grdPendingList, &ui::FlexGrid::DblClick, this, ui::guarded([this] { cmdPending_Click(); }));
    // Row 0 is the heading, so Enter there is left alone and does not bring up the "Choose a
    // request first" message.
    connect(grdPendingList, &ui::FlexGrid::KeyPress, this, ui::guarded([this](int& key) {
        if (key == 13 && grdPendingList->Row() > 0) {
            key = 0;
            cmdPending_Click();
        }
    }));
    connect(cmdPending, &QPushButton::clicked, this, ui::guarded([this] { cmdPending_Click(); }));
    // Exit uses the overridden reject(), so it asks the same question as Esc.
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &frmPendingList::reject));
    grdPendingList->setFixedCols(0);   // the list's columns by position, from column 0
    // Only the heading row exists until a search finds something, which leaves no line to charge.
    grdPendingList->setRows(1);
    // A line's charge is the window's save, its work the line chosen: a charge whose
    // answer was lost is asked after by its key, never made twice.
    m_save = new session::SaveOf<ChargeTry>(this, QStringLiteral("the request's charge"));
    // The selection is read when m_save asks for it, not now, so the work follows the user from
    // line to line.
    m_save->setWork([this] { return chosenLine(); });
    m_save->setSaveButton(QStringLiteral("Save and Print"));
    // Found stored after another line was chosen: the words name the request charged, on its
    // slip, and the one chosen since, still to charge.
    m_save->setStoredSince([this](const QString& slip, const ChargeTry& sent) {
        return session::WindowSave::StoredSince{QStringLiteral("charge slip %1: %2").arg(slip.trimmed(), sent.told),
                                                chosenRequest() + QStringLiteral(", chosen since")};
    });
}

QByteArray frmPendingList::chosenLine() const {
    // The heading row or a row outside the grid gives an empty key. These bytes are what
    // markCharged compares, so both must convert the cell in the same way.
    const ui::FlexGrid& g = *grdPendingList;
    const int row = g.Row();
    return row >= 1 && row < g.Rows() ? g.TextMatrix(row, kLineKey).toUtf8() : QByteArray();
}

QString frmPendingList::chosenRequest() const {
    // Reads the current row without a range check, so a line must be selected. An amount of 1500
    // reads as "1,500.00". The five texts are put in by one arg() call, so a "%1" inside a
    // description is not taken for a placeholder.
    const ui::FlexGrid& g = *grdPendingList;
    auto at = [&g](int c) { return g.TextMatrix(g.Row(), c).trimmed(); };
    return QStringLiteral("the request of %1 for %2 %3 x %4 (%5)")
        .arg(at(kPatient), at(kItem), at(kDescription), text::Quantity::fromText(at(kQuantity)).toString(),
             text::Format(text::Money::fromText(at(kAmount)), QStringLiteral("#,##0.00")));
}

// The line a charge found stored went on: shown charged on that slip, so it is never charged again.
void frmPendingList::markCharged(const QByteArray& line, const QString& slip) {
    // Searches by key and not by current row, because the selection may have moved since the
    // charge was tried. If a later search no longer lists the line, no row matches and the grid
    // stays as it is.
    ui::FlexGrid& g = *grdPendingList;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, kLineKey).toUtf8() == line) g.setTextMatrix(r, kCharged, slip);
}

void frmPendingList::cmdSearch_Click() {
    db::Recordset rs;
    try {
        rs = session::db().call(kNurseRequests, {chkView->isChecked() ? QStringLiteral("1") : QString(),
                                                 txtSearch->text()});
    } catch (const db::Error& e) {
        // A failed search returns before the grid is touched, so the earlier lines stay listed and
        // can still be chosen.
        ui::MsgBox(QStringLiteral("The requests could not be listed: ") + e.message(), ui::IconWarning);
        return;
    }
    if (rs.Eof()) return;   // the grid keeps what it showed
    ui::FlexGrid& g = *grdPendingList;
    g.setRecordset(rs);
    // One width for each of columns 0 to 14; the loop's bound must stay equal to the array's
    // length. Columns with width 0 still hold text that chargeRow needs, such as the item (5), the
    // request date (8) and the line key (13).
    const int widths[] = {1000, 1000, 2000, 2000, 2000, 0, 2500, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 15; ++c) g.setColWidth(c, widths[c]);
    for (int c = 1; c < g.Cols(); ++c) g.gridModel()->setCellFontBold(0, c, true);
    // At least one line was found, so row 1 exists. It becomes the chosen request until the user
    // picks another.
    g.setRow(1);
}

void frmPendingList::printSlip(const QString& slip) {
    const session::State& s = session::state();
    // The report takes the slip, hospital name and address in this order. If it does not open, no
    // viewer is shown, and the caller still closes the window, since nothing is returned.
    if (OpenReport(ReportFilePath(QStringLiteral("Hemo_RequestForm.rpt")), {slip, s.HospitalName, s.HospitalAddress}))
        ShowReportViewer(false, QStringLiteral("Print ChargeSlip"), false);
}

// One "HD" charge line for the request line and the line marked charged, in one
// transaction, by a validated user who may post charges.
bool frmPendingList::chargeRow(int row, QString& slip) {
    session::State& s = session::state();
    const ui::FlexGrid& g = *grdPendingList;
    auto at = [&](int c) { return g.TextMatrix(row, c); };
    // Over a charge in doubt the server is asked first: while it cannot say, nothing is asked.
    if (m_save->unknownYet()) return false;
    // The line whose charge may be stored (this one, or one chosen before).
    const QByteArray tried = m_save->inDoubt() ? m_save->key().work : chosenLine();
    // Each new charge asks for a user. The answer comes back through the session state, not
    // through exec()'s result, and both the flag and the ID must be set to go on.
    frmUserValidation validation(this);
    validation.exec();
    if (!s.UserValidated || s.ValidatedUserID.isEmpty()) return false;
    // The right is looked up for the user just validated, who need not be the one logged on, and
    // before anything is posted.
    if (!session::LoadUserRights(s.ValidatedUserID).isPostCharge) {
        ui::MsgBox(QStringLiteral("You don't have enough rights to perform this operation."), ui::IconInformation,
                   QStringLiteral("Information"));
        return false;
    }
    charging::ChargeContext ctx;
    ctx.hospNum = at(kHosp);
    ctx.idNum = at(kIdNum);
    ctx.patientName = at(kPatient);
    ctx.roomId = at(kRoom);
    ctx.doctorId = at(kDoctorID);
    ctx.doctorName = at(kDoctorName);
    ctx.patientType = charging::patientTypeOf(ctx.idNum.trimmed());
    ctx.sessionText = session::HemoSessionObject().strHnumber();
    charging::ChargeLine line;
    line.dept = QStringLiteral("HD");
    line.item = at(kItem).trimmed();
    line.description = at(kDescription);
    line.quantity = at(kQuantity);
    // The request carries its amount: the line's price is that amount per unit.
    const text::Money amount = text::Money::fromText(at(kAmount));
    // With an amount of 1,500.00 and a quantity of 3, the unit price is 500.00. A quantity of zero
    // or less leaves the unit price empty, which avoids dividing by zero; the line still carries
    // its full amount.
    const text::Quantity quantity = text::Quantity::fromText(line.quantity);
    line.amount = amount.toString();
    line.unitPrice = quantity > text::Quantity() ? text::perUnit(amount, quantity)->toString() : QString();
    line.priceFromAmount = true;
    line.stat = QStringLiteral("N");
    db::Connection& c = session::db();
    try {
        bool nothingToCharge = false;
        const auto charge = [&] {
            // Posting and marking the request belong together: if either throws, the transaction
            // ends without a commit, so there is no charge without its mark and no mark without
            // its charge.
            db::Transaction tx(c);
            const charging::PostResult posted = charging::post(ctx, {line}, s.ValidatedUserID);
            nothingToCharge = posted.slip.isEmpty();
            if (!nothingToCharge) {
                c.call(kUpdateNurse, {ctx.idNum, posted.slip, line.item, QString(), s.ValidatedUserID, at(kLineKey),
                                      at(kRequestDate)});
                c.noteSaveReference(posted.slip);
                tx.commit();
                // Set only after the commit has returned, so a commit that throws leaves the
                // caller's slip empty.
                slip = posted.slip;
            }
        };
        // The key and wording of the chosen line travel with the try, so that a charge found
        // stored later can still be named after the selection has moved. The result tells whether
        // that charge was for the line chosen now.
        const bool same = m_save->run(s.ValidatedUserID, charge, ChargeTry{chosenLine(), chosenRequest()});
        if (const QString stored = m_save->foundReference(); !stored.isEmpty()) {
            // An earlier try is stored: that line is charged on its slip, and nothing more was.
            markCharged(tried, stored);
            if (!same) return false;   // another line chosen since: it is still to charge
            slip = stored;
            nothingToCharge = false;
        }
        // Told once the charge's transaction is rolled back: the stay is not held meanwhile.
        if (nothingToCharge) {
            ui::MsgBox(QStringLiteral("This request has no amount to charge."), ui::IconInformation, QStringLiteral("Message"));
            return false;
        }
    } catch (const charging::Refused& r) {
        // A refusal brings its own text, style and title, while a database error is worded by
        // saveRefusal. Either way false keeps the window open with the line still selected.
        ui::MsgBox(r.refusal.text, r.refusal.style, r.refusal.title);
        return false;
    } catch (const db::Error& e) {
        ui::MsgBox(ui::saveRefusal(QStringLiteral("The request was not charged: "), e), ui::IconWarning,
                   QStringLiteral("Message"));
        return false;
    }
    return true;
}

bool frmPendingList::cmdPending_Click() {
    const ui::FlexGrid& g = *grdPendingList;
    const int row = g.Row();
    if (row < 1 || row >= g.Rows() || g.TextMatrix(row, kLineKey).isEmpty()) {
        ui::MsgBox(QStringLiteral("Choose a request first."), ui::IconInformation, QStringLiteral("Message"));
        return false;
    }
    // The kCharged cell is both the sign that a line was charged and the slip to print. When it is
    // filled, chargeRow is skipped, so a reprint asks for no user and posts nothing.
    QString slip = g.TextMatrix(row, kCharged);
    if (slip.isEmpty() && !chargeRow(row, slip)) return false;
    printSlip(slip.isEmpty() ? g.TextMatrix(row, kSlip) : slip);
    QDialog::reject();   // done: closes without the question
    return true;
}

// Exit and Esc ask first.
void frmPendingList::reject() {
    // No is the default button, so a stray Enter keeps the window open.
    if (ui::MsgBox(QStringLiteral("Are you sure you want to Close Nurse Pending Request?"),
                                   ui::YesNo + ui::IconQuestion + ui::SecondButtonDefault, QStringLiteral("Message")) == ui::AnswerNo)
        return;
    // The base class must be named here: a plain reject() would call this override again and
    // repeat the question.
    QDialog::reject();
}

} // namespace requests
