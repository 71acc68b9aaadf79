// The components behind the clinical summary and the diagnosis-code search, on
// a database of their own: which stays and results they give, and the search.
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/components/Dextrel_ICDCodeSearch.h"
#include "platform/components/Ferrowin_clsConfinement.h"
#include "platform/components/Ferrowin_clsConfinementResults.h"
#include "platform/ui/FlexGrid.h"
#include "support/TestDb.h"
#include "support/WidgetDriver.h"

using namespace testsupport;

namespace {

// Stays come from two tables, tbPatient and tbOutPatient, which GetConfinementPeriod gives as one
// list. Patient 00000001 has four stays that count (5001, 5002, 240115B, 240601B) and two with
// status R that do not (5003, 240120B). The counting stays have either an empty or a null status,
// so both forms must be accepted.
struct NurseComponentsTest : ::testing::Test {
    TestDb db;

    NurseComponentsTest() {
        db.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate, DcrDate, RoomID, RecordStatus) values "
                "('5001', '00000001', '2023-11-20 21:35:00', '2023-11-27 11:00:00', '302-D', ''), "
                "('5002', '00000001', '2024-05-03 14:20:00', null, '301-A', null), "
                "('5003', '00000001', '2024-02-01 08:00:00', null, '301-A', 'R'), "
                "('5004', '00000002', '2024-01-01 08:00:00', null, '301-A', '')");
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, DcrDate, OPDStatus) values "
                "('240115B', '00000001', '2024-01-15 09:10:00', '2024-01-15 11:45:00', ''), "
                "('240601B', '00000001', '2024-06-01 09:00:00', null, null), "
                "('240120B', '00000001', '2024-01-20 09:00:00', null, 'R')");
    }

    // Gives one text per row, in row order, from the current record to the end; an empty recordset
    // gives an empty list.
    static QStringList column(db::Recordset rs, const char* field) {
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.text(QLatin1String(field));
        return out;
    }
};

} // namespace

TEST_F(NurseComponentsTest, StaysOfThePatientUpToTheDayNewestFirstWithoutRevokedOnes) {
    Ferrowin::clsConfinement stays;
    // The limit is 08:00 on 3 May, yet 5002, admitted at 14:20 that day, is expected: the
    // comparison goes by day. 240601B falls out as later, and the blanks around the patient's
    // number are ignored.
    const db::Recordset upToMay = stays.GetConfinementPeriod(db.conn(), " 00000001 ", QDateTime(QDate(2024, 5, 3), QTime(8, 0)));
    EXPECT_EQ(column(upToMay, "Admision No."), (QStringList{"5002", "240115B", "5001"}))
        << "the stay of that day counts whatever its hour; later and revoked stays and other patients do not";
    // Outpatient rows are stored without a room here and show OPD instead.
    EXPECT_EQ(column(upToMay, "Room"), (QStringList{"301-A", "OPD", "302-D"}));
    EXPECT_EQ(column(upToMay, "Admision Date/Time").last(), "11/20/2023 09:35:00 PM");
    // A stay with no discharge date gives an empty text, as 5002 does.
    EXPECT_EQ(column(upToMay, "Discharged Date/Time"), (QStringList{"", "01/15/2024 11:45:00 AM", "11/27/2023 11:00:00 AM"}));

    // A null date sets no limit, so 240601B joins the three stays above and makes 4; those with
    // status R stay out.
    const db::Recordset all = stays.GetConfinementPeriod(db.conn(), "00000001", QDateTime());
    EXPECT_EQ(all.RecordCount(), 4) << "without a date every stay";
    EXPECT_EQ(stays.GetConfinementPeriod(db.conn(), "00000009", QDateTime()).RecordCount(), 0);
}

TEST_F(NurseComponentsTest, MedicinesOfTheStayInOrderWithReturns) {
    // Only 20001 gets a master row, so 20009 has no name to show.
    db.exec("insert into Inventory..tbInvMaster (ItemID, DrugName) values ('20001', 'HEPARIN 5,000 IU/ML')");
    // The rows are not entered in time order, so the expected order has to come from the query.
    // The CS row and the row of stay 5002 must both be left out.
    db.exec("insert into Inventory..tbInvStockCard (IdNum, ItemID, TransDate, Quantity, Dosage, InventoryType) values "
            "('5001', '20009', '2023-11-22 09:30:00', 2.5, null, 'PH'), "
            "('5001', '20001', '2023-11-21 08:00:00', 2, '5,000 IU', 'PH'), "
            "('5001', '20001', '2023-11-23 08:00:00', -1, '', 'PH'), "
            "('5001', '21001', '2023-11-21 08:00:00', 1, '', 'CS'), "
            "('5002', '20001', '2024-05-04 08:00:00', 1, '', 'PH')");
    Ferrowin::clsConfinementResults results;
    // The last argument chooses the kind of result, 1 being medicines. The blank after the stay's
    // number is ignored.
    const db::Recordset meds = results.GetConfinementResults(db.conn(), "5001 ", "1");
    EXPECT_EQ(column(meds, "Drug Name"), (QStringList{"HEPARIN 5,000 IU/ML", "20009", "HEPARIN 5,000 IU/ML"}))
        << "medicines only, by the time given; an item not in the master shows its code";
    // A return stays a row of its own with a negative quantity and is not set off against the 2
    // given. Whole quantities show no decimals.
    EXPECT_EQ(column(meds, "Quantity"), (QStringList{"2", "2.5", "-1"}));
    EXPECT_EQ(column(meds, "Dosage"), (QStringList{"5,000 IU", "", ""}));
    // The hour has no leading zero here, unlike the 09:35:00 PM that GetConfinementPeriod gives.
    EXPECT_EQ(column(meds, "TransDate").first(), "11/21/2023 8:00:00 AM");

}

TEST_F(NurseComponentsTest, RadiologyResultsOfTheStayBySectionInPlainWords) {
    // X2 is entered before X1 but taken three days later, so entry order and date order differ.
    const struct { const char* section; const char* trans; const char* idnum; const char* exam; const char* taken; const char* text; } kRows[] = {
        {"XR", "X2", "5001", "CHEST PA", "2023-11-24 08:00:00", "{\\rtf1\\ansi Clear lungs.\\par {\\b IMPRESSION:} Normal.\\par}"},
        {"XR", "X1", "5001", "CHEST AP", "2023-11-21 07:30:00", "Right lower lobe pneumonia."},
        {"UL", "U1", "5001", "KUB ULTRASOUND", "2023-11-22 10:00:00", ""},
        {"CT", "C1", "5002", "CT HEAD", "2024-05-04 10:00:00", "No bleed."},
    };
    for (const auto& r : kRows)
        db.exec("insert into Radiology..tbRadioResult (RevenueID, TransNum, HospNum, IdNum, ExamName, TransDate, "
                "Interpretation) values (?, ?, '00000001', ?, ?, ?, ?)",
                {r.section, r.trans, r.idnum, r.exam, r.taken, r.text});
    Ferrowin::clsConfinementResults results;
    // Kinds 2, 3 and 4 select the sections XR, UL and CT.
    const db::Recordset xray = results.GetConfinementResults(db.conn(), "5001", "2");
    EXPECT_EQ(column(xray, "Examination"), (QStringList{"CHEST AP", "CHEST PA"})) << "in the order taken";
    EXPECT_EQ(column(xray, "Exam. Date"), (QStringList{"11/21/2023", "11/24/2023"}));
    // RTF is turned into plain text: the inner paragraph mark becomes a line break, the bold group
    // keeps only its words and the closing mark adds no empty line. Text that is not RTF comes
    // through unchanged.
    EXPECT_EQ(column(xray, "INTERPRETATION"), (QStringList{"Right lower lobe pneumonia.", "Clear lungs.\nIMPRESSION: Normal."}));
    // One empty text, not an empty list: an examination without an interpretation still has its
    // row.
    EXPECT_EQ(column(results.GetConfinementResults(db.conn(), "5001", "3"), "INTERPRETATION"), QStringList{""});
    EXPECT_EQ(results.GetConfinementResults(db.conn(), "5001", "4").RecordCount(), 0) << "another stay's CT";
    EXPECT_EQ(column(results.GetConfinementResults(db.conn(), "5002", "4"), "Examination"), QStringList{"CT HEAD"});
    // An unknown kind throws, whereas a known kind without results gives an empty recordset.
    EXPECT_THROW(results.GetConfinementResults(db.conn(), "5001", "5"), db::Error);
}

TEST_F(NurseComponentsTest, DiagnosisSearchFindsCodesByBeginningOrWordsAndTypedWildcardsAreText) {
    db.exec("insert into Build_File..tbCoICDCode (ICDCode, Description) values "
            "('N18.5', 'Chronic kidney disease, stage 5'), ('N19', 'Unspecified kidney failure'), "
            "('E87.5', 'Hyperkalaemia'), ('Z99.2', 'Dependence on renal dialysis (100%_cover)')");
    Dextrel::ICDCodeSearch search([this] { return &db.conn(); });
    // n1 matches the beginning of two codes, KIDNEY a word in two descriptions whatever its case,
    // and an empty text lists all four by code. As wildcards, % would match every row and _1 would
    // match N18.5 and N19; as plain text, % and 0%_ occur only in 100%_cover and _1 nowhere.
    const struct { const char* typed; QStringList codes; } kCases[] = {
        {"n1", {"N18.5", "N19"}},
        {"KIDNEY", {"N18.5", "N19"}},
        {"", {"E87.5", "N18.5", "N19", "Z99.2"}},
        {"%", {"Z99.2"}},
        {"0%_", {"Z99.2"}},
        {"_1", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(column(search.Search(QLatin1String(c.typed)), "Code"), c.codes);
    }
    // A connection function that returns null has to end in an error, not in an empty result that
    // looks like no match.
    Dextrel::ICDCodeSearch nobody([] { return nullptr; });
    EXPECT_THROW(nobody.Search("n"), db::Error);
}

TEST_F(NurseComponentsTest, DiagnosisSearchHoldsTheCodePickedAndNothingWhenCancelled) {
    db.exec("insert into Build_File..tbCoICDCode (ICDCode, Description) values "
            "('N18.5', 'Chronic kidney disease, stage 5'), ('N19', 'Unspecified kidney failure'), ('I10', 'Hypertension')");
    Dextrel::ICDCodeSearch search([this] { return &db.conn(); });
    // The steps are handed over before ValidateICDCode is called, because that call returns only
    // once its dialog has been closed.
    whenModal([](QWidget* dialog) {
        typeInto(find<QLineEdit>(dialog, "txtSearch"), "kidney");
        auto* grid = find<ui::FlexGrid>(dialog, "grdCodes");
        EXPECT_EQ(grid->Rows(), 3) << "the list follows the typed text";
        // Row 0 is the heading, so the 3 rows are the heading, N18.5 and N19, and row 2 is N19.
        // Hypertension has been filtered out by the typed word.
        grid->setRow(2);
        click(find<QPushButton>(dialog, "cmdSelect"));
    });
    ASSERT_TRUE(search.ValidateICDCode());
    EXPECT_EQ(search.ICDCode, "N19");
    EXPECT_EQ(search.Description, "Unspecified kidney failure");

    // The same object is used again while it still holds N19, so the empty code below can only
    // come from this cancelled call.
    whenModal([](QWidget* dialog) { click(find<QPushButton>(dialog, "cmdCancel")); });
    EXPECT_FALSE(search.ValidateICDCode());
    EXPECT_EQ(search.ICDCode, "") << "a cancelled search holds no earlier code";
}
