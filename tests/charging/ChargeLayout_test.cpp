#include "charging/ChargeEntryGrid.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "platform/ui/FlexGrid.h"

namespace {

charging::ChargeLine fullLine() {
    return {"CS", "21001", "SYRINGE 10CC", "", "2", "75", "150", "N", "21", "PK01", "300"};
}

TEST(ChargeLayout, LinesGoWhereTheLayoutPutsTheirValues) {
    charging::ChargeColumns moved;
    moved.dept = 4, moved.dosage = 1, moved.packagePrice = 3, moved.description = 11;
    ui::FlexGrid g;
    g.setCols(12);
    g.setRows(2);
    EXPECT_EQ(charging::appendLines(g, {fullLine()}, moved), 1);
    EXPECT_EQ(g.TextMatrix(1, 4), "CS");
    EXPECT_EQ(g.TextMatrix(1, 3), "300");
    EXPECT_EQ(g.TextMatrix(1, 11), "SYRINGE 10CC");
    const charging::ChargeLine back = charging::lineAt(g, 1, moved);
    EXPECT_EQ(back.dept, "CS");
    EXPECT_EQ(back.packagePrice, "300");
    EXPECT_EQ(back.description, "SYRINGE 10CC");
    EXPECT_EQ(back.packageCode, "PK01");
    EXPECT_EQ(g.Rows(), 3);   // the empty entry row follows
}

TEST(ChargeLayout, TheReceivableLayoutDiffersInLabelsAndDescriptionLength) {
    const struct {
        const char* name;
        charging::ChargeLayout layout;
        const char* firstLabel;
        const char* secondLabel;
        int descriptionLength;
    } kCases[] = {
        {"post charge", charging::chargeLayout(), "1", "2", 36},
        {"receivable", charging::receivableLayout(), " 1", " 2", 35},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ui::FlexGrid g;
        QLabel prompt;
        QLineEdit total;
        charging::ChargeEntryGrid entry(&g, &prompt, &total, {}, c.layout);
        entry.setUp();
        EXPECT_EQ(g.Cols(), 12);
        EXPECT_EQ(g.TextMatrix(1, 0), c.firstLabel);
        entry.AddRow1(1);
        EXPECT_EQ(g.TextMatrix(2, 0), c.secondLabel);
        entry.PutTextBox(3, 1);
        EXPECT_EQ(entry.editor()->maxLength(), c.descriptionLength);
        EXPECT_EQ(g.ColWidth(10), 0);
    }
}

} // namespace
