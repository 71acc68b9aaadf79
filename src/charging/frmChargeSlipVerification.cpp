/*
 * Lets the user choose where the unit's charge slip numbers go on from. Activation fills the boxes
 * from the counter row and the session state, sparing a slip number already typed over. Save, or a
 * key in the slip box, starts a search that steps up from the typed number to the first one not
 * yet verified and stores it in a transaction run through m_save. That same object decides in
 * done() whether the window may close, so saving and closing share its state.
 */
#include "frmChargeSlipVerification.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/WindowSave.h"

namespace {

// The posting takes this number as the next slip.
constexpr auto kNextSlip = "select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'";
constexpr auto kEmployeeName =
    "select FirstName, MiddleName, LastName from PASSWORD..tbPasswordMaster where EmployeeID = ?";
constexpr auto kUpdateChargeslip = "Hemodialysis..Update_Chargeslip";
// The laboratory holds no long runs of the unit's numbers; a longer search is a fault.
constexpr int kMaxSteps = 1000;

bool allDigits(const QString& text) {
    // The loop alone would pass an empty text, so it is refused here.
    if (text.isEmpty()) return false;
    for (QChar ch : text)
        if (!ch.isDigit()) return false;
    return true;
}

} // namespace

frmChargeSlipVerification::frmChargeSlipVerification(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChargeSlipVerification"));
    setWindowTitle(QStringLiteral("Charge Slip Sequence Number"));
    setModal(true);
    setFixedSize(ui::twips(5400), ui::twips(3000));
    lblheading = ui::make<QLabel>(this, QStringLiteral("lblheading"), 120, 120, 5160, 375);
    lblheading->setText(QStringLiteral("Charge Slip Sequence Number"));
    ui::make<QLabel>(this, QStringLiteral("lblInfo(0)"), 120, 700, 1500, 255)->setText(QStringLiteral("Charge Slip #"));
    txtChargeSlip = ui::make<QLineEdit>(this, QStringLiteral("txtChargeSlip"), 1700, 660, 2000, 315);
    ui::make<QLabel>(this, QStringLiteral("lblInfo(1)"), 120, 1140, 1500, 255)->setText(QStringLiteral("Current User"));
    txtEmployeeID = ui::make<QLineEdit>(this, QStringLiteral("txtEmployeeID"), 1700, 1100, 1200, 315);
    lblEmployeeName[1] = ui::make<QLabel>(this, QStringLiteral("lblEmployeeName(1)"), 1700, 1500, 3500, 255);
    lblStation[0] = ui::make<QLabel>(this, QStringLiteral("lblStation(0)"), 120, 1900, 3000, 255);
    lblExit[0] = ui::make<QPushButton>(this, QStringLiteral("lblExit(0)"), 2400, 2300, 1200, 495);
    lblExit[0]->setText(QStringLiteral("Exit"));
    lblExit[1] = ui::make<QPushButton>(this, QStringLiteral("lblExit(1)"), 3900, 2300, 1200, 495);
    lblExit[1]->setText(QStringLiteral("Save"));
    for (int i : {0, 1}) {
        // Qt makes a dialog's buttons auto-default, and Enter in a box would then press one; here
        // Enter belongs to the boxes' own handlers.
        lblExit[size_t(i)]->setAutoDefault(false);
        connect(lblExit[size_t(i)], &QPushButton::clicked, this, ui::guarded([this, i] { lblExit_Click(i); }));
    }
    // Must exist before the window is used: the search and done() both use it without a null
    // check.
    m_save = new session::WindowSave(this, QStringLiteral("the charge slip number"));
    ui::routeBoxKeys(txtChargeSlip, {}, [this](int& key) {
        // Escape goes through reject(), and so through the question in done().
        if (key == 27) {
            key = 0;
            reject();
            return;
        }
        // Backspace (8) and the codes 46 to 57, which are '.', '/' and the digits, stay with the
        // box; allDigits later refuses the first two.
        if (key == 8 || (key >= 46 && key <= 57)) return;
        key = 0;
        // Any other key that gets here, Enter included, searches and saves but leaves the window
        // open, unlike the Save button.
        VerifyChargeSlipNumber();
    });
    ui::routeBoxKeys(txtEmployeeID, [this](int& code, int) {
        if (code == 13) {
            code = 0;
            txtEmployeeID_Enter();
        }
    }, {});
}

bool frmChargeSlipVerification::event(QEvent* e) {
    // Qt sends this each time the window becomes active, not just when first shown, so
    // Form_Activate has to stand being repeated.
    if (e->type() == QEvent::WindowActivate) ui::runOnItsOwn(this, "activation", [this] { Form_Activate(); });
    return QDialog::event(e);
}

void frmChargeSlipVerification::Form_Activate() {
    // The window is active again when a message over it closes: a number typed stays.
    if (txtChargeSlip->text() == m_slipShown) {
        // Reached while the box still holds what the last activation put there, both being empty
        // the first time. With 1205 shown and 1210 typed over it, the read is skipped.
        const auto rs = session::db().query(kNextSlip);
        if (!rs.Eof()) txtChargeSlip->setText(rs.text("ChargeSlip").trimmed());
        m_slipShown = txtChargeSlip->text();
    }
    lblStation[0]->clear();
    const session::State& s = session::state();
    // Unlike the slip number, the employee is refilled at every activation, so a code typed here
    // lasts only until the next one. With no current user the sign-in code stands in and the name
    // is blank.
    txtEmployeeID->setText(s.CurrentUser ? s.CurrentUser->EmployeeCode() : s.SignedInEmployeeCode);
    lblEmployeeName[1]->setText(s.CurrentUser ? s.CurrentUser->EmployeeName() : QString());
}

void frmChargeSlipVerification::txtEmployeeID_Enter() {
    const auto rs = session::db().query(kEmployeeName, {txtEmployeeID->text().trimmed()});
    if (rs.Eof()) {
        ui::MsgBox(QStringLiteral("There is no employee number record that matched the code entered.") +
                       QStringLiteral("\r\n") + QStringLiteral("Please check your code and try again. "),
                   ui::IconInformation);
        // The name shown before stays in the label.
        return;
    }
    QString name = rs.text("FirstName");
    // A null part is skipped along with its space, so a missing middle name leaves one space
    // between first and last.
    for (const char* part : {"MiddleName", "LastName"})
        if (!rs.isNull(part)) name += QLatin1Char(' ') + rs.text(part);
    lblEmployeeName[1]->setText(name);
}

bool frmChargeSlipVerification::VerifyChargeSlipNumber() {
    const QString typed = txtChargeSlip->text().trimmed();
    if (!allDigits(typed)) {
        ui::MsgBox(QStringLiteral("Invalid Chargeslip Number!"));
        txtChargeSlip->setFocus();
        return false;
    }
    QString suffix = session::state().ChargeslipSuffix.trimmed();
    if (suffix.isEmpty()) suffix = QStringLiteral("K");
    // Leading zeros drop out here: 00123 is searched, stored and shown as 123.
    qint64 number = typed.toLongLong();
    for (int step = 0; step < kMaxSteps; ++step, ++number) {
        // With no suffix set, 1203 is looked up as C1203K; if that is verified, the next try is
        // C1204K.
        if (session::IsChargeSlipVerified(QStringLiteral("C%1%2").arg(number).arg(suffix))) continue;
        // Over a save in doubt the server is asked first: while it cannot say, nothing more is done.
        if (m_save->unknownYet()) return false;
        const bool same = m_save->run(txtEmployeeID->text(), [this, number] {
            db::Transaction tx(session::db());
            // The procedure is passed one less than the free number: for 1204 it gets 1203, while
            // the box and the message show 1204.
            session::db().call(kUpdateChargeslip, {txtEmployeeID->text(), QString::number(number - 1)});
            tx.commit();
        });
        if (!same) return false;   // the number stored before: told, the one typed since stays to save
        txtChargeSlip->setText(QString::number(number));
        ui::MsgBox(QStringLiteral("Available Charge Slip Number : ") + QString::number(number), ui::IconInformation,
                   QStringLiteral("Message"));
        return true;
    }
    // The loop leaves number one past the last one tried, hence the minus one: from 500 the
    // message reads 500 to 1499.
    ui::MsgBox(QStringLiteral("No free charge slip number was found from %1 to %2.").arg(typed).arg(number - 1),
               ui::IconInformation, QStringLiteral("Message"));
    return false;
}

void frmChargeSlipVerification::lblExit_Click(int index) {
    if (index == 0) {
        reject();   // Exit: a number typed and not saved is asked about
        return;
    }
    // Any failure, message or not, keeps the window open with the number still in the box.
    if (VerifyChargeSlipNumber()) accept();
}

// Closed by Exit, the title bar or Escape, the window first names what was typed and
// not saved; No keeps it open with the typing. A save closes without asking.
void frmChargeSlipVerification::done(int result) {
    // QDialog's accept() and reject() both end in done(), which makes this the one gate for Save,
    // Exit and Escape.
    if (m_save->mayClose(result, QStringLiteral("The charge slip number typed is not saved"))) QDialog::done(result);
}
