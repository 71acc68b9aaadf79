// The treatment record: its fields, the 203 values of its save, the procedure's
// upsert, the load with the machine file and the sheet's save with the master file.
#include "dialysis/TreatmentSheetSave.h"
#include "dialysis/clsSaveTreatmentRecord.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"
#include "support/DatabasePlace.h"
#include "support/SessionDb.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include "HemoPaths.h"

namespace {

// A text for every field that a careless save or load would spoil.
QString hostile(const treatment::Field& f) {
    if (f.number == treatment::number_IdNum) return QStringLiteral("24'01Ñ");
    if (f.number == treatment::number_RequestNum) return QStringLiteral("KS'\"9");
    if (f.number == treatment::number_PhysiciansOrders || f.number == treatment::number_SignificantData)
        return QStringLiteral("O'Brien said \"Ñ\";\r\n-- drop table x;\n").repeated(280);   // over 10 kB
    return QStringLiteral("%1 'q' \"Ñ\"\nline two  ").arg(QLatin1String(f.name));
}

struct TreatmentRecordTest : ::testing::Test {
    testsupport::SessionDb db;
    clsSaveTreatmentRecord record;

    void SetUp() override {
        db.exec("insert into HemoDialysis..tbHemoMachine (Code, Description, Status) values "
                "('HD-03', 'NIPRO SURDIAL - BAY 3', 'A')");
        // The visits the sheets are saved for: a save refuses a stay that does not exist.
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum) values "
                "('240101B', '00012345'), ('240102B', '00012346')");
    }
    void fillHostile() {
        for (const treatment::Field& f : treatment::fields()) record.setValue(f.number, hostile(f));
    }
    void keys(const QString& hosp, const QString& id, const QString& req) {
        record.setHospNum(hosp);
        record.setIdNum(id);
        record.setRequestNum(req);
    }
    // A saved sheet: dialysis number 1001 in the master file, dry weight 62.5 in the record.
    void savedSheet() {
        db.exec("insert into Hemodialysis..tbhemodialysismasterfile (HospNum, IdNum, DialysisNumber, FileNumber) "
                "values ('00012345', '240101B', '1001', '77')");
        keys("00012345", "240101B", "KS1001");
        record.setDialysisNumber("1001");
        record.setDryWeight("62.5");
        treatment::saveSheet(record);
    }
    QString masterDialysisNumber() {
        return db.scalar("select DialysisNumber from Hemodialysis..tbhemodialysismasterfile where HospNum = '00012345'")
            .toString();
    }
    int rows() { return db.scalar("select count(*) from Hemodialysis..tbHemodialysisResultEntry").toInt(); }
};

TEST_F(TreatmentRecordTest, FieldsStartEmptyAndASetChangesOnlyItsField) {
    for (const treatment::Field& f : treatment::fields()) EXPECT_EQ(record.value(f.number), "") << f.name;
    record.setLungsRalesText(QStringLiteral(" 'x'\n "));
    EXPECT_EQ(record.LungsRalesText(), " 'x'\n ");
    for (const treatment::Field& f : treatment::fields())
        if (f.number != treatment::number_LungsRalesText) { EXPECT_EQ(record.value(f.number), "") << f.name; }
}

TEST_F(TreatmentRecordTest, SavedValuesLeaveOutTheMachineNameAtTheirPositions) {
    for (const treatment::Field& f : treatment::fields()) record.setValue(f.number, QLatin1String(f.name));
    const QStringList v = record.savedValues();
    ASSERT_EQ(v.size(), 203);
    const struct { int position; const char* field; } kPositions[] = {
        {1, "HospNum"}, {2, "IdNum"}, {3, "RequestNum"}, {4, "DialysisNumber"}, {5, "MachineNumber"},
        {6, "PatientType"}, {7, "ResultDate"}, {8, "UserId"}, {9, "HdStartTime"}, {31, "Time1"},
        {51, "TIMETIME1"}, {100, "TEMP10"}, {101, "Arrived"}, {155, "PreDialysisNurse"}, {156, "SCCond"},
        {173, "TreatmentUneventful"}, {187, "PDEvalAccessCare"}, {203, "PDEvalNurse"},
    };
    for (const auto& p : kPositions) EXPECT_EQ(v.at(p.position - 1), p.field) << p.position;
    EXPECT_FALSE(v.contains("MachineName"));
}

TEST_F(TreatmentRecordTest, EveryFieldReloadsIdenticalWithTheMachineFromTheMachineFile) {
    fillHostile();
    record.setMachineNumber("HD-03");
    record.SaveDialysisTreatmentRecord();
    const clsSaveTreatmentRecord saved = record;

    clsSaveTreatmentRecord loaded;
    loaded.setMachineName("left over");
    ASSERT_TRUE(loaded.UpdateDialysisTreatmentRecord(saved.IdNum(), saved.RequestNum()));
    for (const treatment::Field& f : treatment::fields()) {
        if (f.number == treatment::number_MachineName) continue;
        EXPECT_EQ(loaded.value(f.number), saved.value(f.number)) << f.name;
    }
    EXPECT_EQ(loaded.MachineName(), "NIPRO SURDIAL - BAY 3");
}

TEST_F(TreatmentRecordTest, SavingAgainReplacesTheSessionsOneRow) {
    keys("00012345", "240101B", "KS1001");
    record.setDryWeight("62.5");
    record.SaveDialysisTreatmentRecord();
    record.setDryWeight("61.0");
    record.setMachineNumber("HD-09");   // no such machine: the description loads empty
    record.SaveDialysisTreatmentRecord();
    EXPECT_EQ(rows(), 1);

    clsSaveTreatmentRecord loaded;
    ASSERT_TRUE(loaded.UpdateDialysisTreatmentRecord("240101B", "KS1001"));
    EXPECT_EQ(loaded.DryWeight(), "61.0");
    EXPECT_EQ(loaded.MachineNumber(), "HD-09");
    EXPECT_EQ(loaded.MachineName(), "");
}

TEST_F(TreatmentRecordTest, ASessionWithoutAStoredRowLeavesNoEarlierPatientsValues) {
    fillHostile();
    EXPECT_FALSE(record.UpdateDialysisTreatmentRecord("240999B", "KS9999"));
    for (const treatment::Field& f : treatment::fields()) EXPECT_EQ(record.value(f.number), "") << f.name;
}

TEST_F(TreatmentRecordTest, TheProcedureRefusesARecordWithoutItsKeys) {
    const struct { const char* hosp; const char* id; const char* req; } kCases[] = {
        {"", "240101B", "KS1"}, {"00012345", " ", "KS1"}, {"00012345", "240101B", ""},
    };
    for (const auto& c : kCases) {
        keys(c.hosp, c.id, c.req);
        EXPECT_THROW(record.SaveDialysisTreatmentRecord(), db::Error) << c.hosp << c.id << c.req;
        EXPECT_FALSE(treatment::missingKey(record).isEmpty());
    }
    EXPECT_EQ(rows(), 0);
    db::Params tooFew(202, QString("x"));
    EXPECT_THROW(db->call("Hemodialysis..spKidney_SaveHemodialysisTreatMentRecord", tooFew), db::Error);
}

// The master file and the record are one save: when the record fails, the
// master file stays as it was.
TEST_F(TreatmentRecordTest, AFailedSheetSaveLeavesMasterFileAndRecordAsBefore) {
    savedSheet();
    EXPECT_EQ(rows(), 1);

    record.setDialysisNumber("2002");
    record.setDryWeight("70.0");
    record.setRequestNum("");   // the record's save fails after the master file was written
    EXPECT_THROW(treatment::saveSheet(record), db::Error);
    EXPECT_EQ(masterDialysisNumber(), "1001");
    EXPECT_EQ(db.scalar("select DryWeight from Hemodialysis..tbHemodialysisResultEntry").toString(), "62.5");
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(db->transactionDepth(), 0);
}

// A workstation that dies in the middle of a save leaves both as they were.
TEST_F(TreatmentRecordTest, ASaveKilledMidwayLeavesMasterFileAndRecordAsBefore) {
    savedSheet();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList place = testsupport::placeArguments(db.settings(), env);
    QProcess saver;
    saver.setProcessEnvironment(env);
    saver.start(HEMO_SHEET_SAVER, place);
    ASSERT_TRUE(saver.waitForFinished(30000));
    ASSERT_EQ(saver.exitCode(), 9) << saver.readAllStandardError().toStdString();

    EXPECT_EQ(masterDialysisNumber(), "1001");
    EXPECT_EQ(db.scalar("select DryWeight from Hemodialysis..tbHemodialysisResultEntry").toString(), "62.5");
    // The next save goes through: nothing was left locked.
    record.setDialysisNumber("2002");
    treatment::saveSheet(record);
    EXPECT_EQ(masterDialysisNumber(), "2002");
}

// An update takes the file number of its own patient, not the one the component
// kept from another patient's new sheet.
TEST_F(TreatmentRecordTest, TheSheetSaveReadsTheFileNumberOfItsOwnPatient) {
    db.exec("insert into Hemodialysis..tbhemodialysismasterfile (HospNum, IdNum, DialysisNumber, FileNumber) "
            "values ('00012345', '240101B', '1001', '77'), ('00012346', '240102B', '1002', '88')");
    session::HemoSessionObject().checkdialysisfile("00012346");
    ASSERT_EQ(session::HemoSessionObject().filenumber(), "88");
    keys("00012345", "240101B", "KS1001");
    record.setDialysisNumber("1001");
    treatment::saveSheet(record);
    EXPECT_EQ(db.scalar("select FileNumber from Hemodialysis..tbhemodialysismasterfile where HospNum = '00012345'")
                  .toString(), "77");
}

} // namespace
