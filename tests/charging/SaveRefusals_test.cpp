/*
 * Calls the save functions for charges, requests, examinations, returns and assessments with
 * records that must be refused. For each one it compares the message with the expected text and
 * then looks for traces: a counter that moved, a row that was written or a transaction left open.
 * One table holds the cases, and a single snapshot taken before the first of them is the measure
 * for the rest, so the cases share one database and run in order. The helpers above the test build
 * records that are sound except for the part a case spoils.
 */
#include <gtest/gtest.h>

#include <functional>

#include "assessment/AssessmentSave.h"
#include "charging/ChargePosting.h"
#include "platform/db/Connection.h"
#include "requests/RequestSave.h"
#include "requests/ReturnSend.h"
#include "session/RequestNumber.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "workspace/orders/ExamRequestSave.h"
#include "ChargeTestData.h"

// Every save refuses a record without a stay, of a stay that does not exist, without
// a line or with a blank line by itself, before it draws a number: whoever calls
// it, no counter moves and no row is written.
namespace {

// Holds just enough data for the records to pass apart from their one defect. If something else
// were missing, a save could stop for that reason and the case would no longer test its own
// refusal.
struct SaveRefusalsTest : ::testing::Test {
    testsupport::SessionDb db;

    SaveRefusalsTest() {
        db.exec("insert into Hemodialysis..tbHemo_settings (isForBIR, HemoStatRate) values (0, 30)");
        db.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, StockCardRevenueID) "
                "values ('HD', 'HEMODIALYSIS', 'Y', '', '')");
        // The stay the saves name; "2402B" is a visit of another patient.
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum) values ('2401B', '00000001'), ('2402B', '00000002')");
        // The session state is shared by the saves and read behind their parameters, so it has to
        // be filled before the first case runs.
        session::State& s = session::state();
        s.ChargeSlipSuffixCopy = "K";
        s.SignedInEmployeeCode = "N1";
        // With this off, a request counter that stands still would prove nothing.
        s.AllowPrintRequestForm = true;   // the request saves would draw a number
        s.RequestRevenueID = "KS";
        s.UnitStationID = "HD";
    }

    // Every counter a save draws from and every table one writes, as one text.
    QString snapshot() {
        // The first four entries read counter values, because drawing a number changes a row in
        // place and would not show in a row count. The others count rows, because a save adds
        // them. A save that starts to use another counter or table needs an entry here, or its
        // traces go unseen.
        const char* const kRead[] = {
            "select ChargeSlip || '/' || Labnum from Hemodialysis..tbKidneyChargeSlip",
            "select AssessmentNum from Billing..tbAssessmentNum",
            "select RequestNum from HemoDialysis..tbNurseHemoSlip",
            "select CreditMemo from Inventory..tbInvSlipCounter",
            "select count(*) from Hemodialysis..tbKidneyCharges",
            "select count(*) from Hemodialysis..tbhemodialysisLogbook",
            "select count(*) from Hemodialysis..tbKidneyChargePrint",
            "select count(*) from Hemodialysis..tbKidneyChargeSlipNumber",
            "select count(*) from Billing..tbCashAssessment",
            "select count(*) from Station..tbNurseCommunicationFile",
            "select count(*) from Inventory..tbPharmaCommunication",
            "select count(*) from Clinical_Area..tbUserLogs",
        };
        QStringList values;
        // Joined into one text, the whole state can be compared at once, and a failure prints both
        // texts so that the position of the differing value leads to its query.
        for (const char* sql : kRead) values << db.scalar(sql).toString();
        return values.join(' ');
    }
};

// Keeps everything else from the usual visit, so a refusal can only be due to the two numbers
// replaced here. Either may be blank, or the pair may not belong together.
charging::ChargeContext withStay(const char* hospNum, const char* idNum) {
    charging::ChargeContext c = chargetest::visit();
    c.hospNum = hospNum;
    c.idNum = idNum;
    return c;
}

workspace::ExamSaveContext examContext(const char* hospNum, const char* idNum) {
    workspace::ExamSaveContext c;
    c.hospNum = hospNum, c.idNum = idNum, c.patientName = "DELOS REYES, MARIO";
    c.user = "N1", c.station = "HD", c.printRequestForm = true;
    // The real number source is plugged in, not a stub. A draw made too early would therefore move
    // a counter and show up in the snapshot.
    c.drawNumber = session::DrawRequestNumber;
    return c;
}

// The list is taken by value and moved into the record, so the case's own list is left as it was.
requests::ReturnSend returnSend(const char* hospNum, const char* idNum, QList<requests::ReturnLine> lines) {
    requests::ReturnSend r;
    r.hospNum = hospNum, r.idNum = idNum, r.user = "N1", r.station = "HD", r.lines = std::move(lines);
    return r;
}

// The stay is filled in and valid, so the cases about lines get past that check. The cases about
// the stay change idNum on the result.
assessment::Assessment assessmentOf(QList<assessment::AssessmentLine> lines) {
    assessment::Assessment a;
    a.patientName = "DELOS REYES, MARIO", a.idNum = "2401B", a.hospNum = "00000001", a.doctorID = "0";
    a.lines = std::move(lines);
    return a;
}

} // namespace

TEST_F(SaveRefusalsTest, NoStayOrNoLineDrawsNoNumberAndWritesNothing) {
    // One sound line for each kind of save. Cases about the stay use these, so that the lines give
    // no reason for a refusal.
    const QList<charging::ChargeLine> oneCharge{chargetest::line("HD", "HD001", "1", "3500", "3500")};
    const QList<requests::Line> oneRequest{{"21001", "DIALYZER", "", "1", "1350", "", "0"}};
    const QList<workspace::ExamOrderLine> oneExam{{"LB", "LB010", "CBC", "350", "HEM", "N", "", "", "BLD"}};
    const QList<requests::ReturnLine> oneReturn{{"C41K", "21001", "2", "1", "1350"}};
    // The saves are stored as functions and run one by one in the loop below, not while the table
    // is built. They capture the lists above by reference, which works because those lists live
    // until the test ends. Among the stays, 2409B exists nowhere, while 2402B exists but belongs
    // to patient 00000002, so the lookup has to match both numbers. A hospital number of one blank
    // counts as empty.
    const struct {
        const char* why;
        std::function<void()> save;
        const char* message;
    } kCases[] = {
        {"charge, no stay", [&] { charging::post(withStay("", ""), oneCharge, "N1"); },
         "Patient Name is Empty. Search for a patient to proceed."},
        {"charge, a visit without its hospital number", [&] { charging::post(withStay(" ", "2401B"), oneCharge, "N1"); },
         "Patient Name is Empty. Search for a patient to proceed."},
        {"charge, a hospital number without its visit", [&] { charging::post(withStay("00000001", ""), oneCharge, "N1"); },
         "Patient Name is Empty. Search for a patient to proceed."},
        {"supply request, no stay",
         [&] { requests::saveRequest(requests::Kind::Supply, {"", ""}, oneRequest, "N1"); },
         "The request was not saved: no patient's stay is chosen."},
        {"supply request, no line",
         [&] { requests::saveRequest(requests::Kind::Supply, {"00000001", "2401B"}, {}, "N1"); },
         "The request was not saved: it has no line."},
        {"examination request, no stay",
         [&] { workspace::saveExamRequests(session::db(), examContext("", ""), oneExam); },
         "The examination request was not saved: no patient's stay is chosen."},
        {"examination request, no line",
         [&] { workspace::saveExamRequests(session::db(), examContext("00000001", "2401B"), {}); },
         "The examination request was not saved: it has no line."},
        {"return, no stay", [&] { requests::SendReturns(session::db(), returnSend("", "", oneReturn)); },
         "The return was not saved: no patient's stay is chosen."},
        {"return, no line", [&] { requests::SendReturns(session::db(), returnSend("00000001", "2401B", {})); },
         "The return was not saved: it has no line."},
        {"assessment, no line", [&] { assessment::saveAssessment(assessmentOf({}), "N1"); },
         "The assessment was not saved: it has no line."},
        {"assessment, only lines without a department",
         [&] { assessment::saveAssessment(assessmentOf({{"", "HD001", "HEMODIALYSIS", "1", "3500", ""}}), "N1"); },
         "The assessment was not saved: it has no line."},
        {"charge, a visit that does not exist", [&] { charging::post(withStay("00000001", "2409B"), oneCharge, "N1"); },
         "The charge was not saved: patient 00000001 has no admission or visit 2409B."},
        {"charge, another patient's visit", [&] { charging::post(withStay("00000001", "2402B"), oneCharge, "N1"); },
         "The charge was not saved: patient 00000001 has no admission or visit 2402B."},
        {"supply request, a visit that does not exist",
         [&] { requests::saveRequest(requests::Kind::Supply, {"00000001", "2409B"}, oneRequest, "N1"); },
         "The request was not saved: patient 00000001 has no admission or visit 2409B."},
        {"medicine request, a blank line after a good one",
         [&] {
             // The sound line comes first, so a save that checked lines while writing them would
             // already have stored it. The message counts lines from 1, and an item code of one
             // blank counts as missing.
             requests::saveRequest(requests::Kind::Pharmacy, {"00000001", "2401B"},
                                   {oneRequest[0], {" ", "", "", "1", "0", "", "0"}}, "N1");
         },
         "The request was not saved: line 2 has no item code."},
        {"examination request, another patient's visit",
         [&] { workspace::saveExamRequests(session::db(), examContext("00000001", "2402B"), oneExam); },
         "The examination request was not saved: patient 00000001 has no admission or visit 2402B."},
        {"examination request, a line without its exam",
         [&] {
             // Department given, exam code empty: the message must name the exam code. The next
             // case turns this round, so the two show that the fields are checked separately.
             workspace::saveExamRequests(session::db(), examContext("00000001", "2401B"),
                                         {{"LB", "", "", "350", "HEM", "N", "", "", "BLD"}});
         },
         "The examination request was not saved: line 1 has no exam code."},
        {"examination request, a line without its department",
         [&] {
             // An examination line without a department is refused by its number. An assessment
             // treats such a line differently: it does not count as a line at all, which is why
             // the case above with nothing else in it ends in "it has no line".
             workspace::saveExamRequests(session::db(), examContext("00000001", "2401B"),
                                         {oneExam[0], {"", "LB010", "CBC", "350", "HEM", "N", "", "", "BLD"}});
         },
         "The examination request was not saved: line 2 has no department."},
        {"return, a visit that does not exist",
         [&] { requests::SendReturns(session::db(), returnSend("00000001", "2409B", oneReturn)); },
         "The return was not saved: patient 00000001 has no admission or visit 2409B."},
        {"return, a line without its item",
         [&] { requests::SendReturns(session::db(), returnSend("00000001", "2401B", {{"C41K", " ", "2", "1", "1350"}})); },
         "The return was not saved: line 1 has no item code."},
        {"assessment, no stay", [&] {
             // The hospital number stays in place and only the visit is cleared, which is enough
             // to count as having no stay.
             assessment::Assessment a = assessmentOf({{"LB", "LB010", "CBC", "1", "350", ""}});
             a.idNum.clear();
             assessment::saveAssessment(a, "N1");
         },
         "The assessment was not saved: no patient's stay is chosen."},
        {"assessment, a visit that does not exist", [&] {
             assessment::Assessment a = assessmentOf({{"LB", "LB010", "CBC", "1", "350", ""}});
             // The number is filled in but unknown, so the message names the patient and the visit
             // instead of saying that none is chosen.
             a.idNum = "2409B";
             assessment::saveAssessment(a, "N1");
         },
         "The assessment was not saved: patient 00000001 has no admission or visit 2409B."},
        {"assessment, a line without its code",
         [&] {
             // Both lines have a department, so both count. The blank code in the second must stop
             // the first from being saved too.
             assessment::saveAssessment(
                 assessmentOf({{"LB", "LB010", "CBC", "1", "350", ""}, {"LB", " ", "CBC", "1", "350", ""}}), "N1");
         },
         "The assessment was not saved: line 2 has no code."},
    };
    // Taken once, ahead of the loop. Every case has to leave the database exactly as it was, so
    // the text stays valid for the next one.
    const QString before = snapshot();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // Starts empty for each case. A save that goes through without an error leaves it so, and
        // the comparison with the expected message then fails.
        QString refusal;
        // A refusal may arrive as either of two types, and both are reduced to their text so that
        // one comparison serves all saves. An exception of any other type leaves the loop and
        // fails the test.
        try {
            c.save();
        } catch (const charging::Refused& r) {
            refusal = r.refusal.text;
        } catch (const db::Error& e) {
            refusal = e.message();
        }
        // The whole message is compared, including patient, visit and line number, so rewording
        // one in the code means changing it here too.
        EXPECT_EQ(refusal, c.message);
        // Checked after the failure, when a number drawn before the refusal would show. A charge
        // counter going from one value to the next is enough to make the texts differ.
        EXPECT_EQ(snapshot(), before);
        // A refusal must not leave a transaction open, or the next save on this shared connection
        // would run inside it and its outcome would depend on the case before.
        EXPECT_EQ(session::db().transactionDepth(), 0);
    }
}
