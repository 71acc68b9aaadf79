/*
 * Drives the reprint window against a seeded test database by calling its handlers directly. The
 * tests insert charge lines, choose the outpatient type and a visit number, and let txtIDnum_Enter
 * load the patient's name and the grid they then read. The second test goes on from a selected row
 * through cmdPrint_Click to two direct prints, and compares the text of both PDFs with the charges
 * of that slip. The order matters: the visit is loaded before a row can be chosen, and
 * cmdPrint_Click keeps the slip that PrintChargeSlipWithFormulas prints.
 */
#include "charging/frmReprint.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ReportOutput.h"
#include "platform/reporting/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

TEST(ReprintTest, AVisitsChargesAreListedWithTheirSlips) {
    testsupport::SessionDb db;
    db.seedDemo();
    db.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
            "Status, UserID, Description, RefNum) values ('00012345', '240101B', 'HD001', 3500, 1, ?, 'HD', 'X', '1001', "
            "'HEMODIALYSIS SESSION', 'C77K'), ('00012345', '240101B', 'MD1', 0, 0, ?, 'MD', 'X', '1001', null, 'C77K')",
            {QDateTime(QDate(2024, 5, 6), QTime(14, 5)), QDateTime(QDate(2024, 5, 6), QTime(14, 6))});
    frmReprint w;
    w.cmbPatientCode->setCurrentText("Outpatient");
    w.txtIDnum->setText("240101B");
    w.txtIDnum_Enter();
    EXPECT_EQ(w.txtLastName->text(), "DELOS REYES");
    ui::FlexGrid* g = w.grdTable;
    // Row 0 is passed over and a missing line gives -1, so ASSERT_GT(..., 0) ends the test before
    // a bad row number reaches TextMatrix.
    auto rowOf = [g](const char* item) {
        for (int r = 1; r < g->Rows(); ++r)
            if (g->TextMatrix(r, 1) == "C77K" && g->TextMatrix(r, 3) == QLatin1String(item)) return r;
        return -1;
    };
    const int first = rowOf("HD001");
    ASSERT_GT(first, 0);
    EXPECT_EQ(g->TextMatrix(first, 2), "05/06/2024 02:05PM");
    EXPECT_EQ(g->TextMatrix(first, 5), "1");
    // The grid shows two decimals without a thousands separator, unlike the printed slip, which
    // has 3,500.00.
    EXPECT_EQ(g->TextMatrix(first, 6), "3500.00");
    const int second = rowOf("MD1");
    ASSERT_GT(second, 0);
    EXPECT_EQ(g->TextMatrix(second, 5), "");   // a quantity and amount of 0 show empty
    EXPECT_EQ(g->TextMatrix(second, 6), "");
    EXPECT_TRUE(w.cmdPrint->isEnabled());
}

// The formula slip, printed straight to the printer from the kept slip: its
// heading, the patient, and the slip's own lines with their total, each code
// the revenue code and the item code run together. Printing twice prints the lines
// once: the copied lines do not outlive the print.
TEST(ReprintTest, TheFormulaSlipPrintsTheChosenSlipsLines) {
    testsupport::SessionDb db;
    db.seedDemo();
    session::state().DepartmentName = "Hemodialysis";
    // C77K has two lines, 3500 + 6480 = 9980. C78K belongs to the same visit, so a print that
    // chose its lines by visit would show LB10 and a total of 10,330.00.
    db.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
            "Status, UserID, Description, RefNum) values "
            "('00012345', '240101B', 'HD001', 3500, 1, ?, 'HD', 'X', '1001', 'HEMODIALYSIS SESSION', 'C77K'), "
            "('00012345', '240101B', 'PK01', 6480, 1, ?, 'HDPKG01', 'X', '1001', 'HEMODIALYSIS PACKAGE', 'C77K'), "
            "('00012345', '240101B', 'LB10', 350, 1, ?, 'LB', 'X', '1001', 'COMPLETE BLOOD COUNT', 'C78K')",
            {QDateTime(QDate(2024, 5, 6), QTime(14, 5)), QDateTime(QDate(2024, 5, 6), QTime(14, 6)),
             QDateTime(QDate(2024, 5, 6), QTime(15, 0))});
    frmReprint w;
    w.cmbPatientCode->setCurrentText("Outpatient");
    w.txtIDnum->setText("240101B");
    w.txtIDnum_Enter();
    ui::FlexGrid* g = w.grdTable;
    int row = -1;
    for (int r = 1; r < g->Rows() && row < 0; ++r)
        if (g->TextMatrix(r, 1) == "C77K") row = r;
    ASSERT_GT(row, 0);
    g->setRow(row);
    // Set up before the click, because a modal viewer holds cmdPrint_Click until something closes
    // it.
    testsupport::whenModal([](QWidget* viewer) { viewer->close(); });
    w.cmdPrint_Click();   // keeps the slip, its date and encoder; shows the reprint

    QTemporaryDir dir;
    const QString first = dir.filePath("first.pdf"), second = dir.filePath("second.pdf");
    reporting::PrintDialogScript printer{first, second};
    w.PrintChargeSlipWithFormulas();
    w.PrintChargeSlipWithFormulas();
    ASSERT_EQ(printer.direct(), 2) << "printed without a dialog";
    EXPECT_FALSE(session::state().CurrentReport) << "released after printing";
    // Had the first print's lines stayed behind, the second file would total 19,960.00 instead of
    // 9,980.00.
    for (const QString& file : {first, second}) {
        SCOPED_TRACE(file.toStdString());
        // Runs of spaces and line breaks become one space, so the expected lines match whatever
        // the column spacing.
        const QString text = reporttest::pdfPages(file).join('\n').simplified();
        for (const char* expected : {"HEMODIALYSIS CC NO. C77K", "DELOS REYES, MARIO", "Date: 05/06/2024", "240101B",
                                     "HDHD001 HEMODIALYSIS SESSION 1 3,500.00",
                                     "HDPKG01PK01 HEMODIALYSIS PACKAGE 1 6,480.00", "TOTAL 9,980.00"})
            EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains("LB10")) << "another slip's line";
    }
    EXPECT_EQ(db.scalar("select count(*) from Reports..tbChargeSlip").toInt(), 0);
}
