// Writes an upgrade fixture with an earlier landed version of the program: a
// new database with the demo unit, then stays whose needles were charged on
// several lines of one slip, returned, cancelled and posted by the pharmacy
// through that version's own saves. It is built against that version's tree
// (see make-fixtures beside it), never by the current build. Usage:
//   make_fixture sqlite <file> <figures>
//   make_fixture postgres <host> <port> <user> <database> <figures>
// The PostgreSQL password comes from HEMO_DB_PASSWORD. <figures> receives the
// cases ("case NAME STAY SLIP what the version did") and every stay's figures
// as that version reads them (StayFigures.h).
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

#include "StayFigures.h"
#include "charging/ChargePosting.h"
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "requests/ReturnSend.h"
#include "session/Session.h"

namespace {

const QDateTime kClock(QDate(2026, 6, 15), QTime(8, 0));
const QString kHospNum = QStringLiteral("00012345");

struct Needles {
    int units;
    const char* price;
    const char* amount;
    bool fromAmount;          // a request's or a picked package's price, worked out from the amount
    const char* package = "";
    bool packageLine = false; // the package department's PK01 (2 needles billed in its 6,480.00)
};

// What the version does after the posting.
enum Act { Return, Send, CancelRow };
struct Step {
    Act act;
    int value;   // units returned or sent; the needles' row cancelled (0 the first)
};

struct Case {
    const char* name;
    QList<Needles> lines;
    QList<Step> steps;
};

charging::ChargeContext stay(const QString& idNum) {
    charging::ChargeContext c;
    c.hospNum = kHospNum, c.idNum = idNum, c.patientName = "DELOS REYES, MARIO CRUZ", c.roomId = "OPD";
    c.doctorId = "D0101", c.patientType = "O";
    return c;
}

charging::ChargeLine line(const char* dept, const char* item, const QString& qty, const char* price, const char* amount,
                          const char* package = "") {
    charging::ChargeLine l;
    l.dept = dept, l.item = item, l.description = QStringLiteral("ITEM %1").arg(item), l.quantity = qty;
    l.unitPrice = price, l.amount = amount, l.stat = "N", l.packageCode = package;
    return l;
}

// The n-th row of the needles on the slip, as the Post Charge window lists them.
charging::ListedCharge listedNeedles(const QString& idNum, const QString& slip, int n) {
    const auto listed = session::db().call("Hemodialysis..List_All_KidneyCharges", {kHospNum, idNum, "KS"});
    int seen = 0;
    for (int r = 0; r < listed.RecordCount(); ++r) {
        const auto at = [&](int col) { return listed.value(r, col).toString(); };
        if (at(5).trimmed() != slip || at(1) != "21003" || listed.value(r, 4).toDouble() <= 0 || seen++ < n) continue;
        charging::ListedCharge l;
        l.dept = at(0), l.item = at(1), l.description = at(2), l.quantity = at(3), l.amount = at(4), l.slip = at(5);
        l.location = at(7), l.packageId = at(9), l.stockDosage = at(10), l.lineSource = at(11), l.lineId = at(12);
        return l;
    }
    return {};
}

QString returned(db::Connection& c, const QString& idNum, const QString& slip, int units) {
    requests::ReturnSend s;
    s.hospNum = kHospNum, s.idNum = idNum, s.supplies = true, s.user = "1001", s.reason = "NOT USED", s.station = "HD";
    s.lines = {{slip, "21003", "", QString::number(units), ""}};
    return requests::SendReturns(c, s);
}

// Runs one case on a visit of its own; says what each step did.
QString make(db::Connection& c, const Case& k, const QString& idNum, QString& slip) {
    c.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, AccountNum, Latecharges) "
           "values (?, ?, ?, 'PERSONAL', 1)",
           {idNum, kHospNum, QDateTime(kClock.date(), QTime(7, 0))});
    QList<charging::ChargeLine> lines;
    for (const Needles& n : k.lines) {
        if (n.packageLine) {
            lines << line("HDPKG01", "PK01", "1", "6480", "6480");
            continue;
        }
        charging::ChargeLine l = line("CS", "21003", QString::number(n.units), n.price, n.amount, n.package);
        l.priceFromAmount = n.fromAmount;
        lines << l;
    }
    lines << line("HD", "HD001", "1", "3500", "3500");
    try {
        slip = charging::post(stay(idNum), lines, "1001").slip;
    } catch (const charging::Refused& r) {
        throw db::Error(QStringLiteral("%1 was not posted: %2").arg(QString::fromLatin1(k.name), r.refusal.text));
    }
    QStringList did;
    for (const Step& s : k.steps) {
        try {
            if (s.act == CancelRow) {
                const auto done = charging::cancel(stay(idNum), listedNeedles(idNum, slip, s.value), "1001", "WRONG PATIENT");
                did << QStringLiteral("row %1 cancelled: %2 for %3")
                           .arg(s.value + 1)
                           .arg(done.quantity.toString(), done.amount.format());
                continue;
            }
            const QString memo = returned(c, idNum, slip, s.value);
            const QString credit = text::Money::fromDouble(
                c.scalar("select sum(Amount) from Inventory..tbPharmaCommunication where CreditMemo = ?", {memo}).toDouble())
                                       .format();
            if (s.act == Return) {
                c.call("INVENTORY..Pharma_PostCreditMemo", {memo, "PHARM1"});
                did << QStringLiteral("%1 returned on %2 for %3").arg(s.value).arg(memo, credit);
            } else {
                did << QStringLiteral("%1 sent on %2 for %3, pending").arg(s.value).arg(memo, credit);
            }
        } catch (const charging::Refused& r) {
            did << QStringLiteral("refused: %1").arg(r.refusal.text);
        } catch (const db::Error& e) {
            did << QStringLiteral("refused: %1").arg(e.message());
        }
    }
    return did.join(QStringLiteral("; "));
}

const QList<Case>& cases() {
    static const QList<Case> k = {
        {"U1", {{2, "80", "160", true}, {3, "33.33", "100", true}}, {{Return, 1}, {CancelRow, 1}}},
        {"U2", {{2, "", "", false, "", true}, {3, "80", "240", false}, {2, "", "", false, "", true}}, {}},
        {"U3", {{2, "", "", false, "", true}, {3, "33.33", "100", true, "PK01"}}, {}},
        {"U4", {{3, "0.01", "0.02", true}, {2, "0.01", "0.01", true}, {2, "80", "160", false}}, {{Return, 2}, {CancelRow, 1}}},
        {"U4b", {{1, "0.01", "0.01", true}, {3, "80", "240", false}}, {{Return, 1}}},
        {"U5", {{2, "80", "160", true}, {3, "33.33", "100", true}}, {{Send, 3}}},
        {"picked", {{2, "80", "160", true, "PK01"}, {3, "80", "240", false}}, {{Return, 1}}},
        {"requests", {{2, "80", "160", true}, {3, "33.33", "100", true}}, {{Return, 2}}},
        {"cents", {{3, "0.01", "0.02", true}, {2, "0.01", "0.01", true}, {2, "80", "160", false}}, {{Return, 1}}},
        {"twice", {{2, "", "", false, "", true}, {3, "80", "240", false}, {2, "", "", false, "", true}}, {{Return, 1}}},
        {"pending", {{2, "80", "160", true, "PK01"}, {3, "80", "240", false}}, {{Send, 2}}},
        {"average", {{2, "80", "160", true}, {3, "33.33", "100", true}}, {{Return, 3}}},
        {"average-cancelled", {{2, "80", "160", true}, {3, "33.33", "100", true}}, {{Return, 3}, {CancelRow, 1}}},
    };
    return k;
}

int run(const QStringList& args) {
    db::Settings s;
    QString figures;
    if (args.size() == 4 && args[1] == "sqlite") {
        s.engine = db::Engine::SQLite, s.sqlitePath = args[2], figures = args[3];
    } else if (args.size() == 7 && args[1] == "postgres") {
        s.engine = db::Engine::PostgreSQL, s.host = args[2], s.port = args[3].toInt(), s.user = args[4];
        s.database = args[5], s.password = qEnvironmentVariable("HEMO_DB_PASSWORD"), figures = args[6];
    } else {
        std::fprintf(stderr, "usage: make_fixture sqlite <file> <figures> | "
                             "postgres <host> <port> <user> <database> <figures>\n");
        return 2;
    }
    const auto c = db::Connection::open(s);
    c->pinClock(kClock);
    hospitaldb::createDemoDatabase(*c);
    hospitaldb::registerProcedures(c->procedures());
    c->exec("update Inventory..tbinvent set OnHand = 100");
    session::State& st = session::state();
    st.HemoConnection = c.get();
    st.HemoPackageId = "HDPKG01";
    st.ChargeSlipSuffixCopy = "K";
    st.SignedInEmployeeCode = "1001";
    st.UnitStationID = "HD";

    QStringList out;
    int n = 0;
    for (const Case& k : cases()) {
        const QString idNum = QStringLiteral("7100%1B").arg(++n, 2, 10, QLatin1Char('0'));
        QString slip;
        const QString did = make(*c, k, idNum, slip);
        out << QStringLiteral("case %1 %2 %3 %4").arg(QString::fromLatin1(k.name), idNum, slip, did);
    }
    out << upgradefixture::everyStayFigures(*c);
    QFile file(figures);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    QTextStream(&file) << out.join('\n') << '\n';
    st.HemoConnection = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
