// The dialysis sheets' and the machine file's saves on a shared server a network
// away, each through its window (see SaveRoads.h).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

#include "SaveRoads.h"
#include "dialysis/frmBuildMachine.h"
#include "dialysis/frmHemoSheet.h"
#include "dialysis/frmTreatmentSheet.h"
#include "platform/text/Dates.h"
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

// A value as the words show it.
QString shown(const QString& value) { return value.trimmed().isEmpty() ? QStringLiteral("(blank)") : value.trimmed(); }
// A field's change as the words name it: "the Wt. Pre HD 57.5, which you changed to 58.0".
QString changed(const QString& field, const QString& was, const QString& now) {
    return QStringLiteral("%1 %2, which you changed to %3").arg(field, shown(was), shown(now));
}

// The words a Save is refused with when the record its stored try wrote was changed
// or removed on another workstation since, and what they say Save again does.
QString refusedSince(const QString& what, bool removed) {
    return QStringLiteral("%1, which your earlier save stored, was changed or removed on another workstation since: "
                          "nothing was saved, and no second one was added. Look at it as it is now; %2.")
        .arg(what, removed ? QStringLiteral("to store what you typed as a new one, press Save again")
                           : QStringLiteral("to write what you typed over it, press Save again"));
}

// The sheets' and the machine file's roads, and what each of them is tried with
// beyond every road's scenarios.
struct DialysisSavesOverTheNetwork : SavesOverTheNetwork {
    // A change after a lost answer, saved as told with that answer lost too, and
    // changed again: each step's words name what changed since the try found stored
    // last, and every save writes the one record the first try made, read back as
    // typed. `steps` fill their own words as they are made.
    void changedTwice(const SaveRoad& road, std::vector<SaveRoad::Change>& steps) {
        saveInDoubt(road, Relay::Cut::AfterCommit);
        if (HasFailure()) return;
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps[i].what);
            steps[i].make();
            const QString words = db::earlierSaveStoredSplitMessage(steps[i].stored, steps[i].left);
            const QStringList shownThen = save(road, [&words](ModalAnswers& a) { a.click(words, QStringLiteral("OK")); });
            EXPECT_TRUE(shownThen.contains(words)) << shownThen.join(" | ").toStdString();
            steps[i].expectLeft();
            if (i + 1 < steps.size()) {
                // Saved as told: its answer lost too.
                const QStringList lost = save(road, told(db::outcomeUnknownMessage(), road), [this] {
                    relay().cutAtNextCommit(Relay::Cut::AfterCommit);
                    relay().holdOff();
                });
                EXPECT_TRUE(lost.contains(db::outcomeUnknownMessage())) << lost.join(" | ").toStdString();
                relay().letIn();
            }
        }
        save(road, road.tellSaved);
        steps.back().expectStored();
        road.drop();
    }

    // The record a stored try wrote, changed or removed on another workstation after
    // the nurse's change was left to change it: her Save is refused in words and
    // writes nothing; what she typed stays, and Save again (`again` answers what it
    // asks) writes it: over the other's change, or as a new one where it was removed.
    struct Meanwhile {
        const char* why;
        std::function<void()> act;   // the other workstation's change or removal
        bool removed;
    };
    void changedElsewhere(SaveRoad& road, const std::vector<Meanwhile>& cases, const std::function<QString()>& what,
                          const std::function<int()>& records, const std::function<void(ModalAnswers&, bool)>& again,
                          const std::function<void(bool)>& expectAgain) {
        const SaveRoad::Change& c = road.changes.at(0);
        for (const Meanwhile& k : cases) {
            SCOPED_TRACE(k.why);
            saveInDoubt(road, Relay::Cut::AfterCommit);
            if (HasFailure()) return;
            c.make();
            const QString words = db::earlierSaveStoredSplitMessage(c.stored, c.left);
            QStringList said = save(road, [&words](ModalAnswers& a) { a.click(words, QStringLiteral("OK")); });
            ASSERT_TRUE(said.contains(words)) << said.join(" | ").toStdString();
            const QString refusal = refusedSince(what(), k.removed);
            k.act();
            const int meanwhile = records();
            said = save(road, [&refusal](ModalAnswers& a) { a.click(refusal, QStringLiteral("OK")); });
            EXPECT_TRUE(said.contains(refusal)) << said.join(" | ").toStdString();
            EXPECT_EQ(records(), meanwhile) << "nothing written, no second one";
            if (!k.removed) c.expectLeft();   // removed, the record is no longer the one on screen
            save(road, [&](ModalAnswers& a) { again(a, k.removed); });
            expectAgain(k.removed);
            road.drop();
            if (HasFailure()) return;
        }
    }
};

// ---------------------------------------------------------------------------
// The hemodialysis sheet of a session of the visit 240102B, each open a session of its own

struct HemoSheetOverTheNetwork : DialysisSavesOverTheNetwork {
    std::unique_ptr<frmHemoSheet> w;
    int sessions = 0;
    QString ref;
    SaveRoad road;

    void SetUp() override {
        DialysisSavesOverTheNetwork::SetUp();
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
        // A change of each kind of field the sheet carries (a box, a date, a grid's cell,
        // a check, the text a check holds), made alone after a lost answer: named, and
        // written by the next Save to the session's one sheet, read back as typed.
        const struct {
            const char* what;
            std::function<QString()> make;   // the change made; its words
            const char* column;              // where it is stored
            std::function<QString()> stored; // as typed
        } kFields[] = {
            {"a box changed",
             [this] {
                 testsupport::typeInto(testsupport::find<QLineEdit>(w.get(), "txtHemodialysis(3)"), QStringLiteral("58.0"));
                 return changed("the Wt. Pre HD", "57.5", "58.0");
             },
             "WtPreHD", [] { return QStringLiteral("58.0"); }},
            {"a box typed",
             [this] {
                 testsupport::typeInto(testsupport::find<QLineEdit>(w.get(), "txtHemodialysis(2)"), QStringLiteral("56.0"));
                 return changed("the Dry Weight", "", "56.0");
             },
             "DryWeight", [] { return QStringLiteral("56.0"); }},
            {"the date changed",
             [this] {
                 const QDate was = w->dtpDate[0]->date();
                 w->dtpDate[0]->setDate(was.addDays(-1));
                 return changed("the Result Date", text::serverDate(was), text::serverDate(was.addDays(-1)));
             },
             "ResultDate", [this] { return w->dtpDate[0]->date().toString(QStringLiteral("yyyy-MM-dd")); }},
            {"a grid's cell typed",
             [this] {
                 w->flxDialysis1->setTextMatrix(2, 1, QStringLiteral("120/80"));
                 return changed("the BP of vital signs reading 2", "", "120/80");
             },
             "BP2", [] { return QStringLiteral("120/80"); }},
            {"a check ticked",
             [this] {
                 testsupport::click(w->chkGait[0]);
                 return changed("the Gait: Steady", "not ticked", "ticked");
             },
             "GaitSteady", [] { return QStringLiteral("1"); }},
            {"a check ticked and the text it holds typed",
             [this] {
                 testsupport::click(w->chkGait[2]);
                 testsupport::typeInto(w->txtPreDialysis[2], QStringLiteral("WITH A CANE"));
                 return changed("the Gait: other", "not ticked", "ticked") + "; " +
                        changed("the Gait: other, as typed", "", "WITH A CANE");
             },
             "GaitText", [] { return QStringLiteral("WITH A CANE"); }},
        };
        for (const auto& f : kFields) {
            const size_t i = road.changes.size();
            const QString column = QLatin1String(f.column);
            road.changes.push_back(
                {f.what,
                 [this, i, make = f.make] {
                     const QString words = make();
                     says(road, i, QStringLiteral("the sheet of session %1").arg(ref),
                          words + QStringLiteral(", which Save writes to that same sheet"));
                 },
                 {}, {},
                 [this] {
                     EXPECT_TRUE(w->isVisible()) << "the change stays on screen";
                 },
                 [this, column, typed = f.stored] {
                     EXPECT_EQ(road.rows(), 1) << "one sheet for the session";
                     const QString value =
                         db.scalar(QStringLiteral("select %1 from Hemodialysis..tbHemodialysisResultEntry where RequestNum = ?")
                                       .arg(column), {ref}).toString().trimmed();
                     EXPECT_EQ(value, typed()) << column.toStdString();
                     road.expectSaved();
                 }});
        }
        // The grid's own setting is no part of the sheet: nothing is left, the sheet goes on as saved.
        const size_t autoReturn = road.changes.size();
        road.changes.push_back({"only the grid's Auto Return changed",
                                [this, autoReturn] {
                                    testsupport::click(w->AutoReturn);
                                    ASSERT_FALSE(w->AutoReturn->isChecked());
                                    says(road, autoReturn, QStringLiteral("the sheet of session %1").arg(ref), {});
                                },
                                {}, {}, [this] { road.expectSaved(); },
                                [this] {
                                    EXPECT_EQ(road.rows(), 1);
                                    EXPECT_EQ(db.scalar("select WtPreHD from Hemodialysis..tbHemodialysisResultEntry "
                                                        "where RequestNum = ?", {ref}).toString().trimmed(), "57.5");
                                }});
    }
    QString weight() {
        return db.scalar("select WtPreHD from Hemodialysis..tbHemodialysisResultEntry where RequestNum = ?", {ref})
            .toString().trimmed();
    }
    void TearDown() override {
        w.reset();
        DialysisSavesOverTheNetwork::TearDown();
    }
};

TEST_F(HemoSheetOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// The weight changed after a lost answer, that save's answer lost too, and changed
// again: the second words name the change since the second try, and the one sheet
// holds the last weight typed.
TEST_F(HemoSheetOverTheNetwork, ChangedTwiceWithASecondLostAnswerBetweenTheOneSheetHoldsWhatWasTyped) {
    const QString sheet = QStringLiteral("the sheet of session %1");
    std::vector<SaveRoad::Change> steps(2);
    steps[0] = {"the weight changed", [&] {
                    testsupport::typeInto(testsupport::find<QLineEdit>(w.get(), "txtHemodialysis(3)"), QStringLiteral("58.0"));
                    steps[0].stored = sheet.arg(ref);
                    steps[0].left = changed("the Wt. Pre HD", "57.5", "58.0") + QStringLiteral(", which Save writes to that same sheet");
                }, {}, {}, [this] { EXPECT_TRUE(w->isVisible()); }, {}};
    steps[1] = {"the weight changed again", [&] {
                    testsupport::typeInto(testsupport::find<QLineEdit>(w.get(), "txtHemodialysis(3)"), QStringLiteral("59.0"));
                    steps[1].stored = sheet.arg(ref);
                    steps[1].left = changed("the Wt. Pre HD", "58.0", "59.0") + QStringLiteral(", which Save writes to that same sheet");
                }, {}, {}, [this] { EXPECT_TRUE(w->isVisible()); },
                [this] {
                    EXPECT_EQ(road.rows(), 1) << "one sheet for the session";
                    EXPECT_EQ(weight(), "59.0");
                    road.expectSaved();
                }};
    changedTwice(road, steps);
}

// The session's sheet changed or removed on another workstation after the nurse's
// change was left to change it: refused in words, nothing written; Save again writes
// what she typed (over the other's change, or as the session's sheet anew).
TEST_F(HemoSheetOverTheNetwork, ASheetChangedOrRemovedElsewhereSinceItsStoredTryIsRefusedInWords) {
    const auto rowOf = [this] { return QStringLiteral("where RequestNum = '%1'").arg(ref); };
    changedElsewhere(
        road,
        {{"changed on another workstation",
          [&] { db.exec("update Hemodialysis..tbHemodialysisResultEntry set WtPostHD = '55.0' " + rowOf()); }, false},
         {"removed on another workstation",
          [&] { db.exec("delete from Hemodialysis..tbHemodialysisResultEntry " + rowOf()); }, true}},
        [this] { return QStringLiteral("The sheet of session %1").arg(ref); }, [this] { return road.rows(); },
        [this](ModalAnswers& a, bool) { road.tellSaved(a); },
        [this](bool) {
            EXPECT_EQ(road.rows(), 1) << "one sheet for the session";
            EXPECT_EQ(weight(), "58.0") << "as typed";
            road.expectSaved();
        });
}

// ---------------------------------------------------------------------------
// A new treatment sheet of the visit 240102B, each open for a session of its own

struct TreatmentSheetOverTheNetwork : DialysisSavesOverTheNetwork {
    std::unique_ptr<frmTreatmentSheet> w;
    int sessions = 0;
    QString ref;
    QString number;   // the stored sheet's, once a change after a stored try names it
    SaveRoad road;

    void SetUp() override {
        DialysisSavesOverTheNetwork::SetUp();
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
        // A change of each kind of value the sheet carries (a box, a list, a grid's cell,
        // an option, the notes), made alone after a lost answer: named, and written by
        // the next Save to the stored sheet under its number, read back as typed.
        const auto sheetSays = [this](size_t change, const QString& words) {
            number = db.scalar("select RequestNum from Hemodialysis..tbHemoTreatmentSheet where RefNum = ?", {ref})
                         .toString();
            const QString sheet = QStringLiteral("treatment sheet %1").arg(number);
            says(road, change, sheet, QStringLiteral("%1, which Save writes to %2").arg(words, sheet));
        };
        const struct {
            const char* what;
            std::function<QString()> make;   // the change made; its words
            const char* column;
            const char* stored;
        } kValues[] = {
            {"a box changed",
             [this] {
                 testsupport::typeInto(w->txtWT_Pre, QStringLiteral("65"));
                 return changed("the Weight (Pre-HD)", "64", "65");
             },
             "WT_Pre", "65"},
            {"a box typed",
             [this] {
                 testsupport::typeInto(w->txtWT_Post, QStringLiteral("62"));
                 return changed("the Weight (Post-HD)", "", "62");
             },
             "WT_Post", "62"},
            {"a list's entry chosen",
             [this] {
                 const QString was = w->cmbCardiac_Pre->currentText();
                 w->cmbCardiac_Pre->setCurrentIndex(w->cmbCardiac_Pre->findText(QStringLiteral("Tachycardia")));
                 return changed("the CARDIAC (Pre-HD)", was, "Tachycardia");
             },
             "cardiac_pre", "Tachycardia"},
            {"a grid's cell typed",
             [this] {
                 w->flxDialysis->setTextMatrix(3, 1, QStringLiteral("130/85"));
                 return changed("the BP of reading 3", "", "130/85");
             },
             "BP3", "130/85"},
            {"an option chosen",
             [this] {
                 testsupport::click(w->optMachineTest[0]);
                 return changed("the Machine Test", "", "Passed");
             },
             "machinetest", "Passed"},
            {"the notes typed",
             [this] {
                 w->txtNurseNotes->setPlainText(QStringLiteral("Stable after dialysis."));
                 return changed("the Nurse's Notes", "", "Stable after dialysis.");
             },
             "NurseNote", "Stable after dialysis."},
        };
        for (const auto& v : kValues) {
            const size_t i = road.changes.size();
            const QString column = QLatin1String(v.column), typed = QLatin1String(v.stored);
            road.changes.push_back(
                {v.what, [i, make = v.make, sheetSays] { sheetSays(i, make()); }, {}, {},
                 [this] {
                     EXPECT_TRUE(w->isVisible()) << "the change stays on screen";
                     EXPECT_EQ(w->txtTransNum->text(), number) << "the stored sheet's number is shown";
                 },
                 [this, column, typed, i] {
                     EXPECT_EQ(road.rows(), 1) << "one sheet for the session";
                     EXPECT_EQ(valueOf(column), typed) << column.toStdString();
                     EXPECT_EQ(valueOf(QStringLiteral("WT_Pre")), i == 0 ? "65" : "64") << "the rest as first typed";
                     road.expectSaved();
                     EXPECT_EQ(w->txtTransNum->text(), number);
                 }});
        }
    }
    // The stored sheet's value of a column.
    QString valueOf(const QString& column) {
        return db.scalar(QStringLiteral("select %1 from Hemodialysis..tbHemoTreatmentSheet where RequestNum = ?").arg(column),
                         {number})
            .toString()
            .trimmed();
    }
    void TearDown() override {
        w.reset();
        DialysisSavesOverTheNetwork::TearDown();
    }
};

TEST_F(TreatmentSheetOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// The weight changed after a lost answer, that save's answer lost too, and changed
// again: the second words name the change since the second try, and the one sheet,
// under the number the first try drew, holds the last weight typed.
TEST_F(TreatmentSheetOverTheNetwork, ChangedTwiceWithASecondLostAnswerBetweenTheOneSheetHoldsWhatWasTyped) {
    std::vector<SaveRoad::Change> steps(2);
    const auto step = [&](size_t k, const char* was, const char* now) {
        testsupport::typeInto(w->txtWT_Pre, QLatin1String(now));
        number = db.scalar("select RequestNum from Hemodialysis..tbHemoTreatmentSheet where RefNum = ?", {ref}).toString();
        const QString sheet = QStringLiteral("treatment sheet %1").arg(number);
        steps[k].stored = sheet;
        steps[k].left = changed("the Weight (Pre-HD)", was, now) + QStringLiteral(", which Save writes to ") + sheet;
    };
    const auto left = [this] {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->txtTransNum->text(), number);
    };
    steps[0] = {"the weight changed", [&] { step(0, "64", "65"); }, {}, {}, left, {}};
    steps[1] = {"the weight changed again", [&] { step(1, "65", "66"); }, {}, {}, left, [this] {
                    EXPECT_EQ(road.rows(), 1) << "one sheet for the session";
                    EXPECT_EQ(valueOf(QStringLiteral("WT_Pre")), "66");
                    road.expectSaved();
                }};
    changedTwice(road, steps);
}

// The stored try's sheet changed or removed on another workstation after the nurse's
// change was left to change it: refused in words, nothing written, no question. Save
// again asks before it replaces the other's change, or stores a sheet anew where
// the other removed it.
TEST_F(TreatmentSheetOverTheNetwork, ASheetChangedOrRemovedElsewhereSinceItsStoredTryIsRefusedInWords) {
    const auto sheetNumber = [this] {
        return db.scalar("select RequestNum from Hemodialysis..tbHemoTreatmentSheet where RefNum = ?", {ref}).toString();
    };
    changedElsewhere(
        road,
        {{"changed on another workstation",
          [&] {
              db.exec("update Hemodialysis..tbHemoTreatmentSheet set NurseNote = 'Changed on the other workstation.', "
                      "ModifiedBy = '1002' where RequestNum = ?", {number});
          },
          false},
         {"removed on another workstation",
          [&] { db.exec("delete from Hemodialysis..tbHemoTreatmentSheet where RequestNum = ?", {number}); }, true}},
        [this] { return QStringLiteral("Treatment sheet %1").arg(number); },
        [this] { return db.scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet").toInt(); },
        [](ModalAnswers& a, bool removed) {
            if (removed) return;
            a.drive(QStringLiteral("after you opened it. Replace it with your entries?"), [](QWidget* box) {
                for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                    if (b->text() == QLatin1String("&Yes")) testsupport::click(b);
            });
        },
        [this, sheetNumber](bool removed) {
            EXPECT_EQ(road.rows(), 1) << "one sheet for the session";
            if (removed) {
                EXPECT_NE(sheetNumber(), number) << "a sheet of its own";
            }
            number = sheetNumber();
            EXPECT_EQ(valueOf(QStringLiteral("WT_Pre")), "65") << "as typed";
            EXPECT_EQ(valueOf(QStringLiteral("NurseNote")), "") << "the other's change replaced as the nurse chose";
            road.expectSaved();
        });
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
                sheet, changed("the Weight (Pre-HD)", "65", "66") + QStringLiteral(", which Save writes to ") + sheet);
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

struct MachineFileOverTheNetwork : DialysisSavesOverTheNetwork {
    std::unique_ptr<frmBuildMachine> w;
    SaveRoad road;

    void SetUp() override {
        DialysisSavesOverTheNetwork::SetUp();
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
                 addedSays(0, changed("the description", "NIPRO SURDIAL X", "NIPRO SURDIAL Y"));
             },
             {}, {}, [editing] { editing("NIPRO SURDIAL Y"); },
             [this] { expectMachine(QStringLiteral("NIPRO SURDIAL Y"), "1"); }},
            {"its status changed",
             [this, addedSays] {
                 testsupport::click(w->chkActive);
                 addedSays(1, changed("the status", "ACTIVE", "INACTIVE"));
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
        DialysisSavesOverTheNetwork::TearDown();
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

// Both fields of an added machine changed after a lost answer, that save's answer
// lost too, then changed again: each time named, and the machine the add drew
// changed, never a second one, read back as typed.
TEST_F(MachineFileOverTheNetwork, ChangedTwiceWithASecondLostAnswerBetweenTheOneMachineHoldsWhatWasTyped) {
    std::vector<SaveRoad::Change> steps(2);
    // The stored add's machine, the last drawn, as its first try left it; the second try changed it.
    const auto named = [this](SaveRoad::Change& step, const char* storedAs, const QString& words) {
        if (code.isEmpty()) {
            code = db.scalar("select Code from Hemodialysis..tbHemoMachine where Description = 'NIPRO SURDIAL X' "
                             "order by length(Code) desc, Code desc limit 1").toString();
            machinesThen = machineCount();
        }
        step.stored = QStringLiteral("machine %1 (%2)").arg(code, QLatin1String(storedAs));
        step.left = words + QStringLiteral(", which Save writes to machine %1").arg(code);
    };
    steps[0] = {"its description and its status changed",
                [&] {
                    testsupport::typeInto(w->txtDescription, QStringLiteral("NIPRO SURDIAL Y"));
                    testsupport::click(w->chkActive);
                    named(steps[0], "NIPRO SURDIAL X",
                          changed("the description", "NIPRO SURDIAL X", "NIPRO SURDIAL Y") + "; " +
                                        changed("the status", "ACTIVE", "INACTIVE"));
                },
                {}, {}, [this] { EXPECT_EQ(w->txtCode->text(), code); }, {}};
    steps[1] = {"its description changed again",
                [&] {
                    testsupport::typeInto(w->txtDescription, QStringLiteral("NIPRO SURDIAL Z"));
                    named(steps[1], "NIPRO SURDIAL Y", changed("the description", "NIPRO SURDIAL Y", "NIPRO SURDIAL Z"));
                },
                {}, {}, [this] { EXPECT_EQ(w->txtCode->text(), code); },
                [this] { expectMachine(QStringLiteral("NIPRO SURDIAL Z"), "0"); }};
    changedTwice(road, steps);
}

// The machine a stored add drew, changed or removed on another workstation after
// the nurse's change was left to change it: refused in words, nothing written. Save
// again writes what she typed over the other's change, or adds it as a new machine
// where the other removed it.
TEST_F(MachineFileOverTheNetwork, AMachineChangedOrRemovedElsewhereSinceItsStoredTryIsRefusedInWords) {
    changedElsewhere(
        road,
        {{"changed on another workstation",
          [this] { db.exec("update Hemodialysis..tbHemoMachine set Status = '0' where Code = ?", {code}); }, false},
         {"removed on another workstation",
          [this] { db.exec("delete from Hemodialysis..tbHemoMachine where Code = ?", {code}); }, true}},
        [this] { return QStringLiteral("Machine %1 (NIPRO SURDIAL X)").arg(code); }, [this] { return machineCount(); },
        [](ModalAnswers& a, bool removed) {
            a.click(removed ? QStringLiteral("Data successfully save...") : QStringLiteral("Data successfully Update..."),
                    QStringLiteral("OK"));
        },
        [this](bool removed) {
            road.expectSaved();
            if (removed) {
                EXPECT_EQ(machineCount(), machinesThen) << "the removed one's place taken by one machine";
                const db::Recordset added = db->query("select Code, Status from Hemodialysis..tbHemoMachine where "
                                                      "Description = 'NIPRO SURDIAL Y' order by length(Code) desc, "
                                                      "Code desc limit 1");
                EXPECT_NE(added.text("Code"), code) << "a machine of its own";
                EXPECT_EQ(added.text("Status"), "1");
            } else {
                expectMachine(QStringLiteral("NIPRO SURDIAL Y"), "1");
            }
        });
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
             changed("the description", "EDITED " + code, "EDITED AGAIN " + code) +
                 QStringLiteral(", which Save writes to machine %1").arg(code));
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
