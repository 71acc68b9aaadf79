// The dialysis sheets' and the machine file's saves on a shared server a network
// away, each through its window (see SaveRoads.h).
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "SaveRoads.h"
#include "dialysis/frmBuildMachine.h"
#include "dialysis/frmHemoSheet.h"
#include "dialysis/frmTreatmentSheet.h"
#include "platform/ui/FlexGrid.h"
#include "session/Tirranel_clshemomain.h"
#include "support/WidgetDriver.h"

// (Named: the test files of a folder are compiled together.)
namespace dialysisovernetwork {

using saveroads::SaveRoad;
using saveroads::SavesOverTheNetwork;
using testsupport::ModalAnswers;

// Closed as the nurse closes it: the window's own question over typed work answered Yes.
void closeOverTypedWork(QWidget* w) {
    ModalAnswers answers;
    answers.click(QStringLiteral("will be lost"), QStringLiteral("Yes"));
    w->close();
    EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 10000));
}

// ---------------------------------------------------------------------------
// The hemodialysis sheet of a session of the visit 240102B, each open a session of its own

struct HemoSheetOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmHemoSheet> w;
    int sessions = 0;
    QString ref;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        road.open = [this] {
            ref = QStringLiteral("KS19%1").arg(++sessions, 2, 10, QLatin1Char('0'));
            db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, TransDate, RoomID, "
                    "DoctorID, RecordStatus) values ('00012346', '240102B', ?, ?, 'OPD', 'D0102', '')",
                    {ref, QDateTime(QDate(2026, 12, 12), QTime(8, 0))});
            Tirranel::clshemomain& hemo = session::HemoSessionObject();
            hemo.setDialysis(true);
            hemo.setStrGlobalPatientType(QStringLiteral("O"));
            hemo.setStrGlobalHospnum(QStringLiteral("00012346"));
            hemo.setStrGlobalIdnum(QStringLiteral("240102B"));
            hemo.setStrRequestNumber(ref);
            w = std::make_unique<frmHemoSheet>();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            testsupport::typeInto(testsupport::find<QLineEdit>(w.get(), "txtHemodialysis(3)"), QStringLiteral("57.5"));
            testsupport::typeInto(testsupport::find<QLineEdit>(w.get(), "txtHemodialysis(4)"), QStringLiteral("55.3"));
        };
        road.press = [this] { QTest::mouseClick(testsupport::find<QPushButton>(w.get(), "cmdDialysis(1)"), Qt::LeftButton); };
        road.tellSaved = [](ModalAnswers& a) { a.click(QStringLiteral("Successfully Saved..."), QStringLiteral("OK")); };
        road.rows = [this] {
            return db.scalar("select count(*) from Hemodialysis..tbHemodialysisResultEntry where RequestNum = ?", {ref})
                .toInt();
        };
        road.expectTyped = [this] {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(testsupport::find<QLineEdit>(w.get(), "txtHemodialysis(3)")->text(), "57.5");
        };
        road.expectSaved = [this] { EXPECT_FALSE(w->isVisible()) << "the sheet closes after its save"; };
        road.close = [this] { closeOverTypedWork(w.get()); };
        road.drop = [this] {
            ui::forgetTypedWork(w.get());
            w.reset();
        };
        road.entry = QStringLiteral("the hemodialysis sheet");
    }
    void TearDown() override {
        w.reset();
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(HemoSheetOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// ---------------------------------------------------------------------------
// A new treatment sheet of the visit 240102B, each open for a session of its own

struct TreatmentSheetOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmTreatmentSheet> w;
    int sessions = 0;
    QString ref;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        road.open = [this] {
            ref = QStringLiteral("KS18%1").arg(++sessions, 2, 10, QLatin1Char('0'));
            db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, ItemID, TransDate, RoomID, "
                    "DoctorID, RecordStatus) values ('00012346', '240102B', ?, 'HD001', ?, 'OPD', 'D0102', '')",
                    {ref, QDateTime(QDate(2026, 12, 12), QTime(8, 0))});
            session::HemoSessionObject().setStrGlobalPatientType(QStringLiteral("O"));
            w = std::make_unique<frmTreatmentSheet>();
            w->openNew(db->call("Hemodialysis..spGetHemoAdmDetails", {"240102B"}), ref, QStringLiteral("HD001"));
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            testsupport::typeInto(w->txtWT_Pre, QStringLiteral("64"));
        };
        road.press = [this] { QTest::mouseClick(w->cmdSave, Qt::LeftButton); };
        road.tellSaved = [](ModalAnswers&) {};
        road.rows = [this] {
            return db.scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet where RefNum = ?", {ref}).toInt();
        };
        road.expectTyped = [this] {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->txtWT_Pre->text(), "64");
        };
        road.expectSaved = [this] {
            EXPECT_FALSE(w->isVisible()) << "the sheet closes after its save";
            EXPECT_FALSE(w->txtTransNum->text().isEmpty()) << "the sheet's number is shown";
        };
        road.close = [this] { closeOverTypedWork(w.get()); };
        road.drop = [this] {
            ui::forgetTypedWork(w.get());
            w.reset();
        };
        road.entry = QStringLiteral("the treatment sheet");
    }
    void TearDown() override {
        w.reset();
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(TreatmentSheetOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// ---------------------------------------------------------------------------
// A machine added to the dialysis machine file

struct MachineFileOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmBuildMachine> w;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        road.open = [this] {
            w = std::make_unique<frmBuildMachine>();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
            testsupport::typeInto(w->txtDescription, QStringLiteral("NIPRO SURDIAL X"));
        };
        road.press = [this] { QTest::mouseClick(w->cmdSave, Qt::LeftButton); };
        road.tellSaved = [](ModalAnswers& a) { a.click(QStringLiteral("Data successfully save..."), QStringLiteral("OK")); };
        road.rows = [this] {
            return db.scalar("select count(*) from Hemodialysis..tbHemoMachine where Description = 'NIPRO SURDIAL X'")
                .toInt();
        };
        road.expectTyped = [this] { EXPECT_EQ(w->txtDescription->text(), "NIPRO SURDIAL X"); };
        road.expectSaved = [this] { EXPECT_EQ(w->txtDescription->text(), "") << "the boxes are emptied after the save"; };
        road.close = [this] { closeOverTypedWork(w.get()); };
        road.drop = [this] {
            ui::forgetTypedWork(w.get());
            w.reset();
        };
        road.entry = QStringLiteral("the dialysis machine");
    }
    void TearDown() override {
        w.reset();
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(MachineFileOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

} // namespace dialysisovernetwork
