// The dialysis sheets' and the machine file's saves on a shared server a network
// away, each through its window (see SaveRoads.h).
#include <QAbstractButton>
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
#include "support/GridCells.h"
#include "support/WidgetDriver.h"

// (Named: the test files of a folder are compiled together.)
namespace dialysisovernetwork {

using saveroads::SaveRoad;
using saveroads::SavesOverTheNetwork;
using testsupport::ModalAnswers;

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
        road.close = [this] { w->close(); };   // its close box
        road.closeAlso = {{"by Escape", [this] { QTest::keyClick(w.get(), Qt::Key_Escape); }}};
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
        road.close = [this] { w->close(); };   // its close box
        road.closeAlso = {{"by Escape", [this] { QTest::keyClick(w.get(), Qt::Key_Escape); }}};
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

// A stored sheet changed on another workstation since the nurse opened it: her
// save asks whether to replace it, and the replacing try is a save of its own,
// under its own key. Its commit's answer lost and the server away, she is told
// that it may or may not be stored; her next Save finds it stored by its key and
// writes nothing more (no second question, one change in the sheet's audit).
TEST_F(TreatmentSheetOverTheNetwork, TheReplacingTryIsKnownByItsOwnKey) {
    road.open();
    ASSERT_FALSE(HasFatalFailure());
    save(road, road.tellSaved);
    const QString number = w->txtTransNum->text();
    ASSERT_FALSE(number.isEmpty());
    w.reset();

    w = std::make_unique<frmTreatmentSheet>();
    w->showStored(db->call("Hemodialysis..spretrieveresults", {number}));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    db.exec("update Hemodialysis..tbHemoTreatmentSheet set NurseNote = 'Changed on the other workstation.', "
            "ModifiedBy = '1002' where RequestNum = ?", {number});
    testsupport::typeInto(w->txtWT_Pre, QStringLiteral("65"));
    const auto updates = [&] {
        return db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = ?",
                         {QStringLiteral("Update Treatment Sheet : ") + number}).toInt();
    };
    const auto weight = [&] {
        return db.scalar("select WT_Pre from Hemodialysis..tbHemoTreatmentSheet where RequestNum = ?", {number})
            .toString().trimmed();
    };
    save(road, [&](ModalAnswers& a) {
        a.drive(QStringLiteral("after you opened it. Replace it with your entries?"), [this](QWidget* box) {
            relay().cutAtNextCommit(testsupport::Relay::Cut::AfterCommit);
            relay().holdOff();
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text() == QLatin1String("&Yes")) testsupport::click(b);
        });
        a.click(db::outcomeUnknownMessage(), QStringLiteral("OK"));
    });
    relay().letIn();
    EXPECT_EQ(relay().cuts(), 1) << "the replacing try's commit was cut";
    EXPECT_EQ(weight(), "65") << "the server committed it";
    EXPECT_EQ(updates(), 1);
    EXPECT_TRUE(w->isVisible()) << "the entries stay";
    EXPECT_EQ(w->txtWT_Pre->text(), "65");

    const QStringList again = save(road, [](ModalAnswers& a) {
        a.click(db::earlierSaveStoredMessage(), QStringLiteral("OK"));
    });
    EXPECT_FALSE(again.join(' ').contains("after you opened it")) << again.join(" | ").toStdString();
    EXPECT_EQ(updates(), 1) << "stored once";
    EXPECT_EQ(weight(), "65");
    road.expectSaved();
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
        road.change = [this] { testsupport::typeInto(w->txtDescription, QStringLiteral("NIPRO SURDIAL Y")); };
        road.changedRows = [this] {
            return db.scalar("select count(*) from Hemodialysis..tbHemoMachine where Description = 'NIPRO SURDIAL Y'")
                .toInt();
        };
        road.expectChanged = [this] { EXPECT_EQ(w->txtDescription->text(), "NIPRO SURDIAL Y"); };
        road.expectSaved = [this] { EXPECT_EQ(w->txtDescription->text(), "") << "the boxes are emptied after the save"; };
        road.close = [this] { w->close(); };   // its close box (Escape keeps it open)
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

// A machine of the file edited: picked from the list, Edit, its description typed
// over, Save. Each open edits a machine of its own, so that a stored edit counts
// once. Cut at its commit each way, and refused with nothing written on a database
// upgraded by another workstation.
TEST_F(MachineFileOverTheNetwork, AnEditIsToldAsTheServerDidAndRefusedOnANewerDatabase) {
    int machines = 0;
    SaveRoad edit = road;
    edit.entry = QStringLiteral("the dialysis machine");
    edit.open = [this, &machines] {
        const QString code = QString::number(9100 + ++machines);
        db.exec("insert into Hemodialysis..tbHemoMachine (Code, Description, Status) values (?, ?, '1')",
                {code, QStringLiteral("MACHINE ") + code});
        w = std::make_unique<frmBuildMachine>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        testsupport::typeText(w->txtSearch, QStringLiteral("MACHINE ") + code);
        testsupport::pressKey(w->txtSearch, Qt::Key_Return);
        ASSERT_EQ(w->MSHFlexGrid1->TextMatrix(1, 1), code);
        testsupport::clickCell(w->MSHFlexGrid1, 1, 2);
        ASSERT_EQ(w->txtCode->text(), code);
        QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
        testsupport::typeInto(w->txtDescription, QStringLiteral("EDITED ") + code);
    };
    edit.tellSaved = [](ModalAnswers& a) { a.click(QStringLiteral("Data successfully Update..."), QStringLiteral("OK")); };
    edit.rows = [this] {
        return db.scalar("select count(*) from Hemodialysis..tbHemoMachine where Description like 'EDITED %'").toInt();
    };
    edit.expectTyped = [this, &machines] {
        EXPECT_EQ(w->txtDescription->text(), QStringLiteral("EDITED %1").arg(9100 + machines));
    };
    cutAtTheCommit(edit);
    refusedOnAnUpgradedDatabase(edit);
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoMachine where Description like 'MACHINE %'").toInt(), 1)
        << "the machine of the refused edit keeps its description";
}

} // namespace dialysisovernetwork
