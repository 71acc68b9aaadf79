// Makes one change of a stay's money as a workstation does, through the
// program's own saves, and prints "ok" or "refused: " and the message. Usage:
//   money_drawer 1 sqlite <file> <change> <stay> <slip>
//   money_drawer 1 postgres <host> <port> <user> <database> <change> <stay> <slip>
// where <change> is one of
//   return:<quantity>   the return of AV FISTULA NEEDLE 16G (21003) issued on <slip>
//   cancel:<item>       the cancellation of the item's line on <slip>, as listed
//   discount:<amount>   a patient discount posted to the stay
//   post-memo           the pharmacy's posting of the stay's pending credit memo
// What the workstation had on screen (the listed line, the memo) is read before
// the change starts, which is when a line arrives on standard input. The
// PostgreSQL password comes from the environment (HEMO_DB_PASSWORD).
#include "charging/ChargePosting.h"
#include "charging/ChargeTestData.h"
#include "platform/db/Connection.h"
#include "requests/ReturnSend.h"
#include "session/Session.h"
#include "support/Drawer.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

struct Change {
    QString kind, value, stay, slip;
    charging::ChargeContext context;
    charging::ListedCharge listed;   // the row the nurse selected
    QString memo;                    // the memo the pharmacist opened
};

QString refusal(const QString& text) { return QStringLiteral("refused: ") + text; }

void prepare(db::Connection& c, Change& ch) {
    session::State& s = session::state();
    s.HemoConnection = &c;
    s.HemoPackageId = QStringLiteral("HDPKG01");
    s.ChargeSlipSuffixCopy = QStringLiteral("K");
    s.SignedInEmployeeCode = QStringLiteral("1001");
    s.UnitStationID = QStringLiteral("HD");
    ch.context.hospNum = c.scalar("select HospNum from Patient_Data..tbOutPatient where IdNum = ?", {ch.stay}).toString();
    ch.context.idNum = ch.stay;
    ch.context.patientName = QStringLiteral("DELOS REYES, MARIO CRUZ");
    ch.context.roomId = QStringLiteral("OPD");
    ch.context.doctorId = QStringLiteral("D0101");
    ch.context.patientType = QStringLiteral("O");
    if (ch.kind == QLatin1String("cancel")) ch.listed = chargetest::listedLine(ch.context, ch.slip, ch.value);
    if (ch.kind == QLatin1String("post-memo"))
        ch.memo = c.scalar("select max(CreditMemo) from Inventory..tbPharmaCommunication where IDNum = ? "
                           "and coalesce(RecordStatus, '') = ''",
                           {ch.stay})
                      .toString();
}

QString make(db::Connection& c, const Change& ch) {
    try {
        if (ch.kind == QLatin1String("return")) {
            requests::ReturnSend send;
            send.hospNum = ch.context.hospNum, send.idNum = ch.stay, send.supplies = true;
            send.user = QStringLiteral("1001"), send.reason = QStringLiteral("NOT USED"), send.station = QStringLiteral("HD");
            send.lines = {{ch.slip, QStringLiteral("21003"), QStringLiteral("10"), ch.value, QString()}};
            requests::SendReturns(c, send);
        } else if (ch.kind == QLatin1String("cancel")) {
            charging::cancel(ch.context, ch.listed, QStringLiteral("1001"), QStringLiteral("WRONG PATIENT"));
        } else if (ch.kind == QLatin1String("discount")) {
            charging::ChargeLine discount;
            discount.dept = QStringLiteral("SM"), discount.amount = ch.value;
            charging::post(ch.context, {discount}, QStringLiteral("1001"));
        } else if (ch.kind == QLatin1String("post-memo")) {
            c.call(QStringLiteral("INVENTORY..Pharma_PostCreditMemo"), {ch.memo, QStringLiteral("PHARM1")});
        } else {
            return refusal(QStringLiteral("no change ") + ch.kind);
        }
    } catch (const charging::Refused& r) {
        return refusal(r.refusal.text);
    } catch (const db::Error& e) {
        return refusal(e.message());
    }
    return QStringLiteral("ok");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const char* usage = "usage: money_drawer 1 sqlite <file> | postgres <host> <port> <user> <database> "
                        "<change> <stay> <slip>\n";
    if (args.size() < 7) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    Change ch;
    ch.slip = args.takeLast();
    ch.stay = args.takeLast();
    const QString change = args.takeLast();
    ch.kind = change.section(QLatin1Char(':'), 0, 0);
    ch.value = change.section(QLatin1Char(':'), 1);
    return testsupport::runDrawer(
        args, usage, [&ch](db::Connection& c) { prepare(c, ch); },
        [&ch](db::Connection& c, int) { return make(c, ch); });
}
