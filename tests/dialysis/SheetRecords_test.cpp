// What a dialysis sheet's save leaves behind, for both sheet kinds: every
// log-book entry of the session off the waiting list, a stay required before any
// number is drawn, a stored sheet's first author kept with a trace of each
// change, and the treatment sheet's header as the admission details give it.
#include "dialysis/TreatmentSheetSave.h"
#include "dialysis/clsSaveTreatmentRecord.h"
#include "dialysis/frmTreatmentSheet.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "DemoUnitFixture.h"
#include "support/WidgetDriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace {

using testsupport::find;

// One way of writing a session's sheet: the treatment sheet (a setting other
// than 0) or the hemodialysis sheet's treatment record (setting 0).
struct SheetKind {
    const char* why;
    const char* table;    // where the stored sheet is kept
    const char* author;   // the column of its first author
    const char* noted;    // a column the changes below write
    // Saves the session's sheet by the user with the note; returns the key of its stored row.
    std::function<QString(const QString& key, const QString& user, const QString& note)> save;
    const char* keyColumn;
    const char* store;    // the procedure that stores it
};

QStringList treatmentSheet(const QString& number, const QString& hosp, const QString& idNum, const QString& ref,
                           const QString& item) {
    QStringList v;
    for (int i = 0; i < 130; ++i) v << QString();
    v[0] = number;
    v[1] = hosp;
    v[2] = idNum;
    v[128] = ref;
    v[129] = item;
    return v;
}

const SheetKind kTreatmentSheet{
    "treatment sheet", "Hemodialysis..tbHemoTreatmentSheet", "UserId", "NurseNote",
    [](const QString& key, const QString& user, const QString& note) {
        QStringList v = treatmentSheet(key, "00012346", "240102B", "C8001K", "HD001");
        v[9] = user;
        v[64] = note;
        return treatment::saveTreatmentSheet(v);
    },
    "RequestNum", "Hemodialysis..spSaveHemoTreatmentSheet"};

const SheetKind kHemodialysisSheet{
    "hemodialysis sheet", "Hemodialysis..tbHemodialysisResultEntry", "UserID", "PostHDRemarks",
    [](const QString&, const QString& user, const QString& note) {
        clsSaveTreatmentRecord record;
        record.setHospNum("00012346");
        record.setIdNum("240102B");
        record.setRequestNum("C8001K");
        record.setUserId(user);
        record.setPostHDRemarks(note);
        treatment::saveSheet(record);
        return QStringLiteral("C8001K");
    },
    "RequestNum", "Hemodialysis..spKidney_SaveHemodialysisTreatMentRecord"};

struct SheetRecordsTest : dialysistest::DemoUnitTest {
    // A session charged with a dialyzer, a bloodline and heparin: one entry per item.
    void chargeSession() {
        const struct { const char* item; const char* dept; } kItems[] = {
            {"HD001", "HD"}, {"21001", "CS"}, {"21002", "CS"}, {"20001", "PH"}};
        for (const auto& i : kItems)
            db->exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, ItemID, RevenueID, "
                     "TransDate, RoomID, Description, RecordStatus, PatientType) values ('00012346', '240102B', "
                     "'C8001K', ?, ?, ?, 'OPD', 'SESSION ITEM', '', 'O')",
                     {i.item, i.dept, kNow});
    }
    QStringList waitingRefs() {
        QStringList out;
        const db::Recordset rs = db->call("Hemodialysis..spKidney_ListKidneyPatient", {"1"});
        for (int r = 0; r < rs.RecordCount(); ++r) out << rs.value(r, 2).toString();
        return out;
    }
    QVariant column(const SheetKind& k, const char* name, const QString& key) {
        return db->scalar(QStringLiteral("select %1 from %2 where %3 = ?")
                              .arg(QLatin1String(name), QLatin1String(k.table), QLatin1String(k.keyColumn)),
                          {key});
    }
    int auditLines(const QString& remarks) {
        return db->scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = ?", {remarks}).toInt();
    }
    int lastSheetNumber() {
        return db->scalar("select LastNumber from Hemodialysis..tbHemoLastTreatmentSheet").toInt();
    }
};

// One sheet documents the whole session: each of its entries leaves the waiting
// list in the save, and no item can get a second sheet.
TEST_F(SheetRecordsTest, ASheetTakesEveryEntryOfItsSessionOffTheWaitingList) {
    for (const SheetKind* kind : {&kTreatmentSheet, &kHemodialysisSheet}) {
        SCOPED_TRACE(kind->why);
        // The slip charged afresh for each kind: no entry, and no sheet, of the kind before.
        db->exec("delete from Hemodialysis..tbhemodialysisLogbook where RefNum = 'C8001K'");
        db->exec("delete from Hemodialysis..tbHemoTreatmentSheet where RefNum = 'C8001K'");
        chargeSession();
        ASSERT_EQ(waitingRefs().count("C8001K"), 1) << "one session, whatever it was charged with";
        kind->save(QString(), "1001", "");
        EXPECT_EQ(db->scalar("select count(*) from Hemodialysis..tbhemodialysisLogbook "
                             "where RefNum = 'C8001K' and RecordStatus = 'R'").toInt(), 4);
        EXPECT_EQ(waitingRefs().count("C8001K"), 0);
        EXPECT_TRUE(waitingRefs().contains("KS1005"));   // the same stay's other session waits on
        // The treatment sheet marks the item it was opened for as written.
        if (kind == &kTreatmentSheet) {
            EXPECT_EQ(db->scalar("select ExamStatus from Hemodialysis..tbhemodialysisLogbook "
                                 "where RefNum = 'C8001K' and ItemID = 'HD001'").toString(), "W");
        }
    }
}

// A save without a stay is refused before a sheet number is drawn, by the save
// and by the store itself; nothing is written and no entry is marked.
TEST_F(SheetRecordsTest, ASheetWithoutAStayIsRefusedBeforeANumberIsDrawn) {
    const struct { const char* why; const char* hosp; const char* idNum; const char* message; } kCases[] = {
        {"no hospital number", "", "240102B", "The sheet has no hospital number; it cannot be saved."},
        {"no admission number", "00012346", "", "The sheet has no admission number; it cannot be saved."},
        {"blanks only", "  ", " ", "The sheet has no hospital number; it cannot be saved."},
    };
    const int sheets = db->scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet").toInt();
    const int drawn = lastSheetNumber();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const QStringList values = treatmentSheet("", c.hosp, c.idNum, "KS1005", "HD001");
        try {
            treatment::saveTreatmentSheet(values);
            ADD_FAILURE() << "saved";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_THROW(db->call("Hemodialysis..spSaveHemoTreatmentSheet", db::Params(values.begin(), values.end())),
                     db::Error);
        clsSaveTreatmentRecord record;
        record.setHospNum(c.hosp);
        record.setIdNum(c.idNum);
        record.setRequestNum("KS1005");
        EXPECT_THROW(treatment::saveSheet(record), db::Error);
        EXPECT_EQ(lastSheetNumber(), drawn);
        EXPECT_EQ(db->scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet").toInt(), sheets);
        EXPECT_EQ(db->scalar("select count(*) from Hemodialysis..tbHemodialysisResultEntry "
                             "where RequestNum = 'KS1005'").toInt(), 0);
        EXPECT_NE(db->scalar("select RecordStatus from Hemodialysis..tbhemodialysisLogbook "
                             "where RefNum = 'KS1005'").toString(), "R");
    }

    // The window says so too, and stays open with the sheet as typed.
    ui::MsgBoxScript answers{ui::AnswerOk};
    frmTreatmentSheet sheet;
    sheet.show();
    testsupport::typeInto(sheet.txtWT_Pre, "64");
    testsupport::click(sheet.cmdSave);
    EXPECT_EQ(testsupport::prompts(answers), QStringList{"The sheet has no hospital number; it cannot be saved."});
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(lastSheetNumber(), drawn);
}

// Saving a stored sheet again keeps who wrote it first and when; the change is
// recorded with its author and time, and written to the audit trail in the same
// transaction: a save that fails keeps neither.
TEST_F(SheetRecordsTest, ASavedAgainSheetKeepsItsFirstAuthorAndLeavesATrace) {
    const QDateTime later = kNow.addSecs(3600);
    for (const SheetKind* kind : {&kTreatmentSheet, &kHemodialysisSheet}) {
        SCOPED_TRACE(kind->why);
        // The signed-in session has a connection of its own, with its own clock.
        session::db().pinClock(kNow);
        const QString key = kind->save(QString(), "1001", "first");
        const QString trace = kind == &kTreatmentSheet ? QStringLiteral("Update Treatment Sheet : ") + key
                                                       : QStringLiteral("Update Hemodialysis Sheet : 240102B C8001K");
        EXPECT_EQ(column(*kind, kind->author, key).toString(), "1001");
        EXPECT_TRUE(column(*kind, "ModifiedBy", key).isNull());
        EXPECT_EQ(auditLines(trace), 0);

        session::db().pinClock(later);
        EXPECT_EQ(kind->save(key, "1002", "second"), key);
        EXPECT_EQ(column(*kind, kind->noted, key).toString(), "second");
        EXPECT_EQ(column(*kind, kind->author, key).toString(), "1001");
        EXPECT_EQ(db::toDateTime(column(*kind, "TransDate", key)), kNow);
        EXPECT_EQ(column(*kind, "ModifiedBy", key).toString(), "1002");
        EXPECT_EQ(db::toDateTime(column(*kind, "ModifiedDate", key)), later);
        EXPECT_EQ(db->scalar("select UserID from Clinical_Area..tbUserLogs where Remarks = ?", {trace}).toString(),
                  "1002");

        // A save that fails after the store has run takes the change and its audit line back together.
        db::ProcedureRegistry& procedures = session::db().procedures();
        const db::Procedure store = *procedures.find(kind->store);
        procedures.add(kind->store, [store](db::Connection& c, const db::Args& a) -> db::Recordset {
            store(c, a);
            throw db::Error("the connection was lost");
        });
        EXPECT_THROW(kind->save(key, "1003", "third"), db::Error);
        procedures.add(kind->store, store);
        EXPECT_EQ(column(*kind, kind->noted, key).toString(), "second");
        EXPECT_EQ(column(*kind, "ModifiedBy", key).toString(), "1002");
        EXPECT_EQ(auditLines(trace), 1);
    }
}

// The header of a new treatment sheet: the civil status by its name and the age
// in completed years on the server's date, from the birth date; without one,
// the visit's age and then the master's.
TEST_F(SheetRecordsTest, TheSheetsHeaderShowsTheCivilStatusNameAndTheAgeOnTheServersDate) {
    const struct {
        const char* why; const char* idNum; const char* hosp; QDate born; const char* visitAge; const char* age;
    } kCases[] = {
        {"a visit with an empty age, the day before the birthday", "240102B", "00012346", {1959, 5, 9}, "", "64"},
        {"a visit, on the birthday", "240102B", "00012346", {1959, 5, 8}, "", "65"},
        {"a visit whose stored age is out of date", "240102B", "00012346", {1959, 5, 8}, "63", "65"},
        {"an admission whose stored age is out of date", "245001", "00012349", {1959, 5, 8}, "", "65"},
        {"no birth date: the visit's age", "240102B", "00012346", {}, "70", "70"},
        {"no birth date, no visit age: the master's", "240102B", "00012346", {}, " ", "63"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        db->exec("update Patient_Data..tbMaster set BirthDate = ?, Age = '63', CivilStatus = '3' where HospNum = ?",
                 {c.born.isValid() ? QVariant(c.born) : QVariant(QMetaType(QMetaType::QDate)), c.hosp});
        db->exec("update Patient_Data..tbOutPatient set Age = ? where IdNum = ?", {c.visitAge, c.idNum});
        const db::Recordset header = db->call("Hemodialysis..spGetHemoAdmDetails", {c.idNum});
        ASSERT_EQ(header.RecordCount(), 1);
        EXPECT_EQ(header.text("Age"), c.age);
        EXPECT_EQ(header.text("CivilStatus"), "WIDOW/ER");
        EXPECT_EQ(header.text("HospNum"), c.hosp);

        frmTreatmentSheet sheet;
        sheet.openNew(header, "KS1005", "HD001");
        EXPECT_EQ(sheet.txtAge->text(), c.age);
        EXPECT_EQ(sheet.txtCV->text(), "WIDOW/ER");
    }
    // A code the list does not name shows as it is stored.
    db->exec("update Patient_Data..tbMaster set CivilStatus = '9' where HospNum = '00012346'");
    EXPECT_EQ(db->call("Hemodialysis..spGetHemoAdmDetails", {"240102B"}).text("CivilStatus"), "9");
}

} // namespace
