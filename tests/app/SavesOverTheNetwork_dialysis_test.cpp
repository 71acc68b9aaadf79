// The dialysis sheets' and the machine file's saves on a shared server a network
// away, each through its window (see SaveRoads.h).
#include <QAbstractButton>
#include <QCheckBox>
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

// What the words of a change name (a session's sheet, a machine's code, a sheet's
// number) is known once the stored try is: the change completes its words as it
// is made, before the scenario reads them.
void says(SaveRoad& road, size_t change, const QString& stored, const QString& left) {
    road.changes.at(change).stored = stored;
    road.changes.at(change).left = left;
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
        road.close = [this] { w->close(); };   // its close box
        road.closeAlso = {{"by Escape", [this] { QTest::keyClick(w.get(), Qt::Key_Escape); }}};
        road.drop = [this] {
            ui::forgetTypedWork(w.get());
            w.reset();
        };
        road.entry = QStringLiteral("the hemodialysis sheet");
        // A change to a reading of the stored sheet changes that sheet: one row, as typed.
        const auto sheetSays = [this](size_t change, bool left) {
            says(road, change, QStringLiteral("the sheet of session %1").arg(ref),
                 left ? QStringLiteral("what you changed on it since, which Save writes to that same sheet") : QString());
        };
        const auto storedAs = [this](const char* preWeight, const char* dryWeight) {
            EXPECT_EQ(road.rows(), 1) << "one sheet for the session";
            const db::Recordset rs = db->query(
                "select WtPreHD, DryWeight from Hemodialysis..tbHemodialysisResultEntry where RequestNum = ?", {ref});
            EXPECT_EQ(rs.text("WtPreHD").trimmed(), QLatin1String(preWeight));
            EXPECT_EQ(rs.text("DryWeight").trimmed(), QLatin1String(dryWeight));
            road.expectSaved();
        };
        const auto typedLeft = [this](const char* box, const char* value) {
            EXPECT_TRUE(w->isVisible()) << "the change stays on screen";
            EXPECT_EQ(testsupport::find<QLineEdit>(w.get(), box)->text(), QLatin1String(value));
        };
        road.changes = {
            {"a reading changed",
             [this, sheetSays] {
                 testsupport::typeInto(testsupport::find<QLineEdit>(w.get(), "txtHemodialysis(3)"), QStringLiteral("58.0"));
                 sheetSays(0, true);
             },
             {}, {}, [typedLeft] { typedLeft("txtHemodialysis(3)", "58.0"); }, [storedAs] { storedAs("58.0", ""); }},
            {"a reading added",
             [this, sheetSays] {
                 testsupport::typeInto(testsupport::find<QLineEdit>(w.get(), "txtHemodialysis(2)"), QStringLiteral("56.0"));
                 sheetSays(1, true);
             },
             {}, {}, [typedLeft] { typedLeft("txtHemodialysis(2)", "56.0"); }, [storedAs] { storedAs("57.5", "56.0"); }},
            // The grid's own setting is no part of the sheet: nothing is left, the sheet goes on as saved.
            {"only the grid's Auto Return changed",
             [this, sheetSays] {
                 testsupport::click(w->AutoReturn);
                 ASSERT_FALSE(w->AutoReturn->isChecked());
                 sheetSays(2, false);
             },
             {}, {}, [this] { road.expectSaved(); }, [storedAs] { storedAs("57.5", ""); }},
        };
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
    QString number;   // the stored sheet's, once a change after a stored try names it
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
        // A change to the stored sheet changes that sheet, under its number: one sheet, as typed.
        const auto sheetSays = [this](size_t change) {
            number = db.scalar("select RequestNum from Hemodialysis..tbHemoTreatmentSheet where RefNum = ?", {ref})
                         .toString();
            const QString sheet = QStringLiteral("treatment sheet %1").arg(number);
            says(road, change, sheet, QStringLiteral("what you changed on it since, which Save writes to %1").arg(sheet));
        };
        const auto left = [this](QLineEdit* box, const char* value) {
            EXPECT_TRUE(w->isVisible()) << "the change stays on screen";
            EXPECT_EQ(w->txtTransNum->text(), number) << "the stored sheet's number is shown";
            EXPECT_EQ(box->text(), QLatin1String(value));
        };
        const auto storedAs = [this](const char* pre, const char* post) {
            EXPECT_EQ(road.rows(), 1) << "one sheet for the session";
            const db::Recordset rs =
                db->query("select WT_Pre, WT_Post from Hemodialysis..tbHemoTreatmentSheet where RequestNum = ?", {number});
            EXPECT_EQ(rs.text("WT_Pre").trimmed(), QLatin1String(pre));
            EXPECT_EQ(rs.text("WT_Post").trimmed(), QLatin1String(post));
            road.expectSaved();
            EXPECT_EQ(w->txtTransNum->text(), number);
        };
        road.changes = {
            {"a weight changed",
             [this, sheetSays] {
                 testsupport::typeInto(w->txtWT_Pre, QStringLiteral("65"));
                 sheetSays(0);
             },
             {}, {}, [this, left] { left(w->txtWT_Pre, "65"); }, [storedAs] { storedAs("65", ""); }},
            {"a weight added",
             [this, sheetSays] {
                 testsupport::typeInto(w->txtWT_Post, QStringLiteral("62"));
                 sheetSays(1);
             },
             {}, {}, [this, left] { left(w->txtWT_Post, "62"); }, [storedAs] { storedAs("64", "62"); }},
        };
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
// writes nothing more (no second question, one change in the sheet's audit). Her
// entries changed since, that Save says so and the one after changes the sheet
// once more, as the stored sheet she replaced: no question either.
TEST_F(TreatmentSheetOverTheNetwork, TheReplacingTryIsKnownByItsOwnKey) {
    for (const bool changedSince : {false, true}) {
        SCOPED_TRACE(changedSince ? "the weight changed since" : "nothing changed since");
        road.open();
        ASSERT_FALSE(HasFatalFailure());
        save(road, road.tellSaved);
        number = w->txtTransNum->text();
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
        const int cuts = relay().cuts();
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
        EXPECT_EQ(relay().cuts(), cuts + 1) << "the replacing try's commit was cut";
        EXPECT_EQ(weight(), "65") << "the server committed it";
        EXPECT_EQ(updates(), 1);
        EXPECT_TRUE(w->isVisible()) << "the entries stay";
        EXPECT_EQ(w->txtWT_Pre->text(), "65");

        if (changedSince) {
            testsupport::typeInto(w->txtWT_Pre, QStringLiteral("66"));
            const QString sheet = QStringLiteral("treatment sheet ") + number;
            const QString words = db::earlierSaveStoredSplitMessage(
                sheet, QStringLiteral("what you changed on it since, which Save writes to ") + sheet);
            save(road, [&words](ModalAnswers& a) { a.click(words, QStringLiteral("OK")); });
            EXPECT_EQ(updates(), 1) << "the replacing try, once";
            EXPECT_TRUE(w->isVisible()) << "the change stays";
        }
        const QStringList again = save(road, [changedSince](ModalAnswers& a) {
            if (!changedSince) a.click(db::earlierSaveStoredMessage(), QStringLiteral("OK"));
        });
        EXPECT_FALSE(again.join(' ').contains("after you opened it")) << again.join(" | ").toStdString();
        EXPECT_EQ(updates(), changedSince ? 2 : 1) << "each change stored once";
        EXPECT_EQ(weight(), changedSince ? "66" : "65");
        EXPECT_EQ(road.rows(), 1) << "one sheet for the session";
        road.expectSaved();
        road.drop();
    }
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
        // A machine of the code box is edited: its save says so (after a stored add whose boxes changed since).
        road.tellSaved = [this](ModalAnswers& a) {
            const bool adding = w->txtCode->text() == QLatin1String("New");
            a.click(adding ? QStringLiteral("Data successfully save...") : QStringLiteral("Data successfully Update..."),
                    QStringLiteral("OK"));
        };
        road.rows = [this] {
            return db.scalar("select count(*) from Hemodialysis..tbHemoMachine where Description = 'NIPRO SURDIAL X'")
                .toInt();
        };
        road.expectTyped = [this] { EXPECT_EQ(w->txtDescription->text(), "NIPRO SURDIAL X"); };
        road.expectSaved = [this] { EXPECT_EQ(w->txtDescription->text(), "") << "the boxes are emptied after the save"; };
        road.close = [this] { w->close(); };   // its close box (Escape keeps it open)
        road.drop = [this] {
            ui::forgetTypedWork(w.get());
            w.reset();
        };
        road.entry = QStringLiteral("the dialysis machine");
        // The stored add's machine, the last drawn: the change makes it the machine being edited.
        const auto addedSays = [this](size_t change, const QString& left) {
            machinesThen = machineCount();
            code = db.scalar("select Code from Hemodialysis..tbHemoMachine where Description = 'NIPRO SURDIAL X' "
                             "order by length(Code) desc, Code desc limit 1")
                       .toString();
            says(road, change, QStringLiteral("machine %1 (NIPRO SURDIAL X)").arg(code),
                 left.isEmpty() ? QString() : QStringLiteral("%1, which Save writes to machine %2").arg(left, code));
        };
        const auto editing = [this](const char* description) {
            EXPECT_EQ(w->txtCode->text(), code) << "the stored machine is the one on screen";
            EXPECT_EQ(w->txtDescription->text(), QLatin1String(description));
        };
        road.changes = {
            {"its description changed",
             [this, addedSays] {
                 testsupport::typeInto(w->txtDescription, QStringLiteral("NIPRO SURDIAL Y"));
                 addedSays(0, QStringLiteral("its description changed to NIPRO SURDIAL Y"));
             },
             {}, {}, [editing] { editing("NIPRO SURDIAL Y"); },
             [this] { expectMachine(QStringLiteral("NIPRO SURDIAL Y"), "1"); }},
            {"its status changed",
             [this, addedSays] {
                 testsupport::click(w->chkActive);
                 addedSays(1, QStringLiteral("its status changed to INACTIVE"));
             },
             {}, {}, [editing] { editing("NIPRO SURDIAL X"); },
             [this] { expectMachine(QStringLiteral("NIPRO SURDIAL X"), "0"); }},
            // What the save stores is the same: nothing is left, the window goes on as after its save.
            {"a blank typed after the description",
             [this, addedSays] {
                 testsupport::typeInto(w->txtDescription, QStringLiteral("NIPRO SURDIAL X "));
                 addedSays(2, {});
             },
             {}, {}, [this] { road.expectSaved(); }, [this] { expectMachine(QStringLiteral("NIPRO SURDIAL X"), "1"); }},
        };
    }
    void TearDown() override {
        w.reset();
        SavesOverTheNetwork::TearDown();
    }

    int machineCount() { return db.scalar("select count(*) from Hemodialysis..tbHemoMachine").toInt(); }
    // The machine of `code` as typed, and no machine added since the stored try.
    void expectMachine(const QString& description, const char* status) {
        EXPECT_EQ(machineCount(), machinesThen) << "no second machine";
        const db::Recordset rs =
            db->query("select Description, Status from Hemodialysis..tbHemoMachine where Code = ?", {code});
        EXPECT_EQ(rs.text("Description"), description);
        EXPECT_EQ(rs.text("Status"), QLatin1String(status));
    }
    QString code;            // the stored try's machine, once a change names it
    int machinesThen = 0;    // the machines once the stored try was
};

TEST_F(MachineFileOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// A machine of the file edited: picked from the list, Edit, its description typed
// over, Save. Each open edits a machine of its own, so that a stored edit counts
// once. Cut at its commit each way, changed after a stored edit, and refused with
// nothing written on a database upgraded by another workstation.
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
    // Its description typed over again after a stored edit: that machine changes again, no machine is added.
    const auto editedSays = [this, &edit, &machines] {
        machinesThen = machineCount();
        code = QString::number(9100 + machines);
        says(edit, 0, QStringLiteral("machine %1 (EDITED %1)").arg(code),
             QStringLiteral("its description changed to EDITED AGAIN %1, which Save writes to machine %1").arg(code));
    };
    edit.changes = {
        {"its description changed again",
         [this, editedSays, &machines] {
             testsupport::typeInto(w->txtDescription, QStringLiteral("EDITED AGAIN %1").arg(9100 + machines));
             editedSays();
         },
         {}, {},
         [this] {
             EXPECT_EQ(w->txtCode->text(), code);
             EXPECT_EQ(w->txtDescription->text(), QStringLiteral("EDITED AGAIN ") + code);
         },
         [this] { expectMachine(QStringLiteral("EDITED AGAIN ") + code, "1"); }},
    };
    cutAtTheCommit(edit);
    changedSinceEach(edit);
    refusedOnAnUpgradedDatabase(edit);
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoMachine where Description like 'MACHINE %'").toInt(), 1)
        << "the machine of the refused edit keeps its description";
}

} // namespace dialysisovernetwork
