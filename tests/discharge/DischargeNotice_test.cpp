// The discharge notices on the demo unit: the list with its icons and its
// outputs, the Clear Patient window open or read-only, and the clearing.
#include "discharge/frmClearPatient.h"
#include "discharge/frmDischargeNotice.h"

#include <QPlainTextEdit>

#include "DischargeFixture.h"
#include "platform/text/Format.h"
#include "platform/ui/ListView.h"

using namespace testsupport;

namespace {

// Adds a count of the open notices and a way to find a list row by its stay, so the tests do not
// depend on the order of the rows.
struct DischargeNoticeTest : DischargeTest {
    int openNotices() {
        return int(session::db().call("Hemodialysis..spkidney_LoadDischargeNoticeCount").integer(QStringLiteral("recCount")));
    }
    // Column 2 holds the stay's id. When no row has it, an empty item comes back, which tests as
    // false; callers that read further should check it first, as the loop below does.
    static ui::ListItem rowOf(const frmDischargeNotice& w, const QString& idNum) {
        for (int i = 0; i < w.lvwRequest->itemCount(); ++i)
            if (w.lvwRequest->item(i).SubItems(2) == idNum)
                return w.lvwRequest->item(i);
        return {};
    }
};

} // namespace

TEST_F(DischargeNoticeTest, ListMarksEachNoticeAndEveryOpeningResetsItsOutputs) {
    // A notice without a date, added before the window loads its list. It must be listed as open
    // with an empty time and not with a made-up one; it is one of the four rows counted below.
    db.exec("insert into Hemodialysis..tbKidneyDischargeNotice (IdNum, NoticeDate) values ('240101B', NULL)");
    {
        frmDischargeNotice w;
        ASSERT_EQ(w.lvwRequest->itemCount(), 4);
        const struct { const char* idNum; const char* icon; QString noticeTime; } kRows[] = {
            {"245001", "open", text::GeneralDate(QDate(2024, 5, 8), QTime(10, 30))},
            {"240102B", "clear", text::GeneralDate(QDate(2024, 5, 6), QTime(12, 10))},
            {"240101B", "open", ""},
        };
        for (const auto& r : kRows) {
            SCOPED_TRACE(r.idNum);
            const ui::ListItem row = rowOf(w, QLatin1String(r.idNum));
            ASSERT_TRUE(row);
            // QIcon has no comparison of its own. Copies of one icon share a cacheKey, so equal
            // keys mean the row took its icon from the window's own set.
            EXPECT_EQ(row.icon().cacheKey(), w.imlStatus.value(QLatin1String(r.icon)).cacheKey());
            EXPECT_EQ(row.SubItems(4), r.noticeTime);
        }
        EXPECT_EQ(rowOf(w, "245001").Text(), "RAMOS ,PEDRO GARCIA");
        EXPECT_EQ(rowOf(w, "245001").SubItems(1), "301-A");
        EXPECT_EQ(rowOf(w, "240102B").SubItems(1), "OPD");
        EXPECT_EQ(rowOf(w, "240102B").SubItems(3), "1002");
        w.lvwRequest->setSelectedItem(rowOf(w, "240102B"));
        w.cmdSelect_Click();
        EXPECT_TRUE(w.Valid());
        EXPECT_EQ(w.IdNum(), "240102B");
    }
    // Built after another window ended with a chosen stay: it must start with nothing chosen, and
    // closing it must not count as a choice.
    frmDischargeNotice again;
    EXPECT_FALSE(again.Valid());
    EXPECT_EQ(again.IdNum(), "");
    again.cmdClose_Click();
    EXPECT_FALSE(again.Valid());

    db.exec("delete from Hemodialysis..tbKidneyDischargeNotice");
    frmDischargeNotice empty;
    empty.show();
    empty.cmdSelect_Click();
    EXPECT_TRUE(empty.isVisible()) << "nothing to select: the list stays";
    EXPECT_FALSE(empty.Valid());
}

TEST_F(DischargeNoticeTest, ClearedNoticeIsShownReadOnlyAndUnknownOneCannotBeSaved) {
    // A notice that has its clear date opens for reading only: remarks locked, Save off, and the
    // button captioned Close in place of Ignore.
    frmClearPatient cleared(QStringLiteral("240102B"));
    EXPECT_EQ(cleared.txtSname->text(), "BAUTISTA");
    EXPECT_EQ(cleared.txtAdmNo->text(), "240102B");
    EXPECT_EQ(cleared.txtRoomNo->text(), "OPD");
    EXPECT_EQ(cleared.txtClearedBy->text(), "1001");
    EXPECT_EQ(cleared.txtClearDate->text(), text::GeneralDate(QDate(2024, 5, 6), QTime(13, 30)));
    EXPECT_EQ(cleared.txtClearRemarks->toPlainText(), "CLEARED BY BILLING; NO BALANCE.");
    EXPECT_TRUE(cleared.txtClearRemarks->isReadOnly());
    EXPECT_FALSE(cleared.cmdSave->isEnabled());
    EXPECT_EQ(cleared.cmdIgnore->text(), "&Close");

    // Save is off here for another reason, as there is no notice at all. The caption stays Ignore,
    // so it tells the two cases apart.
    frmClearPatient unknown(QStringLiteral("999999"));
    EXPECT_EQ(unknown.txtAdmNo->text(), "");
    EXPECT_FALSE(unknown.cmdSave->isEnabled()) << "no notice, nothing to clear";
    EXPECT_EQ(unknown.cmdIgnore->text(), "&Ignore");
}

TEST_F(DischargeNoticeTest, ValidatedUserClearsAnOpenNoticeAndTheCountDrops) {
    // The count is compared with its own start, so the test holds however many open notices the
    // demo data has.
    const int before = openNotices();
    frmClearPatient w(QStringLiteral("245001"));
    w.show();
    EXPECT_EQ(w.txtClearDate->text(), "For clearing");
    EXPECT_TRUE(w.txtClearedBy->text().startsWith("(1001) ")) << w.txtClearedBy->text().toStdString();
    EXPECT_EQ(w.txtDischargeNurse->text(), "1001");
    EXPECT_EQ(w.txtRemarks->toPlainText(), "FOR HOME MEDICATIONS AND FOLLOW-UP AT THE RENAL CLINIC.");
    EXPECT_TRUE(w.cmdSave->isEnabled());
    w.txtClearRemarks->setPlainText(QStringLiteral("BILL'S PAID IN FULL"));

    // One script covers both tries. The refused validation may leave a prompt of its own, which is
    // why only the last one is compared below.
    ui::MsgBoxScript boxes;
    validateAs("1001", "wrong", true);
    w.cmdSave_Click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(openNotices(), before) << "a refused validation clears nothing";

    // The same window is used again, so the remarks entered before the refusal must still be there
    // to be saved.
    validateAs("1001", "nurse1");
    w.cmdSave_Click();
    EXPECT_EQ(prompts(boxes).last(), "Patient has been cleared for discharge.");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(openNotices(), before - 1);
    const db::Recordset rs = db.conn().query(
        "select ClearDate, UserId, ClearRemarks from Hemodialysis..tbKidneyDischargeNotice where IdNum = '245001'");
    // The clearing is stamped with the demo unit's fixed clock, 10 May 2024 at 09:00, which is
    // what allows an exact comparison.
    EXPECT_EQ(rs.dateTime("ClearDate"), QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    EXPECT_EQ(rs.text("UserId"), "1001");
    EXPECT_EQ(rs.text("ClearRemarks"), "BILL'S PAID IN FULL") << "stored as typed";

    // A notice cleared meanwhile on another workstation is not cleared twice.
    EXPECT_THROW(session::db().call("Hemodialysis..spKidney_ClearPatientForDischarge", {"245001", "1002", "AGAIN"}), db::Error);
}
