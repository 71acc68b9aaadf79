#include "charging/frmReprint.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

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
    auto rowOf = [g](const char* item) {
        for (int r = 1; r < g->Rows(); ++r)
            if (g->TextMatrix(r, 1) == "C77K" && g->TextMatrix(r, 3) == QLatin1String(item)) return r;
        return -1;
    };
    const int first = rowOf("HD001");
    ASSERT_GT(first, 0);
    EXPECT_EQ(g->TextMatrix(first, 2), "05/06/2024 02:05PM");
    EXPECT_EQ(g->TextMatrix(first, 5), "1");
    EXPECT_EQ(g->TextMatrix(first, 6), "3500.00");
    const int second = rowOf("MD1");
    ASSERT_GT(second, 0);
    EXPECT_EQ(g->TextMatrix(second, 5), "");   // a quantity and amount of 0 show empty
    EXPECT_EQ(g->TextMatrix(second, 6), "");
    EXPECT_TRUE(w.cmdPrint->isEnabled());
}
