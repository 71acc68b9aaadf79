// Steps that no window's save names, taken on a shared server a network away as a
// nurse takes them: a posted charge line cancelled in Post Charge, a charged
// request cancelled, a patient cleared for discharge, a request charged from the
// nurses' pending list, and a wrong access code at the sign-in (its count). Each
// step's commit is cut: after the server committed (its answer lost), before it
// reached the server (the server's side of the session left inside its
// transaction), and either way with the server away until the step is taken
// again, other workstations' transactions between. The rows are read back (once,
// or not at all), what the window says is listened to, and another workstation's
// open transaction outlives every question asked after a lost commit.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

#include "SaveRoads.h"
#include "charging/ChargePosting.h"
#include "charging/ChargeTestData.h"
#include "charging/frmCharge.h"
#include "discharge/frmClearPatient.h"
#include "platform/components/SignInDialog.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "requests/frmCancellation.h"
#include "requests/frmPendingList.h"
#include "session/Session.h"
#include "session/TextHelpers.h"
#include "support/GridCells.h"
#include "support/ModalAnswers.h"

// (Named: the test files of a folder are compiled together.)
namespace stepsoverthenetwork {

using saveroads::SaveRoad;
using saveroads::dropWindow;
using saveroads::SavesOverTheNetwork;
using testsupport::ModalAnswers;
using testsupport::Relay;

// What the words say when nobody can tell yet, and when the server could not be reached.
const QString kMayOrMayNot = QStringLiteral("may or may not have reached the database");
const QString kCannotBeReached = QStringLiteral("The database server cannot be reached");

// One step as a nurse takes it, as a save's road (see SaveRoads.h) names its parts:
// tellSaved is what it shows once done, expectSaved the window after it, expectTyped
// the window as before it, ready to take it again.
struct StepRoad : SaveRoad {
    // The step taken again on what is already done: its windows, and its refusal in words.
    std::function<void(ModalAnswers&)> refusedAsDone;
    // Each try counts, whatever became of the one before (a wrong code typed again).
    bool eachTryCounts = false;
};

// Another workstation at work on the same server (straight, not through the relay):
// a transaction of its own is open, its transaction id taken, while the step and
// the question after its lost commit run. Nothing of this workstation may end it.
class AnotherWorkstation {
public:
    explicit AnotherWorkstation(const testsupport::TestDb& db, int n) : m_c(db::Connection::open(db.settings())), m_n(n) {
        m_c->begin();
        m_c->exec("insert into Station..tbNurseVitalSigns (IdNum, TransDate, BloodPressure, UserID) "
                  "values ('240104B', ?, '110/070', '1003')",
                  {at()});
    }
    // Its transaction goes through, and what it wrote is stored.
    void commits(testsupport::TestDb& db) {
        EXPECT_NO_THROW(m_c->commit()) << "another workstation's session was ended";
        EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '240104B' and TransDate = ?",
                            {at()})
                      .toInt(),
                  1);
    }

private:
    QDateTime at() const { return QDateTime(QDate(2026, 12, 1), QTime(8, m_n)); }
    std::unique_ptr<db::Connection> m_c;
    int m_n;
};

struct StepsOverTheNetwork : SavesOverTheNetwork {
    int others = 0;

    // Other workstations' short transactions: each takes a transaction id, as the
    // ids a crash took back are handed out again.
    void otherWorkstationsTakeIds(int transactions) {
        for (int i = 0; i < transactions; ++i) {
            db::Transaction tx(db.conn());
            db.exec("insert into Station..tbNurseVitalSigns (IdNum, TransDate, BloodPressure, UserID) "
                    "values ('240104B', ?, '120/080', '1003')",
                    {QDateTime(QDate(2026, 12, 2), QTime(8, 0)).addSecs(++others)});
            tx.commit();
        }
    }

    // The window's words when the step may not be done: read, then closed.
    static auto listen(const QString& part, QString& said) {
        return [part, &said](ModalAnswers& a) {
            a.drive(part, [&said](QWidget* box) {
                said = testsupport::modalText(box);
                box->close();
            });
        };
    }

    // Nothing done and said so; or, the server away, said that nobody can tell yet,
    // and never in a lead that says it was not done.
    static void expectTrueWords(const QString& said, bool serverAway) {
        if (!serverAway) {
            EXPECT_TRUE(said.contains(db::serverUnreachableMessage())) << said.toStdString();
            EXPECT_FALSE(said.contains(kMayOrMayNot)) << said.toStdString();
            return;
        }
        EXPECT_TRUE(said.contains(kMayOrMayNot)) << said.toStdString();
        for (const char* contradiction : {"was not ", "were not ", "nothing was saved", "changed nothing", "nothing changed"})
            EXPECT_FALSE(said.contains(QLatin1String(contradiction)))
                << "\"" << contradiction << "\" in: " << said.toStdString();
    }

    // The step's commit cut each way, and the step taken again where it was not
    // told done: done once at most, in true words; another workstation's open
    // transaction goes through after every question.
    void everyCut(const StepRoad& road) {
        const struct {
            const char* why;
            Relay::Cut cut;
            bool serverAway;       // the server cannot be asked until the step is taken again
            bool serverSideKept;   // the server's side of the cut session lives on
        } kCuts[] = {
            {"the server committed, its answer lost", Relay::Cut::AfterCommit, false, false},
            {"the server committed, its answer lost, the server away after", Relay::Cut::AfterCommit, true, false},
            {"cut before the commit, the server away after", Relay::Cut::BeforeCommit, true, false},
            // Last: the relay keeps the server's side of every cut from here on.
            {"cut before the commit, its session left inside its transaction on the server", Relay::Cut::BeforeCommit,
             false, true},
        };
        for (const auto& k : kCuts) {
            SCOPED_TRACE(k.why);
            road.open();
            if (HasFatalFailure()) return;
            const int before = road.rows();
            const bool stored = k.cut == Relay::Cut::AfterCommit;
            AnotherWorkstation other(db, ++others);
            if (k.serverSideKept) relay().keepServerSessions();
            const int cuts = relay().cuts();
            const auto arm = [&] {
                relay().cutAtNextCommit(k.cut);
                if (k.serverAway) relay().holdOff();
            };
            const bool toldDone = stored && !k.serverAway;
            QString said;
            save(road, toldDone ? road.tellSaved : listen(k.serverAway ? kMayOrMayNot : kCannotBeReached, said), arm);
            EXPECT_EQ(relay().cuts(), cuts + 1) << "the step's commit was cut";
            EXPECT_EQ(road.rows(), before + (stored ? 1 : 0));
            if (k.serverAway) {
                otherWorkstationsTakeIds(5);
                relay().letIn();
            }
            if (toldDone) {
                road.expectSaved();
            } else {
                expectTrueWords(said, k.serverAway);
                road.expectTyped();
                // Taken again: refused as done already, or done now.
                const bool refused = stored && !road.eachTryCounts;
                save(road, refused ? road.refusedAsDone : road.tellSaved, [] {}, !refused);
                EXPECT_EQ(road.rows(), before + 1 + (stored && road.eachTryCounts ? 1 : 0)) << "done once";
                if (!refused) road.expectSaved();
            }
            other.commits(db);
            // The session the cut left on the server (this workstation's own) was
            // ended by the question, long before the server's own limit would end it.
            if (k.serverSideKept) {
                EXPECT_EQ(db.scalar("select count(*) from pg_stat_activity where datname = current_database() and "
                                    "state like 'idle in transaction%'")
                              .toInt(),
                          0);
            }
            road.drop();
        }
    }

    // The access validation with the reason a cancellation asks for, answered by
    // keys; the step's own commit comes next.
    static void validateWithReason(ModalAnswers& a, std::function<void()> arm) {
        a.drive(QStringLiteral("frmUserValidation"), [arm](QWidget* dialog) {
            using testsupport::find;
            auto* id = find<QLineEdit>(dialog, "txtUserID");
            testsupport::typeText(id, QStringLiteral("1001"));
            testsupport::pressKey(id, Qt::Key_Return);
            testsupport::typeText(find<QLineEdit>(dialog, "txtAccessCode"), QStringLiteral("nurse1"));
            auto* reason = find<QLineEdit>(dialog, "txtReason");
            testsupport::typeText(reason, QStringLiteral("WRONG PATIENT"));
            testsupport::pressKey(reason, Qt::Key_Return);
            arm();
        });
    }
};

// ---------------------------------------------------------------------------
// Post Charge: a posted line (HD001 x 1 = 3,500.00 on the visit 240101B) picked in
// the list of entered charges and cancelled, with the confirmation and the validation

TEST_F(StepsOverTheNetwork, ACancelledChargeLineIsCancelledOnceInTrueWords) {
    chargeTheVisit();
    std::unique_ptr<frmCharge> charge;
    QString slip;
    StepRoad road;
    road.open = [&] {
        charging::ChargeContext stay = chargetest::visit();
        stay.hospNum = QStringLiteral("00012345");
        stay.idNum = QStringLiteral("240101B");
        slip = charging::post(stay, {chargetest::line("HD", "HD001", "1", "3500", "3500")}, QStringLiteral("1001")).slip;
        ASSERT_FALSE(slip.isEmpty());
        charge = std::make_unique<frmCharge>("O", "240101B");
        charge->setModal(true);   // as the main window opens it
        charge->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(charge.get()));
        ui::FlexGrid* list = charge->mshflexList;
        int row = 0;
        for (int r = 1; r < list->Rows() && !row; ++r)
            if (list->TextMatrix(r, 6) == slip && list->TextMatrix(r, 2) == "HD001") row = r;
        ASSERT_GT(row, 0) << "the line posted is listed";
        list->scrollTo(list->model()->index(row, 2));
        testsupport::clickCell(list, row, 2);
        ASSERT_EQ(list->Row(), row);
        ASSERT_EQ(charge->txtTotal->text(), "3500.00");
    };
    road.press = [&] { QTest::mouseClick(charge->vkcmdOption[1], Qt::LeftButton); };
    road.ask = [](ModalAnswers& a, std::function<void()> arm) {
        a.click(QStringLiteral("Are you sure you want to Cancel this Charge?"), QStringLiteral("Yes"));
        validateWithReason(a, std::move(arm));
    };
    road.tellSaved = [](ModalAnswers&) {};   // the list read again, and nothing said
    // The slip's one line is cancelled: what stands of it is nothing.
    road.refusedAsDone = [](ModalAnswers& a) {
        a.click(QStringLiteral("Can't Cancel this Charges. The Total Amount is already Zero!"), QStringLiteral("OK"));
    };
    road.rows = [&] {
        return db.scalar("select count(*) from Hemodialysis..tbKidneyCancelledLines where RefNum = ?", {slip}).toInt();
    };
    road.expectTyped = [&] {
        EXPECT_EQ(charge->txtTotal->text(), "3500.00") << "the slip as it was";
        EXPECT_TRUE(charge->vkcmdOption[1]->isEnabled()) << "the window stays usable";
    };
    road.expectSaved = [&] { EXPECT_EQ(charge->txtTotal->text(), "0.00") << "the slip as it stands now"; };
    road.drop = [&] { charge.reset(); };
    everyCut(road);
}

// ---------------------------------------------------------------------------
// Request cancellation: a charged medicine request (HEPARIN x 2 = 700.00 on 240101B),
// its entry window as Maintenance > Request Cancellation Entry opens it, the
// validation with a reason

TEST_F(StepsOverTheNetwork, ACancelledRequestIsCancelledOnceInTrueWords) {
    reopenTheVisit();
    QPointer<requests::frmCancellation> cancellation;
    QString slip;
    int made = 0;
    StepRoad road;
    road.open = [&] {
        // A request charged on a slip of its own.
        slip = QStringLiteral("C97%1K").arg(++made, 2, 10, QLatin1Char('0'));
        const QDateTime charged(QDate(2024, 5, 6), QTime(10, 30));
        db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, PatientType, ItemID, Amount, Quantity, "
                "Dosage, SectionID, TransDate, RevenueID, DoctorID, Extra, UserID, Remarks, Description, StationID, "
                "StatFlag, FlagValue, RequestNum, ChargeSlip, ChargeDate, ChargedBy) values ('00012345', '240101B', 'O', "
                "'20001', 700, 2, 'BID', ' ', ?, 'PH', 'D0101', ' ', '1002', '', "
                "'HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL', 'HD', 'Y', '0', ?, ?, ?, '1001')",
                {charged.addSecs(-1800), QStringLiteral("HD9%1").arg(made), slip, charged});
        db.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
                "Status, UserID, Description, PatientType, ChargeType, RoomID, DeptLabel, RequestDoctorID, RefNum) "
                "values ('00012345', '240101B', '20001', 700, 2, ?, 'HD', 'X', '1001', "
                "'HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL', 'O', 'D', 'OPD', 'HD', 'D0101', ?)",
                {charged, slip});
        const QString line =
            db.scalar("select LogbookID from Hemodialysis..tbhemodialysisLogbook where ChargeSlip = ?", {slip}).toString();
        cancellation = new requests::frmCancellation(line, MainWindowTest::w.get());
        cancellation->setAttribute(Qt::WA_DeleteOnClose);   // as its opener shows it
        cancellation->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cancellation));
        ASSERT_EQ(cancellation->txtRefNum->text(), slip);
        ASSERT_TRUE(cancellation->cmdSave->isEnabled());
    };
    road.press = [&] { QTest::mouseClick(cancellation->cmdSave, Qt::LeftButton); };
    road.ask = [](ModalAnswers& a, std::function<void()> arm) { validateWithReason(a, std::move(arm)); };
    road.tellSaved = [](ModalAnswers&) {};   // the window closes, and nothing is said
    road.refusedAsDone = [](ModalAnswers& a) {
        validateWithReason(a, [] {});
        a.click(QStringLiteral("This request has already been cancelled."), QStringLiteral("OK"));
    };
    road.rows = [&] {
        return db.scalar("select count(*) from Hemodialysis..tbKidneyCharges where RefNum = ? and Status = 'C'", {slip})
            .toInt();
    };
    road.expectTyped = [&] {
        ASSERT_TRUE(cancellation);
        EXPECT_TRUE(cancellation->isVisible());
        EXPECT_EQ(cancellation->txtRefNum->text(), slip);
        EXPECT_TRUE(cancellation->cmdSave->isEnabled()) << "the window stays usable";
    };
    road.expectSaved = [&] { EXPECT_TRUE(QTest::qWaitFor([&] { return !cancellation || !cancellation->isVisible(); }, 5000)) << "closed"; };
    road.drop = [&] { dropWindow(cancellation); };
    everyCut(road);
}

// ---------------------------------------------------------------------------
// Clear patient: the open discharge notice of the inpatient 245001 cleared from its
// window (as the notice list opens it), with remarks typed and the validation

TEST_F(StepsOverTheNetwork, APatientClearedForDischargeIsClearedOnceInTrueWords) {
    const QString remarks = QStringLiteral("CLEARED OVER THE NETWORK");
    QPointer<frmClearPatient> clearing;
    StepRoad road;
    road.open = [&] {
        db.exec("update Hemodialysis..tbKidneyDischargeNotice set ClearDate = null, UserId = null, ClearRemarks = null "
                "where IdNum = '245001'");
        clearing = new frmClearPatient(QStringLiteral("245001"), MainWindowTest::w.get());
        clearing->setModal(true);   // as its opener runs it
        clearing->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(clearing));
        ASSERT_TRUE(clearing->cmdSave->isEnabled()) << "an open notice";
        testsupport::typeText(clearing->txtClearRemarks, remarks);
    };
    road.press = [&] { QTest::mouseClick(clearing->cmdSave, Qt::LeftButton); };
    road.ask = validating("1001", "nurse1");
    road.tellSaved = [](ModalAnswers& a) {
        a.click(QStringLiteral("Patient has been cleared for discharge."), QStringLiteral("OK"));
    };
    // The clearing is the window's save: taken again, it finds its earlier try stored and says so.
    road.refusedAsDone = [](ModalAnswers& a) {
        validating("1001", "nurse1")(a, [] {});
        a.click(db::earlierSaveStoredMessage(), QStringLiteral("OK"));
        a.click(QStringLiteral("Patient has been cleared for discharge."), QStringLiteral("OK"));
    };
    road.rows = [&] {
        return db.scalar("select count(*) from Hemodialysis..tbKidneyDischargeNotice where IdNum = '245001' and "
                         "ClearDate is not null and UserId = '1001' and ClearRemarks = ?",
                         {remarks})
            .toInt();
    };
    road.expectTyped = [&] {
        ASSERT_TRUE(clearing);
        EXPECT_TRUE(clearing->isVisible());
        EXPECT_EQ(clearing->txtClearRemarks->toPlainText(), remarks);
        EXPECT_TRUE(clearing->cmdSave->isEnabled()) << "the window stays usable";
    };
    road.expectSaved = [&] {
        ASSERT_TRUE(clearing);
        EXPECT_FALSE(clearing->isVisible()) << "closed";
        EXPECT_EQ(clearing->result(), QDialog::Accepted);
    };
    road.drop = [&] { dropWindow(clearing); };
    // Its remarks typed over after the lost answer: the clearing stands as first
    // sent, and the notice shows it so (cleared, its remarks as stored).
    road.changes = {
        {"its remarks typed over",
         [&] {
             clearing->txtClearRemarks->clear();
             testsupport::typeText(clearing->txtClearRemarks, QStringLiteral("CLEARED, REMARKS TYPED OVER"));
         },
         QStringLiteral("the clearing for discharge, its remarks as typed then"), QString(),
         [&] {
             ASSERT_TRUE(clearing);
             EXPECT_EQ(clearing->txtClearRemarks->toPlainText(), remarks);
             EXPECT_FALSE(clearing->cmdSave->isEnabled()) << "a notice cleared";
         },
         [&] { EXPECT_EQ(road.rows(), 1) << "the clearing as first sent, once"; }},
    };
    everyCut(road);
    changedSinceEach(road);
}

// ---------------------------------------------------------------------------
// Nurse Pending Requests: a request line for the visit 240101B (AV FISTULA NEEDLE
// 16G x 1 = 80.00) found by the patient's name, picked, and charged with Save and
// Print behind the validation; its charge slip printed

TEST_F(StepsOverTheNetwork, ARequestChargedFromThePendingListIsChargedOnceInTrueWords) {
    reopenTheVisit();
    QPointer<requests::frmPendingList> pending;
    QString line;
    int made = 0;
    StepRoad road;
    road.open = [&] {
        db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, PatientType, ItemID, Amount, Quantity, "
                "Dosage, SectionID, TransDate, RevenueID, DoctorID, Extra, UserID, Remarks, Description, StationID, "
                "StatFlag, FlagValue, RequestNum) values ('00012345', '240101B', 'O', '21003', 80, 1, '', ' ', ?, 'CS', "
                "'D0101', ' ', '1002', 'OVER THE NETWORK', 'AV FISTULA NEEDLE 16G', 'HD', 'N', '0', ?)",
                {QDateTime(QDate(2024, 5, 6), QTime(14, 0)), QStringLiteral("HD9%1").arg(++made)});
        line = db.scalar("select max(LogbookID) from Hemodialysis..tbhemodialysisLogbook").toString();
        pending = new requests::frmPendingList(MainWindowTest::w.get());
        pending->setModal(true);   // as its opener runs it
        pending->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pending));
        testsupport::typeText(pending->txtSearch, QStringLiteral("DELOS"));
        testsupport::pressKey(pending->txtSearch, Qt::Key_Return);
        ui::FlexGrid* list = pending->grdPendingList;
        int row = 0;
        for (int r = 1; r < list->Rows() && !row; ++r)
            if (list->TextMatrix(r, 13) == line) row = r;
        ASSERT_GT(row, 0) << "the request is listed";
        list->scrollTo(list->model()->index(row, 2));
        testsupport::clickCell(list, row, 2);
        ASSERT_EQ(list->Row(), row);
    };
    road.press = [&] { QTest::mouseClick(pending->cmdPending, Qt::LeftButton); };
    road.ask = validating("1002", "nurse2");
    road.tellSaved = [](ModalAnswers& a) { a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* v) { v->close(); }); };
    // The charge is the window's save: taken again, it finds its earlier try stored, says so and prints its slip.
    road.refusedAsDone = [](ModalAnswers& a) {
        validating("1002", "nurse2")(a, [] {});
        a.click(db::earlierSaveStoredMessage(), QStringLiteral("OK"));
        a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* v) { v->close(); });
    };
    road.rows = [&] {
        return db.scalar("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '240101B' and ItemID = '21003'")
            .toInt();
    };
    road.expectTyped = [&] {
        ASSERT_TRUE(pending);
        EXPECT_TRUE(pending->isVisible());
        EXPECT_EQ(pending->grdPendingList->TextMatrix(pending->grdPendingList->Row(), 13), line) << "the request still picked";
        EXPECT_TRUE(pending->cmdPending->isEnabled()) << "the window stays usable";
    };
    road.expectSaved = [&] {
        ASSERT_TRUE(pending);
        EXPECT_FALSE(pending->isVisible()) << "closed once charged and printed";
        EXPECT_FALSE(db.scalar("select ChargeSlip from Hemodialysis..tbhemodialysisLogbook where LogbookID = ?", {line})
                         .toString()
                         .isEmpty())
            << "the request marked charged";
    };
    road.drop = [&] { dropWindow(pending); };
    everyCut(road);
}

// A request's charge whose answer was lost, then another request chosen and Save and
// Print pressed again: the words name the request charged and its slip, and the one
// chosen since, still to charge; pressed again, that one is charged. Each once.
TEST_F(StepsOverTheNetwork, APendingChargeFoundStoredNamesTheRequestAndTheSlipThatHoldIt) {
    reopenTheVisit();
    QStringList lines;
    for (const auto& [item, description, amount] : {std::tuple{"21003", "AV FISTULA NEEDLE 16G", 80},
                                                    std::tuple{"21001", "BLOOD LINE SET", 500}}) {
        db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, PatientType, ItemID, Amount, Quantity, "
                "Dosage, SectionID, TransDate, RevenueID, DoctorID, Extra, UserID, Remarks, Description, StationID, "
                "StatFlag, FlagValue, RequestNum) values ('00012345', '240101B', 'O', ?, ?, 1, '', ' ', ?, 'CS', "
                "'D0101', ' ', '1002', 'TWO REQUESTS', ?, 'HD', 'N', '0', ?)",
                {QLatin1String(item), amount, QDateTime(QDate(2024, 5, 6), QTime(14, int(lines.size()))),
                 QLatin1String(description), QStringLiteral("HD8%1").arg(lines.size())});
        lines << db.scalar("select max(LogbookID) from Hemodialysis..tbhemodialysisLogbook").toString();
    }
    QPointer<requests::frmPendingList> pending = new requests::frmPendingList(MainWindowTest::w.get());
    pending->setModal(true);   // as its opener runs it
    pending->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pending));
    testsupport::typeText(pending->txtSearch, QStringLiteral("DELOS"));
    testsupport::pressKey(pending->txtSearch, Qt::Key_Return);
    ui::FlexGrid* list = pending->grdPendingList;
    // The request of the line `key` chosen, as the nurse reads it.
    const auto choose = [&](const QString& key) {
        int row = 0;
        for (int r = 1; r < list->Rows() && !row; ++r)
            if (list->TextMatrix(r, 13) == key) row = r;
        EXPECT_GT(row, 0) << "the request is listed";
        list->scrollTo(list->model()->index(row, 2));
        testsupport::clickCell(list, row, 2);
        return QStringLiteral("the request of %1 for %2 %3 x 1 (%4)")
            .arg(list->TextMatrix(row, 2).trimmed(), list->TextMatrix(row, 5).trimmed(), list->TextMatrix(row, 6).trimmed(),
                 list->TextMatrix(row, 28).toDouble() == 80 ? QStringLiteral("80.00") : QStringLiteral("500.00"));
    };
    const auto slipOf = [this](const QString& key) {
        return db.scalar("select coalesce(ChargeSlip, '') from Hemodialysis..tbhemodialysisLogbook where LogbookID = ?",
                         {key}).toString().trimmed();
    };
    const auto charged = [this](const char* item) {
        return db.scalar("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '240101B' and ItemID = ?",
                         {QLatin1String(item)}).toInt();
    };
    const int before[] = {charged("21003"), charged("21001")};
    const QString first = choose(lines[0]);
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        validating("1002", "nurse2")(answers, [this] {
            relay().cutAtNextCommit(Relay::Cut::AfterCommit);
            relay().holdOff();
        });
        answers.click(kMayOrMayNot, QStringLiteral("OK"));
        QTest::mouseClick(pending->cmdPending, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000)) << answers.answered().join(" | ").toStdString();
    }
    relay().letIn();
    const QString slip = slipOf(lines[0]);
    ASSERT_FALSE(slip.isEmpty()) << "the first request's charge is stored";
    const QString second = choose(lines[1]);
    const QString words = db::earlierSaveStoredSplitMessage(QStringLiteral("charge slip %1: %2").arg(slip, first),
                                                            second + QStringLiteral(", chosen since"),
                                                            QStringLiteral("Save and Print"));
    ASSERT_TRUE(words.endsWith(QLatin1String("Press Save and Print to store it."))) << "the button as it reads";
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        validating("1002", "nurse2")(answers, [] {});
        answers.click(words, QStringLiteral("OK"));
        QTest::mouseClick(pending->cmdPending, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000)) << answers.answered().join(" | ").toStdString();
        EXPECT_TRUE(answers.answered().contains(words)) << answers.answered().join(" | ").toStdString();
    }
    EXPECT_TRUE(slipOf(lines[1]).isEmpty()) << "the request chosen since is still to charge";
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        validating("1002", "nurse2")(answers, [] {});
        answers.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* v) { v->close(); });
        QTest::mouseClick(pending->cmdPending, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000)) << answers.answered().join(" | ").toStdString();
    }
    EXPECT_EQ(charged("21003"), before[0] + 1);
    EXPECT_EQ(charged("21001"), before[1] + 1);
    EXPECT_FALSE(slipOf(lines[1]).isEmpty());
    EXPECT_NE(slipOf(lines[1]), slip);
    dropWindow(pending);
}

// ---------------------------------------------------------------------------
// The sign-in: a wrong access code for the staff nurse 1002, counted on this
// workstation with its audit line; typed again, it counts again

TEST_F(StepsOverTheNetwork, AWrongAccessCodeIsCountedOnceInTrueWords) {
    QPointer<LUMORA_User::SignInDialog> signIn;
    StepRoad road;
    road.open = [&] {
        db.exec("delete from Password..tbWrongTries");
        db.exec("delete from Clinical_Area..tbUserLogs where Remarks = 'Failed Sign In'");
        signIn = new LUMORA_User::SignInDialog(session::db(), session::AccessCodeKey(), QStringLiteral("8"),
                                            MainWindowTest::w.get());
        signIn->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(signIn));
        testsupport::typeText(signIn->txtEmployeeCode, QStringLiteral("1002"));
    };
    road.press = [&] {
        testsupport::typeText(signIn->txtAccessCode, QStringLiteral("not her code"));
        QTest::mouseClick(signIn->cmdOK, Qt::LeftButton);
    };
    road.tellSaved = [](ModalAnswers& a) {
        a.click(QStringLiteral("Invalid employee code or access code."), QStringLiteral("OK"));
    };
    road.refusedAsDone = road.tellSaved;
    road.eachTryCounts = true;
    road.rows = [&] {
        const int counted =
            db.scalar("select coalesce(sum(Failures), 0) from Password..tbWrongTries where EmployeeID = '1002'").toInt();
        EXPECT_EQ(db.scalar("select count(*) from Clinical_Area..tbUserLogs where UserID = '1002' and "
                            "Remarks = 'Failed Sign In'")
                      .toInt(),
                  counted)
            << "each try counted with its audit line";
        return counted;
    };
    road.expectTyped = [&] {
        ASSERT_TRUE(signIn);
        EXPECT_TRUE(signIn->isVisible());
        EXPECT_EQ(signIn->txtEmployeeCode->text(), "1002");
    };
    road.expectSaved = [&] {
        ASSERT_TRUE(signIn);
        EXPECT_TRUE(signIn->isVisible()) << "a wrong code: the sign-in stays";
        EXPECT_EQ(signIn->txtAccessCode->text(), "") << "the code typed is gone";
    };
    road.drop = [&] { delete signIn.data(); };
    everyCut(road);
}

} // namespace stepsoverthenetwork
