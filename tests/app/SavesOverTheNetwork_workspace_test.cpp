// The nurse's workspace's saves on a shared server a network away (see SaveRoads.h):
// the nursing profile, the summary of medicines, the examination orders, a new diet
// and the discharge order, each cut at its commit both ways, with what comes between
// such a save and its next try, the window closed over it and a database upgraded
// past the program. Each save is read back (stored once, or not at all) and the
// window looked at and listened to. (The vital signs are a road of
// SavesOverTheNetwork_test.cpp.)
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "SaveRoads.h"
#include "discharge/frmHBPS.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/text/TypedEntry.h"
#include "platform/ui/FlexGrid.h"
#include "reports/frmReportviewer.h"
#include "support/WidgetDriver.h"
#include "workspace/frmFinal.h"
#include "workspace/frmPostDiet.h"
#include "workspace/orders/ExamItem.h"

// (Named: the test files of a folder are compiled together.)
namespace workspacesaves {

using saveroads::SaveRoad;
using saveroads::SavesOverTheNetwork;
using testsupport::ModalAnswers;
using testsupport::Relay;

// The strings are plain Latin-1 text that goes unchanged into session state, query parameters and
// window data. idNum is the key by which the checks find a stay's rows. hospNum is added for the
// nursing profile and is the sole key of the allergies row. name is used by the discharge order
// alone, for its window and its audit line.
struct Stay {
    const char* idNum;
    const char* hospNum;
    const char* name;
};
// The profile, the examination requests and the new diet work on this stay. Its number is also
// written out in expected messages ("the nursing profile of visit 240102B") and in the SQL of some
// cases, so a change of it here must be made there too.
const Stay kVisit{"240102B", "00012346", "BAUTISTA ,ELENA SORIANO"};
// The summary road overwrites lines this stay already has, and the test that opens another patient
// over a doubtful save uses it as that other patient.
const Stay kSummaryVisit{"240101B", "00012345", "DELOS REYES ,MARIO CRUZ"};   // its summary is saved already
// The name matters here: the discharge road counts audit lines whose remarks end with it, so it
// must be the name given to the window.
const Stay kOrderVisit{"240103B", "00012347", "NAVARRO ,JOSE PASCUAL"};       // no discharge order yet

// Nothing is asked before the save: its commit is the next one.
void nothingAsked(ModalAnswers&, const std::function<void()>& arm) { arm(); }

// Typed as a nurse types over a box's text: a click in it, Ctrl+A, the keys.
void typeOver(QWidget* box, const QString& text) {
    // The click gives the box the focus and Ctrl+A selects its old text, so the first key replaces
    // it; without the selection the new text would be inserted into the old. An empty text sends
    // no keys and would leave the old text in place, merely selected.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// The fixture behind the tests of this folder's workspace. Each builder below (profile, summary,
// orders, diet, dischargeOrder) returns a SaveRoad filled with lambdas that capture this fixture
// and run later, when a scenario opens, saves, checks or drops the window. They therefore read the
// members as they stand at that moment, not as they were when the road was built.
struct WorkspaceSavesOverTheNetwork : SavesOverTheNetwork {
    // The window comes from frmFinal::instance() and is not owned here. The QPointer turns null
    // when the window is destroyed, which is what the null tests in openWorkspace and
    // dropWorkspace rely on.
    QPointer<frmFinal> ws;
    // The road under test has to be kept in this member and not in a local: several changes write
    // their expected words into road.changes by index while they run, and would otherwise write
    // into another road.
    SaveRoad road;
    int opened = 0;     // each opening types work of its own, told apart from the last one's
    QString printed;    // what the last paper shown after a save printed
    std::unique_ptr<frmPostDiet> dietWindow;
    std::unique_ptr<frmHBPS> orderWindow;
    // Holds a value only once diet() has replaced the code search's picker, so an empty one tells
    // TearDown that there is nothing to put back.
    std::optional<Brenmark::clsCodeSearch::Picker> previousPicker;

    // The diet window was built on a reference to the workspace, so it goes before the workspace
    // does. The picker is set through a static function and would outlast this test, so it is put
    // back before the base fixture is torn down.
    void TearDown() override {
        dietWindow.reset();
        orderWindow.reset();
        dropWorkspace();
        if (previousPicker) Brenmark::clsCodeSearch::setPicker(*previousPicker);
        SavesOverTheNetwork::TearDown();
    }

    // Adds the number of the current opening to a text: after the third opening, typed("RENAL")
    // gives "RENAL 3". Typing and checking both call it, so a query by this text finds the work of
    // the present opening and not that of an earlier one. Counting up opened between the two would
    // make them disagree.
    QString typed(const char* what) const { return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(opened); }

    // The workspace open on the stay, on its tab, as an opener leaves it.
    void openWorkspace(const Stay& stay, int tab) {
        // A workspace still on screen is used as it stands, with what it holds since its last load
        // or save; the stay is then not looked at. To go to another stay through this method, the
        // workspace must first be dropped.
        if (!ws || !ws->isVisible()) {
            session::State& s = session::state();
            // openForCurrentPatient is given no patient, so the session has to name the stay
            // before it is called.
            s.CurrentIdNum = QLatin1String(stay.idNum);
            s.CurrentHospNum = QLatin1String(stay.hospNum);
            s.CurrentPatientType = QStringLiteral("O");
            ws = &frmFinal::instance();
            ws->openForCurrentPatient(false);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(ws));
            // The header is taken as loaded once Timer1 has stopped, with five seconds allowed. An
            // ASSERT that fails here leaves this method alone and not its caller, which is why the
            // roads test HasFatalFailure right after calling it.
            ASSERT_TRUE(QTest::qWaitFor([this] { return !ws->Timer1->isActive(); }, 5000)) << "the header loaded";
        }
        ASSERT_TRUE(activate(ws));
        ws->tabSSTab1->setCurrentIndex(tab);
    }
    // The workspace gone with whatever it holds, to be loaded afresh.
    void dropWorkspace() {
        // With no window there is nothing to do, so a road's drop and TearDown may both call this.
        // The typed work is forgotten before Unload, so that the window goes without having to
        // account for it. Whether it is then destroyed or just hidden, openWorkspace loads it
        // again.
        if (!ws) return;
        ui::forgetTypedWork(ws);
        ws->Unload();
    }
    // A paper shown after a save: its text kept, the viewer closed.
    auto readPaper(const QString& title) {
        // Returns a step that arms an answer for the viewer with this title, to be run before the
        // paper appears. The title is captured by value because the step outlives this call.
        return [this, title](ModalAnswers& a) {
            a.drive(title, [this](QWidget* viewer) {
                // simplified() turns line breaks and runs of blanks into single blanks, so a later
                // contains() finds a text even where the paper wraps it.
                printed = testsupport::modalAs<frmReportviewer>(viewer)->CRViewer1->pages()->bodyText().simplified();
                viewer->close();
            });
        };
    }

    // The profile's brief history, after Edit, on the visit.
    SaveRoad profile() {
        // The road leads from Edit through the brief history to Save. A save has no question
        // before it and one message after it, and the frame's enabled state shows on which side of
        // the save the window stands: enabled while the work is unsaved, disabled once it is
        // saved.
        SaveRoad r;
        r.entry = QStringLiteral("the nursing profile");
        r.open = [this] {
            openWorkspace(kVisit, 4);
            // A failed ASSERT inside openWorkspace has returned from that method only; without
            // this test the lines below would go on to use a window that may not be there.
            if (HasFatalFailure()) return;
            // Counted before the typing, so that the text typed now and the text the checks ask
            // for later carry the same number.
            ++opened;
            QTest::mouseClick(ws->cmdEdit, Qt::LeftButton);
            ASSERT_TRUE(ws->Frame7->isEnabled());
            typeOver(ws->txtBriefHistory, typed("ON DIALYSIS FOR"));
        };
        r.press = [this] { QTest::mouseClick(ws->cmdSaveprofile, Qt::LeftButton); };
        r.ask = nothingAsked;
        r.tellSaved = [](ModalAnswers& a) { a.click(QStringLiteral("Patient Profile successfully save.."), QStringLiteral("OK")); };
        r.rows = [this] {
            // The row must bear this opening's own text and the user 1001, so the profile that an
            // earlier opening left on the stay does not count: the result is 0 until this save is
            // stored.
            return db.scalar("select count(*) from Station..tbNurseProfile where HospNum = ? and IDNum = ? and "
                             "briefhistory = ? and UserID = '1001'",
                             {kVisit.hospNum, kVisit.idNum, typed("ON DIALYSIS FOR")})
                .toInt();
        };
        r.expectTyped = [this] {
            EXPECT_EQ(ws->txtBriefHistory->toPlainText(), typed("ON DIALYSIS FOR"));
            EXPECT_TRUE(ws->Frame7->isEnabled()) << "still open for editing";
        };
        r.expectSaved = [this] {
            EXPECT_EQ(ws->txtBriefHistory->toPlainText(), typed("ON DIALYSIS FOR"));
            EXPECT_FALSE(ws->Frame7->isEnabled()) << "read-only again after the save";
        };
        r.close = [this] { QTest::mouseClick(ws->cmdEXitProfile, Qt::LeftButton); };
        r.ownQuestion = QStringLiteral("Do you want to cancel?");
        r.typedAtClose = false;   // the workspace's question names the orders and vital signs typed
        // Changed after the save in doubt: the stay's one profile is replaced by the next save,
        // without asking whether another workstation saved it (the stored save was hers).
        const QString stored = QStringLiteral("the nursing profile of visit 240102B");
        // Looks at the stay twice: it must have one profile in all, and a profile with both texts
        // must be there. Together they rule out a second profile beside the right one as well as
        // one profile with the wrong content. The lambdas below take a copy of this check, since
        // it is local to the builder.
        const auto profileIs = [this](const QString& history, const QString& skin) {
            EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseProfile where HospNum = ? and IDNum = ?",
                                {kVisit.hospNum, kVisit.idNum})
                          .toInt(),
                      1)
                << "one profile for the stay";
            EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseProfile where IDNum = ? and briefhistory = ? and "
                                "PEskin = ?",
                                {kVisit.idNum, history, skin})
                          .toInt(),
                      1);
        };
        // The parts of a change go by position: its name, the step that makes it, the words for
        // what was stored, the words for what is left to save, the check after the Save that finds
        // the earlier try stored, and the check after the Save that follows. A further part, where
        // given, answers what is shown at that last save.
        r.changes = {
            {"the brief history changed",
             [this] {
                 typeOver(ws->txtBriefHistory, typed("ON DIALYSIS SINCE"));
                 // The words contain the numbered texts, which are known only once the window is
                 // open, so they are filled in here and not in the table. At opening 2 they begin
                 // "the brief history ON DIALYSIS FOR 2, which you changed to ON DIALYSIS SINCE
                 // 2". The index must be this entry's place in the list.
                 road.changes[0].left = QStringLiteral("the brief history %1, which you changed to %2, which Save changes "
                                                       "on that profile")
                                            .arg(typed("ON DIALYSIS FOR"), typed("ON DIALYSIS SINCE"));
             },
             stored, QString(),
             [this, profileIs] {
                 EXPECT_EQ(ws->txtBriefHistory->toPlainText(), typed("ON DIALYSIS SINCE"));
                 EXPECT_TRUE(ws->Frame7->isEnabled()) << "still open for editing";
                 // Finding the earlier save stored writes nothing new: the database still has the
                 // first history while the box shows the second. The skin was not touched in this
                 // case, so what the window shows is also what must be stored.
                 profileIs(typed("ON DIALYSIS FOR"), ws->txtSkin->toPlainText());
             },
             [this, profileIs] {
                 profileIs(typed("ON DIALYSIS SINCE"), ws->txtSkin->toPlainText());
                 EXPECT_FALSE(ws->Frame7->isEnabled()) << "read-only again after the save";
             }},
            {"the brief history and the skin changed",
             [this] {
                 // Read before the box is typed over, as the message names the old value too. A
                 // skin that is empty or just blanks is named "(blank)", as in "the skin (blank),
                 // which you changed to DRY 2".
                 const QString skinWas = ws->txtSkin->toPlainText().trimmed();
                 typeOver(ws->txtBriefHistory, typed("ON DIALYSIS SINCE"));
                 typeOver(ws->txtSkin, typed("DRY"));
                 road.changes[1].left =
                     QStringLiteral("the brief history %1, which you changed to %2; the skin %3, which you changed to %4, "
                                    "which Save changes on that profile")
                         .arg(typed("ON DIALYSIS FOR"), typed("ON DIALYSIS SINCE"),
                              skinWas.isEmpty() ? QStringLiteral("(blank)") : skinWas, typed("DRY"));
             },
             stored, QString(),
             [this] { EXPECT_EQ(ws->txtSkin->toPlainText(), typed("DRY")); },
             [this, profileIs] { profileIs(typed("ON DIALYSIS SINCE"), typed("DRY")); }},
        };
        r.drop = [this] { dropWorkspace(); };
        return r;
    }

    // The first medicine of the saved summary typed over, then Print/Save.
    SaveRoad summary() {
        SaveRoad r;
        r.entry = QStringLiteral("the summary of medicines");
        r.open = [this] {
            openWorkspace(kSummaryVisit, 6);
            if (HasFatalFailure()) return;
            ++opened;
            ASSERT_GE(ws->flxSummary->Rows(), 3);
            typeInSummary(1, 2, typed("RENAL"));
        };
        r.press = [this] { QTest::mouseClick(ws->cmdSummary[2], Qt::LeftButton); };
        r.ask = nothingAsked;
        // The save announces itself by this paper and not by a message. Reading it also closes it,
        // and leaves its text in printed for expectSaved.
        r.tellSaved = readPaper(QStringLiteral("Print ChargeSlip"));
        r.rows = [this] {
            return db.scalar("select count(*) from Hemodialysis..tbhemosummarymeds where IdNum = ? and Medicine = ? "
                             "and SavedBy = '1001'",
                             {kSummaryVisit.idNum, typed("RENAL")})
                .toInt();
        };
        r.expectTyped = [this] { EXPECT_EQ(ws->flxSummary->TextMatrix(1, 2), typed("RENAL")); };
        r.expectSaved = [this] {
            EXPECT_TRUE(printed.contains(typed("RENAL"))) << "the summary printed is the one stored: " << printed.toStdString();
        };
        r.close = [this] { QTest::mouseClick(ws->cmdSummary[0], Qt::LeftButton); };
        r.ownQuestion = QStringLiteral("Do you want to cancel?");
        r.typedAtClose = false;
        // Changed after the save in doubt: the stay's one summary is replaced by the next save, never doubled.
        const QString stored = QStringLiteral("the summary of medicines of visit 240101B");
        const auto summaryHolds = [this](const QString& medicine, const QString& dosage) {
            EXPECT_EQ(summaryLines(), 2) << "the stay's summary, once";
            EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbhemosummarymeds where IdNum = ? and RowNumber = 1 "
                                "and Medicine = ?",
                                {kSummaryVisit.idNum, medicine})
                          .toInt(),
                      1);
            EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbhemosummarymeds where IdNum = ? and RowNumber = 2 "
                                "and Dosage = ?",
                                {kSummaryVisit.idNum, dosage})
                          .toInt(),
                      1);
        };
        r.changes = {
            {"the medicine changed",
             [this] {
                 typeInSummary(1, 2, typed("RENALVIT"));
                 road.changes[0].left = QStringLiteral("line 1 (%1): the medicine %2, which you changed to %1, which Save "
                                                       "changes on that summary")
                                            .arg(typed("RENALVIT"), typed("RENAL"));
             },
             stored, QString(),
             [this, summaryHolds] {
                 EXPECT_EQ(ws->flxSummary->TextMatrix(1, 2), typed("RENALVIT"));
                 summaryHolds(typed("RENAL"), ws->flxSummary->TextMatrix(2, 4));
             },
             [this, summaryHolds] {
                 summaryHolds(typed("RENALVIT"), ws->flxSummary->TextMatrix(2, 4));
                 EXPECT_TRUE(printed.contains(typed("RENALVIT"))) << printed.toStdString();
             }},
            {"the dosage of the other line changed",
             [this] {
                 // The old dosage has to be taken before the cell is typed over. The medicine that
                 // names the line can be read afterwards, since this change does not touch it.
                 const QString was = ws->flxSummary->TextMatrix(2, 4).trimmed();
                 typeInSummary(2, 4, typed("3,000 UNITS"));
                 road.changes[1].left = QStringLiteral("line 2 (%1): the dosage %2, which you changed to %3, which Save "
                                                       "changes on that summary")
                                            .arg(ws->flxSummary->TextMatrix(2, 2).trimmed(),
                                                 was.isEmpty() ? QStringLiteral("(blank)") : was, typed("3,000 UNITS"));
             },
             stored, QString(),
             [this] { EXPECT_EQ(ws->flxSummary->TextMatrix(2, 4), typed("3,000 UNITS")); },
             [this, summaryHolds] { summaryHolds(typed("RENAL"), typed("3,000 UNITS")); }},
        };
        r.drop = [this] { dropWorkspace(); };
        return r;
    }
    int summaryLines() {
        return db.scalar("select count(*) from Hemodialysis..tbhemosummarymeds where IdNum = ?", {kSummaryVisit.idNum})
            .toInt();
    }
    // A cell of the summary typed over as the nurse types: the cell chosen, the keys, Enter.
    void typeInSummary(int row, int col, const QString& text) {
        // The text must not be empty: its first character is what opens the cell's editor.
        ui::FlexGrid* g = ws->flxSummary;
        g->setFocus();
        g->setRow(row);
        g->setCol(col);
        // QTest sends keys to the widget it is given, so the text is split. For "RENAL 1" the grid
        // gets "R" and opens its editor, which then gets "ENAL 1" and Enter. The ASSERT between
        // them keeps the rest from going to an editor that did not open.
        QTest::keyClicks(g, text.left(1));
        ASSERT_TRUE(g->isEditing());
        QTest::keyClicks(g->editor(), text.mid(1));
        QTest::keyClick(g->editor(), Qt::Key_Return);
    }

    // A complete blood count ticked on the laboratory list, sent with the access validation.
    SaveRoad orders() {
        // The road ticks one exam, presses Save, passes the access validation and reads the
        // request form. The request is stored under the validating user 1002 and not under the
        // user 1001 whose name the profile and the summary bear, so the queries here ask for 1002.
        SaveRoad r;
        r.entry = QStringLiteral("the examination requests");
        r.open = [this] {
            // The last case's request cancelled by the laboratory: the exam may be asked for again.
            db.exec("update Station..tbNurseCommunicationFile set RecordStatus = 'R' where IDNum = ? and ItemID = 'LB10'",
                    {kVisit.idNum});
            openWorkspace(kVisit, 0);
            if (HasFatalFailure()) return;
            ++opened;
            tickExam("LB10");
        };
        r.press = [this] { QTest::mouseClick(ws->cmdSave, Qt::LeftButton); };
        r.ask = validating("1002", "nurse2");
        r.tellSaved = readPaper(QStringLiteral("LABORATORY REQUEST FORM"));
        r.rows = [this] {
            // The record status is not asked for, so requests that earlier openings sent and then
            // marked 'R' are counted as well. What tells whether a send was stored is the growth
            // of this number, not the number itself.
            return db.scalar("select count(*) from Station..tbNurseCommunicationFile where IDNum = ? and ItemID = 'LB10' "
                             "and UserID = '1002'",
                             {kVisit.idNum})
                .toInt();
        };
        r.expectTyped = [this] {
            // Row 0 holds the headings, so the exam just ticked is on row 1. An order that was not
            // sent must still be there and Save must still be open to send it.
            EXPECT_EQ(ws->mshflexOrders->TextMatrix(1, workspace::orders::Code), "LB10");
            EXPECT_TRUE(ws->cmdSave->isEnabled());
        };
        r.expectSaved = [this] {
            EXPECT_TRUE(workspace::orders::isEmpty(*ws->mshflexOrders)) << "the orders start over";
            // The form is the stored request's, with its own number.
            const QString number = db.scalar("select RequestNum from Station..tbNurseCommunicationFile where "
                                             "IDNum = ? and ItemID = 'LB10' and UserID = '1002' "
                                             "order by CommunicationID desc limit 1",
                                             {kVisit.idNum})
                                       .toString();
            // This has to be checked on its own: every string contains the empty one, so the next
            // check would pass without a number.
            EXPECT_FALSE(number.isEmpty());
            EXPECT_TRUE(printed.contains(number)) << number.toStdString() << " in " << printed.toStdString();
        };
        r.close = [this] { QTest::mouseClick(ws->cmdExit, Qt::LeftButton); };
        r.ownQuestion = QStringLiteral("Do you want to cancel?");
        // Changed after the send in doubt: the blood count it holds is sent once, and only
        // another exam is left for a request of its own; its form is printed as stored.
        const auto orderLines = [this] {
            // Gathers the exam codes still waiting in the order grid. The headings on row 0 are
            // skipped, and a row with a blank department is taken as holding no order, so a grid
            // with nothing but blank rows gives an empty list.
            QStringList codes;
            for (int row = 1; row < ws->mshflexOrders->Rows(); ++row)
                if (!ws->mshflexOrders->TextMatrix(row, workspace::orders::Dept).trimmed().isEmpty())
                    codes << ws->mshflexOrders->TextMatrix(row, workspace::orders::Code).trimmed();
            return codes;
        };
        // requestsBefore is taken when the change is made, after the doubtful send has been
        // stored, so it includes that send. An unchanged number therefore means that Save again
        // found the request and did not send it a second time.
        const auto sentOnce = [this] {
            EXPECT_EQ(requests("LB10"), requestsBefore) << "the blood count, sent once";
            EXPECT_TRUE(printed.contains(requestNumber("LB10"))) << "the stored request's form: " << printed.toStdString();
        };
        r.changes = {
            {"another exam ticked",
             [this] {
                 // Taken before the next Save and after the send in doubt. A count taken later
                 // would include a request sent twice, and the comparison would not notice it.
                 requestsBefore = requests("LB10");
                 db.exec("update Station..tbNurseCommunicationFile set RecordStatus = 'R' where IDNum = ? and ItemID = 'LB20'",
                         {kVisit.idNum});
                 tickExam("LB20");
             },
             QStringLiteral("the requests for LB10 sent"), QStringLiteral("LB20, for a request of its own"),
             [orderLines, sentOnce] {
                 // The exam already sent has left the grid and the new one stays, so the next Save
                 // has just LB20 to send.
                 EXPECT_EQ(orderLines(), QStringList{"LB20"});
                 sentOnce();
             },
             [this] {
                 EXPECT_EQ(requests("LB10"), requestsBefore);
                 EXPECT_EQ(requests("LB20"), 1);
                 // Two different numbers show that the second exam was not added to the request
                 // that already existed.
                 EXPECT_NE(requestNumber("LB20"), requestNumber("LB10")) << "a request of its own";
                 EXPECT_TRUE(printed.contains(requestNumber("LB20"))) << printed.toStdString();
             },
             readPaper(QStringLiteral("LABORATORY REQUEST FORM"))},
            {"the exam taken off",
             [this] {
                 requestsBefore = requests("LB10");
                 // Delete works on the grid's current row, so the row of the exam is chosen first.
                 // Taking the line off does not call back the request, which is already stored;
                 // the expected words say so and tell where to cancel it.
                 ws->mshflexOrders->setRow(1);
                 QTest::mouseClick(ws->cmdDelete, Qt::LeftButton);
             },
             QStringLiteral("the requests for LB10 sent; LB10, which you took off since, is sent: double-click it in "
                            "the pending requests to cancel it"),
             QString(), [orderLines, sentOnce] {
                 EXPECT_TRUE(orderLines().isEmpty());
                 sentOnce();
             },
             [this] { EXPECT_EQ(requests("LB10"), requestsBefore); }, readPaper(QStringLiteral("LABORATORY REQUEST FORM"))},
        };
        // Every value of a sent exam counts: its stat or its remarks changed alone is named,
        // and the exam is sent once, as first typed.
        const struct {
            // One row for each value changed by itself: the name of the case, the grid column, the
            // value's name in the message and the new text.
            const char* what;
            int column;
            const char* name;
            const char* typed;
        } kChangedAlone[] = {{"its stat changed", workspace::orders::Stat, "the stat", "Y"},
                             {"its remarks changed", workspace::orders::Remarks, "the remarks", "FASTING"}};
        for (const auto& k : kChangedAlone) {
            // Taken before the entry is added, so it is the place the entry will have: 2 for the
            // stat and 3 for the remarks, after the two changes above. The lambda keeps it to fill
            // in the words of its own entry.
            const size_t at = r.changes.size();
            r.changes.push_back(
                {k.what,
                 [this, k, at] {
                     requestsBefore = requests("LB10");
                     // Read before the cell is set, because the message names the old value first;
                     // a blank cell is named "(blank)".
                     const QString was = ws->mshflexOrders->TextMatrix(1, k.column).trimmed();
                     ws->mshflexOrders->setTextMatrix(1, k.column, QLatin1String(k.typed));
                     // Here the words for what was stored are filled in and those for what is left
                     // stay empty: the request stands as first sent and the changed value does not
                     // wait for another Save. For a blank stat the message says "LB10 (the stat
                     // (blank), which you changed to Y)".
                     road.changes[at].stored =
                         QStringLiteral("the requests for LB10 sent; LB10 (%1 %2, which you changed to %3) is sent as "
                                        "first typed: to change it, cancel it in the pending requests and request it anew")
                             .arg(QLatin1String(k.name), was.isEmpty() ? QStringLiteral("(blank)") : was,
                                  QLatin1String(k.typed));
                 },
                 QString(), QString(),
                 [orderLines, sentOnce] {
                     // The changed line leaves the grid too. If it stayed, the next Save would
                     // send the same exam a second time.
                     EXPECT_TRUE(orderLines().isEmpty());
                     sentOnce();
                 },
                 [this] { EXPECT_EQ(requests("LB10"), requestsBefore); },
                 readPaper(QStringLiteral("LABORATORY REQUEST FORM"))});
        }
        r.drop = [this] { dropWorkspace(); };
        return r;
    }
    // Set by the step that makes a change and read by the checks after it, so it has a meaning
    // only within one change.
    int requestsBefore = 0;
    // The visit's requests for the exam by the validating nurse, and the number of the latest.
    int requests(const char* code) {
        return db.scalar("select count(*) from Station..tbNurseCommunicationFile where IDNum = ? and ItemID = ? and "
                         "UserID = '1002'",
                         {kVisit.idNum, code})
            .toInt();
    }
    // With no such request the query gives a null value, which becomes an empty string.
    QString requestNumber(const char* code) {
        return db.scalar("select RequestNum from Station..tbNurseCommunicationFile where IDNum = ? and ItemID = ? and "
                         "UserID = '1002' order by CommunicationID desc limit 1",
                         {kVisit.idNum, code})
            .toString();
    }
    // The exam ticked on the laboratory list by the keyboard, its remarks taken as they come.
    void tickExam(const char* code) {
        // Looks the exam up by its code and not by its place in the list, so the list may be in
        // any order.
        QListWidgetItem* exam = nullptr;
        for (int i = 0; i < ws->lstListLaboratory->count(); ++i)
            if (workspace::examOf(ws->lstListLaboratory->item(i)).code == QLatin1String(code))
                exam = ws->lstListLaboratory->item(i);
        // A code that is not on the list ends the test here; otherwise the list would be given no
        // current item and the wait below would run out with a less telling failure.
        ASSERT_TRUE(exam) << code;
        ModalAnswers remarks;
        // The answer must be armed before the space key, because ticking the exam brings up the
        // remarks window, which has to be answered before the exam is in the orders. Command1 is
        // pressed without typing, so the remarks stay as proposed.
        remarks.drive(QStringLiteral("frmRemarks"),
                      [](QWidget* d) { testsupport::click(testsupport::find<QPushButton>(d, "Command1")); });
        ws->lstListLaboratory->setCurrentItem(exam);
        ws->lstListLaboratory->setFocus();
        QTest::keyClick(ws->lstListLaboratory, Qt::Key_Space);
        // remarks is local and the window's answer depends on it, so the method waits for the
        // answer, up to ten seconds, before it leaves.
        ASSERT_TRUE(QTest::qWaitFor([&remarks] { return remarks.done(); }, 10000));
    }

    // A new diet looked up by its code, from the workspace open on the visit.
    SaveRoad diet() {
        // A code names one diet: its one candidate is taken.
        previousPicker = Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return 0; });
        // The picker is replaced when this road is built, not when it is opened, and the earlier
        // one is kept for TearDown. Build the road once in a test: a second call would keep the
        // picker set here as the earlier one. The texts are fixed codes, so opened is not counted
        // up and the rows of earlier openings are part of the counts.
        SaveRoad r;
        r.entry = QStringLiteral("the new diet");
        r.open = [this] {
            openWorkspace(kVisit, 0);
            if (HasFatalFailure()) return;
            // The window works on the open workspace and holds a reference to it. The road's drop
            // removes this window alone, so the next opening puts a new one over the same
            // workspace.
            dietWindow = std::make_unique<frmPostDiet>(*ws);
            dietWindow->setWindowModality(Qt::ApplicationModal);   // as the workspace shows it, without its loop
            dietWindow->show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dietWindow.get()));
            typeOver(dietWindow->txtNewDiet, QStringLiteral("DT02"));
            // Return looks the code up and puts the diet's name in its place. The check that
            // follows makes sure the lookup took place before Save is pressed, since a save with a
            // bare code in the box would test something else.
            QTest::keyClick(dietWindow->txtNewDiet, Qt::Key_Return);
            ASSERT_EQ(dietWindow->txtNewDiet->text(), "Diabetic renal diet");
        };
        r.press = [this] { QTest::mouseClick(dietWindow->Command1[0], Qt::LeftButton); };
        r.ask = nothingAsked;
        // No message follows this save; the window closing and the workspace's header are what
        // show it.
        r.tellSaved = [](ModalAnswers&) {};
        r.rows = [this] {
            // Posted under the name of the nurse signed in.
            return db.scalar("select count(*) from Station..tbNurseDiet where IdNum = ? and DietID = 'DT02' and UserID = ?",
                             {kVisit.idNum, session::state().CurrentUser->EmployeeName()})
                .toInt();
        };
        r.expectTyped = [this] {
            EXPECT_TRUE(dietWindow->isVisible());
            EXPECT_EQ(dietWindow->txtNewDiet->text(), "Diabetic renal diet");
        };
        r.expectSaved = [this] {
            EXPECT_EQ(dietWindow->result(), QDialog::Accepted);
            EXPECT_FALSE(dietWindow->isVisible()) << "the window closes after its save";
            EXPECT_EQ(ws->txtAdiet->text(), "Diabetic renal diet") << "the header shows the diet posted";
        };
        r.close = [this] { QTest::mouseClick(dietWindow->Command1[1], Qt::LeftButton); };
        // Changed after the save in doubt: the diet order it posted is changed by the next save, never a second.
        const auto dietPosted = [this](const char* code, const char* extraMeal) {
            // The two numbers were taken by countDiets after the doubtful save was stored. Say the
            // stay has three orders then, one of them for the new diet: afterwards it must still
            // have three, two of them for the new diet. A second order would make four, and a save
            // that changed nothing would leave one.
            EXPECT_EQ(diets(), dietsBefore) << "never a second diet order";
            EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseDiet where IdNum = ? and DietID = ? and "
                                "coalesce(ExtraMeal, '') = ?",
                                {kVisit.idNum, code, extraMeal})
                          .toInt(),
                      postedBefore + 1);
            EXPECT_EQ(db.scalar("select DietID from Patient_Data..tbPatient2 where IdNum = ?", {kVisit.idNum}).toString(),
                      code)
                << "the stay's diet";
        };
        const auto dietLeft = [this](const char* diet) {
            // The state between the two saves: the diet window shows the nurse's choice while the
            // workspace's header shows the diet that is stored. For the new diet the two differ,
            // which is how the check tells them apart.
            EXPECT_TRUE(dietWindow->isVisible());
            EXPECT_EQ(dietWindow->txtNewDiet->text(), diet);
            EXPECT_EQ(ws->txtAdiet->text(), "Diabetic renal diet") << "the header shows the diet posted";
        };
        r.changes = {
            {"another diet chosen",
             [this] {
                 // The orders are counted for the diet about to be chosen, before it is typed, as
                 // dietPosted expects one more of them later.
                 countDiets("DT03", "");
                 typeOver(dietWindow->txtNewDiet, QStringLiteral("DT03"));
                 QTest::keyClick(dietWindow->txtNewDiet, Qt::Key_Return);
             },
             QStringLiteral("the diet Diabetic renal diet"),
             QStringLiteral("the diet Soft diet, its remarks, to change that diet order"), [dietLeft] { dietLeft("Soft diet"); },
             [this, dietPosted] {
                 dietPosted("DT03", "");
                 EXPECT_EQ(ws->txtAdiet->text(), "Soft diet");
             }},
            {"an extra meal ticked",
             [this] {
                 // The diet stays the same here, so the extra meal is what separates the changed
                 // order from the others of that diet.
                 countDiets("DT02", "Y");
                 dietWindow->chkExtraMeal->setFocus();
                 QTest::keyClick(dietWindow->chkExtraMeal, Qt::Key_Space);
             },
             QStringLiteral("the diet Diabetic renal diet"), QStringLiteral("an extra meal, to change that diet order"),
             [dietLeft] { dietLeft("Diabetic renal diet"); }, [dietPosted] { dietPosted("DT02", "Y"); }},
        };
        r.drop = [this] { dietWindow.reset(); };
        return r;
    }
    // Set by countDiets and read by dietPosted: the orders of the stay in all, and those with the
    // wanted diet and extra meal.
    int dietsBefore = 0, postedBefore = 0;
    int diets() { return db.scalar("select count(*) from Station..tbNurseDiet where IdNum = ?", {kVisit.idNum}).toInt(); }
    void countDiets(const char* code, const char* extraMeal) {
        // Call this after the save in doubt and before the next one. coalesce makes an extra meal
        // stored as null count like an empty one, so "" finds both.
        dietsBefore = diets();
        postedBefore = db.scalar("select count(*) from Station..tbNurseDiet where IdNum = ? and DietID = ? and "
                                 "coalesce(ExtraMeal, '') = ?",
                                 {kVisit.idNum, code, extraMeal})
                           .toInt();
    }

    // The discharge order of a visit, its remarks typed, sent by Save with the access validation.
    SaveRoad dischargeOrder() {
        // This road does not go through the workspace: the order window is given the patient
        // directly, and each opening builds a new one. Command1[0] sends the order after the
        // access validation and Command1[2] closes the window.
        SaveRoad r;
        r.entry = QStringLiteral("the discharge order");
        r.open = [this] {
            ++opened;
            orderWindow = std::make_unique<frmHBPS>(
                discharge::DischargeOrderPatient{kOrderVisit.idNum, kOrderVisit.hospNum, kOrderVisit.name,
                                                 QStringLiteral("Single"), QStringLiteral("O")});
            orderWindow->setWindowModality(Qt::ApplicationModal);   // as the workspace shows it, without its loop
            orderWindow->show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(orderWindow.get()));
            typeOver(orderWindow->txtRemarks, typed("FOR HOME CARE"));
        };
        r.press = [this] { QTest::mouseClick(orderWindow->Command1[0], Qt::LeftButton); };
        r.ask = validating("1002", "nurse2");
        r.tellSaved = [](ModalAnswers&) {};
        // Each send writes its audit line: a send stored twice shows.
        r.rows = [this] {
            // The order itself could not show a double send, since the stay keeps one row that is
            // changed in place. The audit line bears the patient's name but not the numbered
            // remarks, so the sends of earlier openings count too and the growth of the number is
            // what matters.
            return db.scalar("select count(*) from Clinical_Area..tbUserLogs where UserID = '1002' and Remarks = ?",
                             {QStringLiteral("Send Discharge Notice / Order to Patient : ") + kOrderVisit.name})
                .toInt();
        };
        r.expectTyped = [this] {
            EXPECT_TRUE(orderWindow->isVisible());
            EXPECT_EQ(orderWindow->txtRemarks->toPlainText(), typed("FOR HOME CARE"));
        };
        r.expectSaved = [this] {
            EXPECT_EQ(orderWindow->result(), QDialog::Accepted);
            EXPECT_FALSE(orderWindow->isVisible()) << "the window closes after its send";
            const db::Recordset stored = db.conn().query(
                "select Remarks, RecordStatus, DischargeNurse from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?",
                {kOrderVisit.idNum});
            // The fields are read from the first row, so the check for a row comes first and ends
            // this step if there is none.
            ASSERT_FALSE(stored.Eof());
            EXPECT_EQ(stored.text("Remarks"), typed("FOR HOME CARE"));
            EXPECT_EQ(stored.text("RecordStatus"), "S");
            EXPECT_EQ(stored.text("DischargeNurse"), "1002") << "the validated nurse's";
        };
        r.close = [this] { QTest::mouseClick(orderWindow->Command1[2], Qt::LeftButton); };
        // Changed after the send in doubt: the stay's one order is changed by the next send.
        const auto orderHolds = [this](const QString& remarks) {
            // The count is checked besides the text: with two orders on the stay, the second query
            // could return the right one and hide the other.
            EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?",
                                {kOrderVisit.idNum})
                          .toInt(),
                      1);
            EXPECT_EQ(db.scalar("select Remarks from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?",
                                {kOrderVisit.idNum})
                          .toString(),
                      remarks);
        };
        r.changes = {
            {"the remarks changed",
             [this] {
                 typeOver(orderWindow->txtRemarks, typed("FOR HOME CARE AND REST"));
                 road.changes[0].left = QStringLiteral("the remarks %1, which you changed to %2, which Save changes on "
                                                       "that order")
                                            .arg(typed("FOR HOME CARE"), typed("FOR HOME CARE AND REST"));
             },
             QStringLiteral("the discharge order of visit 240103B"), QString(),
             [this, orderHolds] {
                 EXPECT_TRUE(orderWindow->isVisible());
                 orderHolds(typed("FOR HOME CARE"));
             },
             [this, orderHolds] {
                 orderHolds(typed("FOR HOME CARE AND REST"));
                 EXPECT_FALSE(orderWindow->isVisible()) << "the window closes after its send";
             }},
        };
        r.ownQuestion = QStringLiteral("Are you sure to close this program?");
        // This window's question is confirmed with a button of its own wording, so the road names
        // the button as well as the question.
        r.ownButton = QStringLiteral("OK");
        r.drop = [this] { orderWindow.reset(); };
        return r;
    }
};

TEST_F(WorkspaceSavesOverTheNetwork, NursingProfile) {
    road = profile();
    everyScenario(road);
}

// The profile that Save again found stored is the one the window holds as saved:
// the nurse's next save replaces it without asking whether another workstation
// saved it since she opened it.
TEST_F(WorkspaceSavesOverTheNetwork, AProfileFoundStoredIsTheOneItsNextSaveReplaces) {
    road = profile();
    // Cut after the commit, the profile is in the database but the window has not been told, so
    // the nurse cannot know whether it was saved.
    saveInDoubt(road, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    relay().letIn();
    // Once the connection is back, Save again has to recognise the stored profile and say so. From
    // then on the window must treat that profile as the one it has saved, which the rest of the
    // test relies on.
    save(road, foundStored(road));
    road.expectSaved();
    // The workspace is still visible, so this does not load it anew; a fresh load would take the
    // stored profile from the database and the test would prove nothing. The opening counts up, so
    // the new history differs from the one already stored.
    road.open();   // Edit, and the history typed anew
    // The message of a plain save is the one answer prepared: a question about another
    // workstation's save is not part of what is expected here.
    save(road, road.tellSaved);
    EXPECT_EQ(road.rows(), 1);
    road.expectSaved();
}

// The workspace opened for another patient over a save in doubt: before its work
// goes, the nurse is told what became of it.
TEST_F(WorkspaceSavesOverTheNetwork, AnotherPatientOpenedOverASaveInDoubtIsToldWhatBecameOfIt) {
    road = profile();
    // The same doubtful save seen from both sides: cut after the commit it is stored, cut before
    // it is not, and the words must tell the two apart.
    const struct {
        Relay::Cut cut;
        const char* said;
    } kCases[] = {
        {Relay::Cut::AfterCommit, "did reach the database: it is stored."},
        {Relay::Cut::BeforeCommit, "did not reach the database: it is not stored."},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.said);
        const int before = saveInDoubt(road, k.cut);
        ASSERT_FALSE(HasFailure());
        relay().letIn();
        {
            testsupport::RealMessageBoxes real;
            ModalAnswers answers;
            // The box is found by the words that differ between the cases; that it speaks of the
            // nursing profile is checked once it is open. It has to be armed before the workspace
            // is opened for the other patient, and closed for that opening to go on.
            answers.drive(QString::fromLatin1(k.said), [](QWidget* box) {
                EXPECT_TRUE(testsupport::modalText(box).startsWith("The nursing profile, whose save"))
                    << testsupport::modalText(box).toStdString();
                box->close();
            });
            session::State& s = session::state();
            // The session is moved to the other patient while the workspace still shows the first
            // one with her unsaved history, as happens when the window is opened again without
            // being closed.
            s.CurrentIdNum = QLatin1String(kSummaryVisit.idNum);
            s.CurrentHospNum = QLatin1String(kSummaryVisit.hospNum);
            ws->openForCurrentPatient(false);
            EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 10000));
        }
        EXPECT_EQ(ws->txtId->text(), kSummaryVisit.idNum);
        // The history of this opening is new, so the number may grow by one where the commit went
        // through and must stay as it was where it did not. Opening the other patient must not
        // save anything by itself.
        EXPECT_EQ(road.rows(), before + (k.cut == Relay::Cut::AfterCommit ? 1 : 0));
        // The workspace now shows the other patient, and openWorkspace keeps a visible window
        // whatever its stay. Without this drop the second case would type into the wrong patient's
        // profile.
        road.drop();
    }
}

TEST_F(WorkspaceSavesOverTheNetwork, SummaryOfMedicines) {
    road = summary();
    everyScenario(road);
}

TEST_F(WorkspaceSavesOverTheNetwork, ExaminationRequests) {
    road = orders();
    everyScenario(road);
}

TEST_F(WorkspaceSavesOverTheNetwork, NewDiet) {
    road = diet();
    everyScenario(road);
}

// The diet order a stored try posted, changed or removed on another workstation
// after the nurse's change was left to change it: her Save is refused in words and
// posts no second order; Save again posts what she chose as an order of its own.
TEST_F(WorkspaceSavesOverTheNetwork, ADietOrderChangedOrRemovedElsewhereSinceItWasPostedIsToldNeverASecondOrder) {
    road = diet();
    // Both statements act on the DT02 order that the doubtful save posted: one turns it into
    // another diet, the other deletes it. Either way the order the window means to change is no
    // longer there as it was stored.
    const struct {
        const char* why;
        const char* meanwhile;
    } kCases[] = {
        {"changed on another workstation",
         "update Station..tbNurseDiet set DietID = 'DT01' where IdNum = '240102B' and DietID = 'DT02'"},
        {"removed on another workstation", "delete from Station..tbNurseDiet where IdNum = '240102B' and DietID = 'DT02'"},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        saveInDoubt(road, Relay::Cut::AfterCommit);
        if (HasFailure()) return;
        const SaveRoad::Change& c = road.changes[0];   // another diet chosen: DT03
        c.make();
        // The expected words are built by the function the program has for this message, from the
        // two phrases of the change.
        const QString words = db::earlierSaveStoredSplitMessage(c.stored, c.left);
        QStringList shown = save(road, [&words](ModalAnswers& a) { a.click(words, QStringLiteral("OK")); });
        ASSERT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
        // Done after the window has learned that its order is stored and before it changes that
        // order; this is the gap the test is about.
        db.exec(QString::fromLatin1(k.meanwhile));
        // Counted after the other workstation's step, because the update leaves the number as it
        // was and the delete lowers it. The refused save must leave this number untouched in both
        // cases.
        const int meanwhile = diets();
        const QString refusal = QStringLiteral(", which your earlier save stored, was changed or removed on another "
                                               "workstation since: nothing was saved, and no second one was added.");
        shown = save(road, [&refusal](ModalAnswers& a) { a.click(refusal, QStringLiteral("OK")); });
        EXPECT_TRUE(shown.join(' ').contains(refusal)) << shown.join(" | ").toStdString();
        EXPECT_EQ(diets(), meanwhile) << "nothing written, no second order";
        EXPECT_TRUE(dietWindow->isVisible());
        EXPECT_EQ(dietWindow->txtNewDiet->text(), "Soft diet") << "what was chosen stays";
        // The refusal has released the window from the lost order, so this Save posts a new one:
        // one more than before, with DT03 as the stay's diet.
        save(road, road.tellSaved);
        EXPECT_EQ(diets(), meanwhile + 1) << "Save again: an order of its own";
        EXPECT_EQ(db.scalar("select DietID from Patient_Data..tbPatient2 where IdNum = '240102B'").toString(), "DT03");
        road.drop();
    }
}

TEST_F(WorkspaceSavesOverTheNetwork, DischargeOrder) {
    road = dischargeOrder();
    everyScenario(road);
}

} // namespace workspacesaves

namespace workspacesaves {

using saveroads::ValueChange;

// The captions of the ticked boxes, in the boxes' order, as the profile names a list.
QString tickedCaptions(const QList<QCheckBox*>& boxes) {
    // With no box ticked the result is an empty string, the same text that a list with no stored
    // codes gives in storedCaptions, so the two can be compared.
    QStringList out;
    for (const QCheckBox* b : boxes)
        if (b->isChecked()) out << b->text();
    return out.join(QStringLiteral(", "));
}
// The list changed by one box: the first ticked one taken off, else the first ticked.
void toggleOne(const QList<QCheckBox*>& boxes) {
    // Changes one box, so the list's text is sure to differ afterwards. With the third and fifth
    // ticked the third is taken off; with none ticked the first is ticked. The list must not be
    // empty, as front() needs an element.
    QCheckBox* box = boxes.front();
    for (QCheckBox* b : boxes)
        if (b->isChecked()) {
            box = b;
            break;
        }
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// Adds what is needed to change the profile one value at a time and to read each value back from
// the column that stores it. The road is the usual profile road with its list of changes replaced.
struct ProfileValues : WorkspaceSavesOverTheNetwork {
    QString profileColumn(const char* column) {
        // A column name cannot be bound as a parameter, so it is put into the text of the query;
        // the names come from the fixed tables in everyValue. The values are bound as usual.
        return db.scalar(QStringLiteral("select %1 from Station..tbNurseProfile where HospNum = ? and IDNum = ?")
                             .arg(QLatin1String(column)),
                         {kVisit.hospNum, kVisit.idNum})
            .toString();
    }
    QString allergyColumn(const char* column) {
        // The allergies are kept by patient and not by stay, so the hospital number alone finds
        // the row.
        return db.scalar(QStringLiteral("select %1 from Patient_Data..tbMasterAllergies where HospNum = ?")
                             .arg(QLatin1String(column)),
                         {kVisit.hospNum})
            .toString();
    }
    // The stored codes of a list, as the captions of their boxes.
    QString storedCaptions(const QList<QCheckBox*>& boxes, const QStringList& codes, const QStringList& stored) {
        // Turns stored codes into captions by position: a code's place in codes is the place of
        // its box, so both lists must be in the same order. With the allergy codes, "M1" is at
        // index 7 and gives the caption of the eighth box. Blank columns and codes not in the list
        // are left out.
        QStringList out;
        for (const QString& code : stored)
            if (const qsizetype i = codes.indexOf(code.trimmed()); i >= 0) out << boxes[i]->text();
        return out.join(QStringLiteral(", "));
    }
    void oneProfile() {
        EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseProfile where HospNum = ? and IDNum = ?",
                            {kVisit.hospNum, kVisit.idNum})
                      .toInt(),
                  1)
            << "the stay's one profile, changed";
    }
    // Makes a list from a plain array of boxes; count must not be more than the array holds.
    QList<QCheckBox*> boxes(QCheckBox* const* first, int count) { return QList<QCheckBox*>(first, first + count); }
    // The codes of the lists whose boxes are simply counted: numbered(3) gives "1", "2", "3", so
    // the code is the box's index plus one.
    QStringList numbered(int count) {
        QStringList out;
        for (int i = 1; i <= count; ++i) out << QString::number(i);
        return out;
    }
    // A list is stored over several numbered columns: columns("PH", 4) gives PH1, PH2, PH3 and
    // PH4.
    QStringList columns(const char* prefix, int count) {
        QStringList out;
        for (int i = 1; i <= count; ++i) out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
        return out;
    }
    // Reads the columns one by one, in the order given, from the allergies row or from the
    // profile. An empty column gives an empty entry, which storedCaptions then skips.
    QStringList stored(const QStringList& cols, bool allergy) {
        QStringList out;
        for (const QString& c : cols) out << (allergy ? allergyColumn(c.toLatin1()) : profileColumn(c.toLatin1()));
        return out;
    }

    // Every box of the profile that the nurse can change, one value changed at a time.
    void everyValue() {
        road = profile();
        // The two changes that come with the profile road are cleared, so that the list holds the
        // single values added below and nothing else.
        road.changes.clear();
        const QString stored = QStringLiteral("the nursing profile of visit 240102B");
        const QString on = QStringLiteral("that profile");
        const struct {
            const char* name;
            // A pointer to member and not to a box: the table is built before the workspace is
            // opened, and the workspace may be loaded anew between changes, so the box is looked
            // up in ws at the time of use.
            QPlainTextEdit* frmFinal::*box;
            const char* column;
            bool allergyRow;
        } kNotes[] = {
            {"the brief history", &frmFinal::txtBriefHistory, "briefhistory", false},
            {"the skin", &frmFinal::txtSkin, "PEskin", false},
            {"the head and neck", &frmFinal::txtHeadNeck, "PEheadneck", false},
            {"the thorax", &frmFinal::txtThorax, "PEthorax", false},
            {"the abdomen", &frmFinal::txtAbdomen, "PEabdomen", false},
            {"the extremities", &frmFinal::txtExtremeties, "PEextremeties", false},
            {"the lymph nodes", &frmFinal::txtLympNodes, "PElympnodes", false},
            {"the genitalia", &frmFinal::txtGenitalia, "PEgenitalia", false},
            {"the rectal", &frmFinal::txtRectal, "PErectal", false},
            {"the neurological", &frmFinal::txtNeurological, "PEneurological", false},
            {"the other family illnesses", &frmFinal::txtFMOthers, "FMOthers", false},
            {"the other allergies", &frmFinal::txtAllergyOthers, "Others", true},
        };
        // For each box the road gets the value's name, how to read it on screen, how to change it
        // and how to read it from the database. k is captured by copy, since these run after the
        // loop has ended.
        for (const auto& k : kNotes)
            saveroads::addValueChange(
                road, stored, on,
                {k.name, [this, k] { return (ws->*k.box)->toPlainText(); },
                 [this, k] { typeOver(ws->*k.box, typed("CHANGED")); },
                 [this, k] { return k.allergyRow ? allergyColumn(k.column) : profileColumn(k.column); }},
                [this] { oneProfile(); });
        // In the order of the twelve allergy boxes; storedCaptions depends on that order to turn a
        // code into the right caption.
        const QStringList allergyCodes{"F1", "F2", "F3", "F4", "F5", "F6", "F7", "M1", "M2", "M3", "O1", "O2"};
        const struct {
            const char* name;
            // A function for the same reason as the pointers above: the boxes exist only once the
            // workspace is open.
            std::function<QList<QCheckBox*>()> boxes;
            QStringList codes, columns;
            bool allergyRow;
        } kLists[] = {
            {"the allergies", [this] { return boxes(ws->chkAllergy, 12); }, allergyCodes, columns("AllergyID", 5), true},
            {"the past history", [this] { return boxes(ws->chkPh, 18); }, numbered(18), columns("PH", 4), false},
            {"the personal and social history", [this] { return boxes(ws->chkPSH, 3); }, numbered(3), columns("PSH", 3),
             false},
            {"the family history", [this] { return boxes(ws->chkFH, 8); }, numbered(8), columns("FH", 4), false},
        };
        // The function stored is called through this-> because the phrase of the same name above
        // hides it. Old and new values are compared as captions joined by commas, the form in
        // which the message names a list.
        for (const auto& k : kLists)
            saveroads::addValueChange(
                road, stored, on,
                {k.name, [k] { return tickedCaptions(k.boxes()); }, [k] { toggleOne(k.boxes()); },
                 [this, k] { return storedCaptions(k.boxes(), k.codes, this->stored(k.columns, k.allergyRow)); }},
                [this] { oneProfile(); });
    }
};

// Every value of the profile changed alone after a stored save: named as it was and
// as typed, made on the stay's one profile by the next Save, and read back as typed.
// (The other findings are sent as the stay's profile holds them: no box shows them.)
TEST_F(ProfileValues, EachValueChangedAloneIsNamedAndChangedOnTheStoredProfile) {
    everyValue();
    // Twelve text boxes and four lists. The check stops the test if an entry is lost from the
    // tables, which would otherwise just leave a value untested.
    ASSERT_EQ(road.changes.size(), 16u);
    changedSinceEach(road);
}

// Every value of a line of the summary that the nurse can change, on its second
// line, one at a time: named on its line, changed on the stay's one summary, read
// back as typed. (The quantity is the one issued: the list gives it and no cell takes it.)
TEST_F(WorkspaceSavesOverTheNetwork, EachValueOfASummaryLineChangedAloneIsNamedAndChangedOnTheStoredSummary) {
    road = summary();
    road.changes.clear();
    const struct {
        const char* name;
        int col;
        const char* column;
        const char* typed;
    } kValues[] = {
        {"the medicine", 2, "Medicine", "EPOETIN"},
        {"the dosage", 4, "Dosage", "4,000 UNITS"},
        {"the frequency", 5, "Frequency", "TWICE A WEEK"},
        {"the remarks", 6, "Remarks", "AFTER DIALYSIS"},
    };
    for (const auto& k : kValues)
        saveroads::addValueChange(
            road, QStringLiteral("the summary of medicines of visit 240101B"), QStringLiteral("that summary"),
            {k.name, [this, k] { return ws->flxSummary->TextMatrix(2, k.col); },
             [this, k] { typeInSummary(2, k.col, typed(k.typed)); },
             [this, k] {
                 // RowNumber picks the second line, the one typed in, so a value stored on the
                 // wrong line is noticed.
                 return db.scalar(QStringLiteral("select %1 from Hemodialysis..tbhemosummarymeds where IdNum = ? and "
                                                 "RowNumber = 2")
                                      .arg(QLatin1String(k.column)),
                                  {kSummaryVisit.idNum})
                     .toString();
             },
             [this] { return QStringLiteral("line 2 (%1): ").arg(ws->flxSummary->TextMatrix(2, 2).trimmed()); }},
            [this] {
                EXPECT_EQ(summaryLines(), 2) << "the stay's summary, once";
                EXPECT_EQ(db.scalar("select Medicine from Hemodialysis..tbhemosummarymeds where IdNum = ? and "
                                    "RowNumber = 1",
                                    {kSummaryVisit.idNum})
                              .toString(),
                          typed("RENAL"))
                    << "the other line as typed";
            });
    changedSinceEach(road);
}

// Every box of the discharge order changed alone after a stored send: named as it
// was and as typed, changed on the stay's one order by the next send, read back.
TEST_F(WorkspaceSavesOverTheNetwork, EachValueOfTheDischargeOrderChangedAloneIsNamedAndChangedOnTheStoredOrder) {
    road = dischargeOrder();
    road.changes.clear();
    // The C locale keeps AM and PM in English whatever the machine is set to, so that screen and
    // database values can be compared as text.
    const QLocale c = QLocale::c();
    // As the order names a date and its time: to the minute.
    const auto at = [c](const QLineEdit* date, const QLineEdit* time) {
        // The typed time is read and written out again as hours and minutes, so it has the same
        // form as a stored one, for example "03/05/2024 06:15 AM". The date is taken just as its
        // box shows it.
        return QStringLiteral("%1 %2").arg(date->text(),
                                           c.toString(text::readTypedTime(time->text()), QStringLiteral("hh:mm AP")));
    };
    const auto storedAt = [this, c](const char* column) {
        const QDateTime t =
            db.scalar(QStringLiteral("select %1 from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?")
                          .arg(QLatin1String(column)),
                      {kOrderVisit.idNum})
                .toDateTime();
        // The form must stay the same as the one the screen value is put into above, or equal
        // values would compare as different.
        return c.toString(t, QStringLiteral("MM/dd/yyyy hh:mm AP"));
    };
    const auto storedText = [this](const char* column) {
        return db.scalar(QStringLiteral("select %1 from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?")
                             .arg(QLatin1String(column)),
                         {kOrderVisit.idNum})
            .toString();
    };
    // A date typed over as the nurse types it: the box's digits replaced.
    const auto typeDate = [](QLineEdit* box, const QDate& d) {
        // Only digits are typed, month first: 5 March 2024 goes in as 03052024. The whole text is
        // selected first so that the typing starts at the beginning of the box.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, d.toString(QStringLiteral("MMddyyyy")));
    };
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // Nine changes for seven stored values: the ordered date and the operation date each have a
    // box for the day and one for the time but are stored as one value. Changing either box has to
    // be named as that value, with day and time together.
    const QList<ValueChange> kValues = {
        {"the ordered date", [this, at] { return at(orderWindow->dtpOrder, orderWindow->dtpOrderTime); },
         [this, typeDate, yesterday] { typeDate(orderWindow->dtpOrder, yesterday); },
         [storedAt] { return storedAt("OrderedDate"); }},
        {"the ordered date", [this, at] { return at(orderWindow->dtpOrder, orderWindow->dtpOrderTime); },
         [this] { typeOver(orderWindow->dtpOrderTime, QStringLiteral("06:15 AM")); },
         [storedAt] { return storedAt("OrderedDate"); }},
        {"the bill up to date", [this] { return orderWindow->dtpBill->text(); },
         [this, typeDate] { typeDate(orderWindow->dtpBill, QDate::currentDate().addDays(2)); },
         [this] {
             // Stored without a time of day that matters here, so it is compared as a date alone,
             // in the form its box shows.
             return db.scalar("select BillUpTo from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?",
                              {kOrderVisit.idNum})
                 .toDate()
                 .toString(QStringLiteral("MM/dd/yyyy"));
         }},
        {"the operation date", [this, at] { return at(orderWindow->dtpOperation, orderWindow->dtpOperTime); },
         [this, typeDate, yesterday] { typeDate(orderWindow->dtpOperation, yesterday.addDays(-1)); },
         [storedAt] { return storedAt("OperationDate"); }},
        {"the operation date", [this, at] { return at(orderWindow->dtpOperation, orderWindow->dtpOperTime); },
         [this] { typeOver(orderWindow->dtpOperTime, QStringLiteral("07:45 AM")); },
         [storedAt] { return storedAt("OperationDate"); }},
        {"the medical diagnosis", [this] { return orderWindow->txtMedDiagnosis->toPlainText(); },
         [this] { typeOver(orderWindow->txtMedDiagnosis, typed("CKD STAGE 5")); },
         [storedText] { return storedText("FinalDiagnosis"); }},
        {"the operation procedure", [this] { return orderWindow->txtOperation->toPlainText(); },
         [this] { typeOver(orderWindow->txtOperation, typed("AV FISTULA")); },
         [storedText] { return storedText("Procedures"); }},
        {"the medical fees", [this] { return orderWindow->txtMedicalFees->toPlainText(); },
         [this] { typeOver(orderWindow->txtMedicalFees, typed("DR. REYES 5,000")); },
         [storedText] { return storedText("MedicalFees"); }},
        {"the remarks", [this] { return orderWindow->txtRemarks->toPlainText(); },
         [this] { typeOver(orderWindow->txtRemarks, typed("FOR HOME CARE AND REST")); },
         [storedText] { return storedText("Remarks"); }},
    };
    for (const ValueChange& v : kValues)
        saveroads::addValueChange(road, QStringLiteral("the discharge order of visit 240103B"), QStringLiteral("that order"),
                                  v, [this] {
                                      // Whichever value was changed, the send must have changed
                                      // the order already there and not added one.
                                      EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyDischargeNotice "
                                                          "where IdNum = ?",
                                                          {kOrderVisit.idNum})
                                                    .toInt(),
                                                1)
                                          << "the stay's one order";
                                  });
    changedSinceEach(road);
}

// Each of the stay's one records (its profile, its summary, its discharge order):
// a value changed after a stored try, that Save's answer lost too, the value
// changed again; and a record changed or removed on another workstation since.
struct OneRecord {
    // Names the record in a failed test's trace; it takes no part in the checks.
    const char* what;
    // The builder of the record's road, called on the running fixture. The table is made before a
    // fixture exists, so it can hold no finished road, and the functions below take the fixture as
    // an argument for the same reason.
    SaveRoad (WorkspaceSavesOverTheNetwork::*road)();
    // This phrase and the two after it make up the expected words: the record that was stored, the
    // record that the next Save changes, and the value's name.
    const char* stored;
    const char* on;
    const char* name;
    // The value on screen, typed over, and as stored now.
    std::function<QString(WorkspaceSavesOverTheNetwork&)> shown;
    std::function<void(WorkspaceSavesOverTheNetwork&, const QString&)> type;
    // The four queries and statements of a record take one parameter, the stay, which is bound
    // from the field below.
    const char* storedNow;   // a query of the value stored, by the stay
    const char* count;       // the stay's records: one
    const char* stay;
    // The statements of all three records write the same text, 'SEEN ON WARD 3', which the test
    // looks for afterwards. A new record must write it too.
    const char* changeElsewhere;
    const char* removeElsewhere;
    // What the words name the value's line by, where the record has lines.
    std::function<QString(WorkspaceSavesOverTheNetwork&)> line = {};
};
// The entries are filled by position. The summary is the one record with lines, so its count is
// halved: its two lines make one record, a doubled summary of four would make two, and a removed
// one gives none. It is also the one that says how its line is named.
const OneRecord kOneRecords[] = {
    {"the nursing profile", &WorkspaceSavesOverTheNetwork::profile, "the nursing profile of visit 240102B",
     "that profile", "the skin", [](WorkspaceSavesOverTheNetwork& t) { return t.ws->txtSkin->toPlainText(); },
     [](WorkspaceSavesOverTheNetwork& t, const QString& v) { typeOver(t.ws->txtSkin, v); },
     "select PEskin from Station..tbNurseProfile where IDNum = ?", "select count(*) from Station..tbNurseProfile where IDNum = ?",
     kVisit.idNum, "update Station..tbNurseProfile set PEskin = 'SEEN ON WARD 3' where IDNum = ?",
     "delete from Station..tbNurseProfile where IDNum = ?"},
    {"the summary of medicines", &WorkspaceSavesOverTheNetwork::summary, "the summary of medicines of visit 240101B",
     "that summary", "the dosage", [](WorkspaceSavesOverTheNetwork& t) { return t.ws->flxSummary->TextMatrix(2, 4); },
     [](WorkspaceSavesOverTheNetwork& t, const QString& v) { t.typeInSummary(2, 4, v); },
     "select Dosage from Hemodialysis..tbhemosummarymeds where IdNum = ? and RowNumber = 2",
     "select count(*) / 2 from Hemodialysis..tbhemosummarymeds where IdNum = ?", kSummaryVisit.idNum,
     "update Hemodialysis..tbhemosummarymeds set Dosage = 'SEEN ON WARD 3' where IdNum = ? and RowNumber = 2",
     "delete from Hemodialysis..tbhemosummarymeds where IdNum = ?",
     [](WorkspaceSavesOverTheNetwork& t) {
         return QStringLiteral("line 2 (%1): ").arg(t.ws->flxSummary->TextMatrix(2, 2).trimmed());
     }},
    {"the discharge order", &WorkspaceSavesOverTheNetwork::dischargeOrder, "the discharge order of visit 240103B",
     "that order", "the remarks", [](WorkspaceSavesOverTheNetwork& t) { return t.orderWindow->txtRemarks->toPlainText(); },
     [](WorkspaceSavesOverTheNetwork& t, const QString& v) { typeOver(t.orderWindow->txtRemarks, v); },
     "select Remarks from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?",
     "select count(*) from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?", kOrderVisit.idNum,
     "update Hemodialysis..tbKidneyDischargeNotice set Remarks = 'SEEN ON WARD 3' where IdNum = ?",
     "delete from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?"},
};

// The value changed (typed anew as `typedAs`) after a stored try of the record.
saveroads::ValueChange recordChange(WorkspaceSavesOverTheNetwork& t, const OneRecord& k, const char* typedAs) {
    // The record is captured by copy and the fixture by reference. The text is numbered when the
    // change is made and not here, so it belongs to the opening it is typed in. A record without
    // lines passes an empty function for the line's name.
    return {k.name, [&t, k] { return k.shown(t); }, [&t, k, typedAs] { k.type(t, t.typed(typedAs)); },
            [&t, k] { return t.db.scalar(QLatin1String(k.storedNow), {k.stay}).toString(); },
            k.line ? std::function<QString()>([&t, k] { return k.line(t); }) : std::function<QString()>()};
}

TEST_F(WorkspaceSavesOverTheNetwork, AValueChangedTwiceWithASecondLostAnswerBetweenIsChangedOnTheOneStoredRecord) {
    for (const OneRecord& k : kOneRecords) {
        SCOPED_TRACE(k.what);
        road = (this->*k.road)();
        // The road's own changes are dropped, so that the two added below are at 0 and 1, where
        // they are picked up.
        road.changes.clear();
        const auto one = [this, k] { EXPECT_EQ(db.scalar(QLatin1String(k.count), {k.stay}).toInt(), 1) << "one record"; };
        // Both changes are to the same value, first to "FIRST" and then to "SECOND" with the
        // opening's number. The answer to the Save of the first is lost as well, so the second has
        // to build on a record whose present content the window must first find out.
        saveroads::addValueChange(road, QLatin1String(k.stored), QLatin1String(k.on), recordChange(*this, k, "FIRST"), one);
        saveroads::addValueChange(road, QLatin1String(k.stored), QLatin1String(k.on), recordChange(*this, k, "SECOND"), one);
        changedTwice(road, road.changes[0], road.changes[1]);
        // The records share one database and one fixture, so the loop ends at the first failure
        // and does not go on from a state that is already wrong.
        if (HasFailure()) return;
    }
}

TEST_F(WorkspaceSavesOverTheNetwork, ARecordChangedOrRemovedElsewhereSinceItsStoredTryIsToldNeverASecond) {
    // removed chooses between deleting the record and changing it. beforeFound tells when this
    // happens: true while the first save is still in doubt, false once a later Save has found it
    // stored.
    const struct {
        const char* why;
        bool removed, beforeFound;
    } kWays[] = {
        {"changed on another workstation while the save was in doubt", false, true},
        {"changed on another workstation after Save found it stored", false, false},
        {"removed on another workstation after Save found it stored", true, false},
    };
    for (const OneRecord& k : kOneRecords)
        for (const auto& way : kWays) {
            const bool removed = way.removed;
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(k.what), QLatin1String(way.why)).toStdString());
            road = (this->*k.road)();
            road.changes.clear();
            saveroads::addValueChange(road, QLatin1String(k.stored), QLatin1String(k.on), recordChange(*this, k, "MINE"));
            // How many records the stay has after the other workstation's step: one if it was
            // changed, none if it was removed. The steps below share it by reference and run
            // within this call.
            int meanwhile = 0;
            changedElsewhere(
                road, road.changes[0],
                [&] {
                    db.exec(QLatin1String(removed ? k.removeElsewhere : k.changeElsewhere), {k.stay});
                    meanwhile = db.scalar(QLatin1String(k.count), {k.stay}).toInt();
                },
                [&] {
                    // A refused Save must leave the number as it was, so a removed record must not
                    // come back here.
                    EXPECT_EQ(db.scalar(QLatin1String(k.count), {k.stay}).toInt(), meanwhile) << "nothing written";
                    // A removed record has no value left to compare; for a changed one, the other
                    // workstation's text must not have been overwritten.
                    if (!removed) {
                        EXPECT_EQ(db.scalar(QLatin1String(k.storedNow), {k.stay}).toString(), "SEEN ON WARD 3")
                            << "the other workstation's value stands";
                    }
                },
                [&] {
                    // The Save after the refusal goes through: whether the record was changed or
                    // removed in between, the stay has one again, with the nurse's own value in
                    // it.
                    EXPECT_EQ(db.scalar(QLatin1String(k.count), {k.stay}).toInt(), 1) << "Save again: one record";
                    EXPECT_EQ(db.scalar(QLatin1String(k.storedNow), {k.stay}).toString(), typed("MINE"));
                },
                {}, way.beforeFound);
            if (HasFailure()) return;
        }
}

} // namespace workspacesaves
