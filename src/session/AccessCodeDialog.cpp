#include "AccessCodeDialog.h"

#include <QLabel>
#include <QLineEdit>

#include "hospitaldb/AccessCheck.h"
#include "platform/components/WrongTries.h"
#include "platform/db/Connection.h"
#include "platform/text/Cipher.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/TextHelpers.h"

namespace session {

namespace {

constexpr int kLabelDrop = 45;    // a label sits this much lower than its box
constexpr int kRowStep = 420;     // from the user code row to the access code row
constexpr int kLabelHeight = 255;
constexpr int kBoxHeight = 315;

} // namespace

AccessCodeDialog::AccessCodeDialog(QWidget* parent, Qt::WindowFlags flags, int frameTwips)
    : QDialog(parent, flags), m_frameTwips(frameTwips) {}

void AccessCodeDialog::makeCodeBoxes(int labelLeft, int labelWidth, int boxLeft, int boxWidth, int boxTop) {
    lblUserID = ui::make<QLabel>(this, QStringLiteral("lblUserID"), labelLeft, boxTop + kLabelDrop, labelWidth,
                                 kLabelHeight);
    lblUserID->setText(QStringLiteral("User Code / ID"));
    txtUserID = ui::make<QLineEdit>(this, QStringLiteral("txtUserID"), boxLeft, boxTop, boxWidth, kBoxHeight);

    const int accessTop = boxTop + kRowStep;
    lblAccessCode = ui::make<QLabel>(this, QStringLiteral("lblAccessCode"), labelLeft, accessTop + kLabelDrop,
                                     labelWidth, kLabelHeight);
    lblAccessCode->setText(QStringLiteral("User Password"));
    txtAccessCode =
        ui::make<QLineEdit>(this, QStringLiteral("txtAccessCode"), boxLeft, accessTop, boxWidth, kBoxHeight);
    txtAccessCode->setEchoMode(QLineEdit::Password);
}

int AccessCodeDialog::Height() const { return ui::toTwips(height()) + m_frameTwips; }

void AccessCodeDialog::setHeight(int twips) {
    setFixedHeight(ui::twips(twips - m_frameTwips));
    hideWhatLiesBelow();
}

// The callers' height decides which rows are in view: a row left below the edge is
// hidden (never a focus stop no one sees), and shown again by a height that reaches it.
void AccessCodeDialog::hideWhatLiesBelow() {
    static const char* const kBelow = "hiddenBelowTheEdge";
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        const bool below = w->geometry().top() >= height();
        if (below && !w->isHidden()) {
            w->hide();
            w->setProperty(kBelow, true);
        } else if (!below && w->property(kBelow).toBool()) {
            w->show();
            w->setProperty(kBelow, false);
        }
    }
}

void AccessCodeDialog::showEvent(QShowEvent* e) {
    if (!m_loaded) {
        m_loaded = true;
        m_accepted = false;
        ui::runHandler([this] { Form_Load(); });
        hideWhatLiesBelow();
    }
    QDialog::showEvent(e);
}

// The user code and the enciphered access code against the access list.
AccessCodeDialog::Codes AccessCodeDialog::checkCodes(const char* placeKind, const QString& place, const QString& title) {
    using LUMORA_User::WrongTries;
    const QString user = txtUserID->text().trimmed();
    m_checkedUserID.clear();
    WrongTries tries(session::db(), WrongTries::Secret::AccessCode, user);
    const QString failure = QStringLiteral("Failed User Validation : %1 %2").arg(QLatin1String(placeKind), place);
    // The counts and the employee's access are read together: one wait on the server.
    // A try before its turn is refused without a look at what was read of its codes.
    QList<db::Statement> reads{tries.countsQuery(), hospitaldb::departmentAccessQuery(user, place)};
    m_readAlong.clear();
    if (m_readsAlong) reads << m_readsAlong(user);
    const QList<db::Recordset> read = session::db().queryAll(reads);
    m_readAlong = read.mid(2);
    if (const int wait = tries.secondsToWait(read[0])) {
        tries.triedTooSoon(user, failure);
        ui::MsgBox(WrongTries::waitMessage(wait), ui::IconInformation, title);
        return Codes::MustWait;
    }
    const QString code = CryptText(QStringLiteral("E"), AccessCodeKey(), txtAccessCode->text().trimmed()).trimmed();
    const db::Recordset rs = hospitaldb::judgeDepartmentAccess(read[1], code, place);
    if (rs.Eof()) {
        tries.failed(user, failure);
        return Codes::Wrong;
    }
    tries.passed();
    // The code as stored, whatever case it was typed in, is the one the saves write.
    m_checkedUserID = rs.text(QStringLiteral("EmployeeID")).trimmed();
    return Codes::Right;
}

bool AccessCodeDialog::closedOverServerAway(const db::Error& e) {
    if (!e.unreachable() || m_serverAway.isEmpty()) return false;
    ui::MsgBox(m_serverAway, ui::IconCritical);
    reject();
    return true;
}

void AccessCodeDialog::done(int) {
    m_loaded = false;
    QDialog::done(m_accepted ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace session
