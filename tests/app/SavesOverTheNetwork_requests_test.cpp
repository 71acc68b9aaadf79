// More windows' saves on a shared server a network away (see SaveRoads.h): the
// medicine and supply requests, the discharge and the user settings, each driven as
// a nurse drives it and shown as the program shows it (modal). Each save is read
// back (stored once, or not at all), and the window is looked at and listened to.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "MainWindowFixture.h"
#include "SaveRoads.h"
#include "discharge/DischargePatient.h"
#include "discharge/frmDischargeMenu.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "requests/RequestEntryGrid.h"
#include "requests/frmRequestEntry.h"
#include "session/Session.h"
#include "session/frmUserSetting.h"
#include "support/ModalAnswers.h"
#include "support/WidgetDriver.h"

// (Named: the test files of a folder are compiled together.)
namespace requestsoverthenetwork {

using saveroads::SaveRoad;
using saveroads::dropWindow;
using saveroads::SavesOverTheNetwork;
using testsupport::Relay;
using testsupport::ModalAnswers;


// ---------------------------------------------------------------------------
// A medicine request and a supply request of one line for the visit 240101B; the
// unit prints the medicine request's form (a found earlier save prints its own).

const struct RequestKind {
    // Shown through SCOPED_TRACE, so a failure inside the shared scenarios names the request it
    // belongs to.
    const char* why;
    // Chooses the window in road(): Pharmacy opens frmPHEntry, the other kind opens frmCSREntry.
    // The texts and cells beside it have to belong to the same kind.
    requests::Kind kind;
    // Bound as RevenueID in the queries that read back, so lines of the other kind on the same
    // visit are not counted.
    const char* revenue;
    // Cell c goes to grid column c + 1: code in 1, name in 2, dosage in 3, quantity in 4, amount
    // in 5, remarks in 6. The other code relies on these places: line[0] is the item, line[2] the
    // dosage, line[3] the quantity. The remarks double as the marker by which the test's own lines
    // are found in the log book.
    QStringList line;     // the grid's cells from the code on
    bool printsForm;
    // Null when no form is printed. The code tests this pointer before it waits for a viewer, so a
    // kind that prints nothing leaves no unanswered expectation behind.
    const char* viewer;
    // After a save in doubt: a line added, and the line's quantity and amount changed.
    QStringList added;
    // Quantity and amount are changed together at the same unit price: 700 for 2 is 350 each, so 3
    // make 1050; for the supply 160 for 2 is 80 each, so 3 make 240.
    const char* quantity;
    // Typed as plain digits but read back with two decimals: "1050" here is "20001 x 3 = 1050.00"
    // in storedChanged.
    const char* amount;
    // What is read back (item x quantity = amount): the line, the line added, the line changed.
    const char* stored;
    // Expected after stored, as the lines are read in LogbookID order and the added one is saved
    // later.
    const char* storedAdded;
    // Expected as the sole line after a change of quantity; a second line with the new quantity
    // beside the old one would fail the comparison.
    const char* storedChanged;
} kRequestKinds[] = {
    {"a medicine request", requests::Kind::Pharmacy, "PH",
     {"20001", "HEPARIN SODIUM", "BID", "2", "700", "OVER THE NETWORK", "0"}, true, "Print Pharmacy Request Form",
     {"20005", "CALCIUM CARBONATE 500 MG TABLET", "TID", "1", "6", "OVER THE NETWORK", "0"}, "3", "1050",
     "20001 x 2 = 700.00", "20005 x 1 = 6.00", "20001 x 3 = 1050.00"},
    {"a supply request", requests::Kind::Supply, "CS",
     {"21003", "AV FISTULA NEEDLE 16G", "", "2", "160", "OVER THE NETWORK"}, false, nullptr,
     {"21004", "BICARBONATE CONCENTRATE, 5 L", "", "1", "640", "OVER THE NETWORK"}, "3", "240",
     "21003 x 2 = 160.00", "21004 x 1 = 640.00", "21003 x 3 = 240.00"},
};

// Drives the request windows for the shared save scenarios. road() packs opening, pressing Save,
// answering and checking into callbacks that read w when they run, so one road serves many
// openings of the window. The helpers below compare the grid with the log book from the stored try
// on.
struct RequestOverTheNetwork : SavesOverTheNetwork {
    // Clears itself when the window is destroyed, which is why the checks assert it before they
    // use it. Every open puts a new window here.
    QPointer<requests::frmRequestEntry> w;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        // A skip or a fatal failure in the base's SetUp only leaves that function, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Clears the billing and discharge dates of the visit, so the requests are made on a visit
        // that is neither billed nor discharged, whatever the data held before.
        db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
        // The session state is shared by the whole program, so the values the request windows are
        // to work with are set anew before every test.
        session::State& s = session::state();
        s.UnitStationID = QStringLiteral("HD");
        s.RequestRevenueID = QStringLiteral("HD");
        s.AllowZeroOnHand = QStringLiteral("True");
    }
    void TearDown() override {
        // The window goes before the base takes down what it set up, so no window outlives the
        // connection it works on.
        dropWindow(w);
        SavesOverTheNetwork::TearDown();
    }

    // The callbacks keep a reference to k, so k has to outlive the road. The entries of
    // kRequestKinds do; a temporary RequestKind would leave them dangling.
    SaveRoad road(const RequestKind& k) {
        SaveRoad road;
        road.entry = k.kind == requests::Kind::Pharmacy ? QStringLiteral("the medicine request")
                                                         : QStringLiteral("the supply request");
        // An ASSERT inside this callback ends the callback and nothing more. A caller that goes on
        // afterwards has to ask HasFatalFailure first, or it would work on a window that was not
        // opened.
        road.open = [this, &k] {
            // Set at every opening, because the session state is shared and the two kinds differ:
            // without it the supply request would inherit the printing left on by the medicine
            // request.
            session::state().AllowPrintRequestForm = k.printsForm;
            const requests::Patient visit{QStringLiteral("00012345"), QStringLiteral("240101B")};
            if (k.kind == requests::Kind::Pharmacy)
                w = new requests::frmPHEntry(visit);
            else
                w = new requests::frmCSREntry(visit);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            ui::FlexGrid* g = w->mshflexEntry;
            // The first request line is row 1 and its code column 1, so both start one further
            // than the list of cells does.
            for (int c = 0; c < k.line.size(); ++c) g->setTextMatrix(1, c + 1, k.line[c]);
        };
        road.press = [this] { QTest::mouseClick(w->cmdSave, Qt::LeftButton); };
        road.ask = validating("1001", "nurse1");
        // The answers are queued in the order the program shows its windows: first the message,
        // then, for the medicine request, the viewer of the printed form, which is closed so that
        // the modal run can end.
        road.tellSaved = [&k](ModalAnswers& a) {
            a.click(QStringLiteral("Successfully Saved..."), QStringLiteral("OK"));
            if (k.viewer) a.drive(QLatin1String(k.viewer), [](QWidget* viewer) { viewer->close(); });
        };
        // Counts by item and remarks over the whole visit, so lines of earlier scenarios are in it
        // too. The number means something only against the count taken before the save, as in
        // before + 1.
        road.rows = [this, &k] {
            return db.scalar("select count(*) from Hemodialysis..tbhemodialysisLogbook where IdNum = '240101B' and "
                             "RevenueID = ? and ItemID = ? and Remarks = 'OVER THE NETWORK'",
                             {QLatin1String(k.revenue), k.line[0]})
                .toInt();
        };
        // For a save that was not completed: the window is still open, the line typed is still in
        // row 1 and Save can be pressed again.
        road.expectTyped = [this, &k] {
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 1), k.line[0]);
            EXPECT_TRUE(w->cmdSave->isEnabled()) << "the window stays usable";
        };
        // The window is closed but not yet destroyed at this point; a null w would mean that it
        // was deleted with its close, and its result could not be read.
        road.expectSaved = [this] {
            ASSERT_TRUE(w);
            EXPECT_EQ(w->result(), QDialog::Accepted);
            EXPECT_FALSE(w->isVisible()) << "the window closes after its save";
        };
        road.close = [this] { QTest::mouseClick(w->vkcmdClose, Qt::LeftButton); };
        road.drop = [this] { dropWindow(w); };
        road.changes = changes(k);
        return road;
    }

    // The log-book line of the stored try: what is read back starts there.
    qint64 storedTry = 0;
    // Has to run after the save in doubt was stored and before anything else is saved for that
    // item, since it takes the item's newest line as the start. That is why the changes below call
    // it before they touch the grid.
    void markTheStoredTry(const RequestKind& k) {
        storedTry = db.scalar("select max(LogbookID) from Hemodialysis..tbhemodialysisLogbook where IdNum = '240101B' "
                              "and RevenueID = ? and ItemID = ?",
                              {QLatin1String(k.revenue), k.line[0]})
                        .toLongLong();
    }
    // The request lines from the stored try on, as "item x quantity = amount".
    QStringList storedSinceTheTry(const RequestKind& k) {
        // Starting at storedTry leaves out the lines of earlier scenarios on the same visit. The
        // filter on the remarks means that a line whose remarks were changed is not found here;
        // storedValuesSinceTheTry reads such a line.
        const db::Recordset rs = db.query(
            "select ItemID, Quantity, Amount from Hemodialysis..tbhemodialysisLogbook where IdNum = '240101B' and "
            "RevenueID = ? and Remarks = 'OVER THE NETWORK' and LogbookID >= ? order by LogbookID",
            {QLatin1String(k.revenue), storedTry});
        QStringList lines;
        // Gives the wording of the expected texts: a quantity of 2 and an amount of 700 become
        // "20001 x 2 = 700.00", whatever number of decimals the columns hold.
        for (int r = 0; r < rs.RecordCount(); ++r)
            lines << QStringLiteral("%1 x %2 = %3")
                         .arg(rs.value(r, 0).toString().trimmed(), QString::number(rs.value(r, 1).toDouble()),
                              QString::number(rs.value(r, 2).toDouble(), 'f', 2));
        return lines;
    }
    // The dosage and remarks of the request's item from the stored try on: "BID / OVER THE NETWORK".
    QStringList storedValuesSinceTheTry(const RequestKind& k) {
        // Filters by item and not by remarks, because the remarks are one of the two values that
        // the cases change.
        const db::Recordset rs = db.query(
            "select Dosage, Remarks from Hemodialysis..tbhemodialysisLogbook where IdNum = '240101B' and RevenueID = ? "
            "and ItemID = ? and LogbookID >= ? order by LogbookID",
            {QLatin1String(k.revenue), k.line[0], storedTry});
        QStringList lines;
        for (int r = 0; r < rs.RecordCount(); ++r)
            lines << rs.value(r, 0).toString().trimmed() + QStringLiteral(" / ") + rs.value(r, 1).toString().trimmed();
        return lines;
    }
    // The grid's complete lines as "item x quantity".
    QStringList onScreen() {
        // Goes through the entry's complete lines, so an empty row at the end of the grid does not
        // count. Only code and quantity are compared; a changed dosage or remark leaves this list
        // as it was.
        QStringList lines;
        for (const requests::Line& l : w->entry().completeLines()) lines << l.code + QStringLiteral(" x ") + l.quantity;
        return lines;
    }
    void typeLine(int row, const QStringList& cells) {
        ui::FlexGrid* g = w->mshflexEntry;
        // Rows are counted from 0 with the request lines from 1 on, so writing to row 2 needs 3
        // rows. The grid is only made larger here, never cut.
        if (g->Rows() <= row) g->setRows(row + 1);
        for (int c = 0; c < cells.size(); ++c) g->setTextMatrix(row, c + 1, cells[c]);
    }

    // Each change gives, in order, its name, the step that makes it, how the stored save is named,
    // what is said to be left for Save, the check of the window, the check of the database and the
    // answers to further windows. For the medicine request the words are built from "20001 x 2",
    // "20005 x 1" and "20001 x 3".
    std::vector<SaveRoad::Change> changes(const RequestKind& k) {
        const QString line = k.line[0] + QStringLiteral(" x ") + k.line[3];
        const QString added = k.added[0] + QStringLiteral(" x ") + k.added[3];
        const QString changed = k.line[0] + QStringLiteral(" x ") + QLatin1String(k.quantity);
        // Stays empty for the kind that prints nothing, so no viewer is waited for there.
        std::function<void(ModalAnswers&)> shows;
        if (k.viewer)
            shows = [&k](ModalAnswers& a) { a.drive(QLatin1String(k.viewer), [](QWidget* viewer) { viewer->close(); }); };
        return {
            {"a line added: it alone is left, and stored once on its own",
             [this, &k] {
                 markTheStoredTry(k);
                 typeLine(2, k.added);
             },
             QStringLiteral("the request of ") + line, added,
             [this, added] { EXPECT_EQ(onScreen(), QStringList{added}); },
             [this, &k] { EXPECT_EQ(storedSinceTheTry(k), (QStringList{k.stored, k.storedAdded})); }, shows},
            {"a quantity changed: the stored line is changed, never a second",
             [this, &k] {
                 // The amount is written as well as the quantity. The stored line is expected to
                 // carry both, "20001 x 3 = 1050.00" in place of "20001 x 2 = 700.00".
                 markTheStoredTry(k);
                 w->mshflexEntry->setTextMatrix(1, 4, QLatin1String(k.quantity));
                 w->mshflexEntry->setTextMatrix(1, 5, QLatin1String(k.amount));
             },
             QStringLiteral("the request of ") + line, changed + QStringLiteral(" in place of the stored ") + line,
             [this, changed] { EXPECT_EQ(onScreen(), QStringList{changed}); },
             [this, &k] { EXPECT_EQ(storedSinceTheTry(k), QStringList{k.storedChanged}); }, shows},
            {"a line removed, another typed in its place: the removed one is stored and said so",
             [this, &k] {
                 // Writing another item over row 1 takes the first one off the screen, but its
                 // stored line stays. Two lines are therefore read back, first the stored one,
                 // then the one typed in its place.
                 markTheStoredTry(k);
                 typeLine(1, k.added);
             },
             QStringLiteral("the request of %1 (%1, which you removed since, stays requested)").arg(line), added,
             [this, added] { EXPECT_EQ(onScreen(), QStringList{added}); },
             [this, &k] { EXPECT_EQ(storedSinceTheTry(k), (QStringList{k.stored, k.storedAdded})); }, shows},
            // Every value of a line counts: its dosage or its remarks changed alone is named, and
            // changed on the stored line.
            {"its dosage changed: the stored line is changed, never a second",
             [this, &k] {
                 // QID differs from the dosage of both kinds, BID and blank, so it is a real
                 // change for each. The blank one is named "(blank)" in the message. Item and
                 // quantity stay as they were, so the screen still reads "20001 x 2".
                 markTheStoredTry(k);
                 w->mshflexEntry->setTextMatrix(1, 3, QStringLiteral("QID"));
             },
             QStringLiteral("the request of ") + line,
             QStringLiteral("%1 (the dosage %2, which you changed to QID) in place of the stored %1")
                 .arg(line, k.line[2].isEmpty() ? QStringLiteral("(blank)") : k.line[2]),
             [this, line] { EXPECT_EQ(onScreen(), QStringList{line}); },
             [this, &k] { EXPECT_EQ(storedValuesSinceTheTry(k), QStringList{"QID / OVER THE NETWORK"}); }, shows},
            {"its remarks changed: the stored line is changed, never a second",
             [this, &k] {
                 // From the next save on this line no longer carries the marker OVER THE NETWORK,
                 // so rows() and storedSinceTheTry() do not find it any more. It is read back by
                 // its item instead.
                 markTheStoredTry(k);
                 w->mshflexEntry->setTextMatrix(1, 6, QStringLiteral("AFTER MEALS"));
             },
             QStringLiteral("the request of ") + line,
             QStringLiteral("%1 (the remarks OVER THE NETWORK, which you changed to AFTER MEALS) in place of the stored %1")
                 .arg(line),
             [this, line] { EXPECT_EQ(onScreen(), QStringList{line}); },
             [this, &k] {
                 // The supply request has no dosage, so its expected text begins with the
                 // separator: " / AFTER MEALS". For the medicine request it is "BID / AFTER
                 // MEALS".
                 EXPECT_EQ(storedValuesSinceTheTry(k), QStringList{k.line[2].trimmed() + " / AFTER MEALS"});
             },
             shows},
        };
    }
};

TEST_F(RequestOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    for (const RequestKind& k : kRequestKinds) {
        SCOPED_TRACE(k.why);
        const SaveRoad r = road(k);
        // Both kinds run on the same visit one after the other. They stay apart because each road
        // counts by its own revenue and item.
        everyScenario(r);
        if (HasFatalFailure()) return;
    }
}

// A line removed from the middle of the request's grid (Delete, Yes), lines below it,
// after a save whose answer was lost, and the line below raised: each row keeps its
// line's identity, the removed line stays requested and is said so, and Save as told
// changes the raised line where it is stored. Every line requested once.
TEST_F(RequestOverTheNetwork, ALineRemovedFromTheMiddleAfterALostAnswerIsNeverRequestedTwice) {
    // The supply request prints no form, so the message after its save is the only window to
    // answer and the steps below stay short.
    const RequestKind& k = kRequestKinds[1];
    const SaveRoad r = road(k);
    r.open();
    ASSERT_FALSE(HasFatalFailure());
    typeLine(2, {"21004", "BICARBONATE CONCENTRATE, 5 L", "", "1", "640", "OVER THE NETWORK"});
    typeLine(3, {"21001", "BLOOD LINE SET", "", "1", "500", "OVER THE NETWORK"});
    // The connection is cut after the commit, so the server holds all three lines while the window
    // can only say that the outcome is unknown. The read back below proves the first half, the
    // message shown the second.
    const QStringList shown = save(r, told(db::outcomeUnknownMessage(), r), [this] {
        relay().cutAtNextCommit(Relay::Cut::AfterCommit);
        relay().holdOff();
    });
    relay().letIn();
    ASSERT_TRUE(shown.contains(db::outcomeUnknownMessage())) << shown.join(" | ").toStdString();
    // Marks the line of 21003, the first of the three. The other two are found from there because
    // they were stored after it with higher numbers.
    markTheStoredTry(k);
    ASSERT_EQ(storedSinceTheTry(k), (QStringList{"21003 x 2 = 160.00", "21004 x 1 = 640.00", "21001 x 1 = 500.00"}));
    ui::FlexGrid* g = w->mshflexEntry;
    // The identities are taken before the delete to compare with afterwards. They have to be set
    // and all different, otherwise the checks that follow could pass with rows mixed up.
    const qint64 ids[] = {g->RowData(1), g->RowData(2), g->RowData(3)};
    EXPECT_TRUE(ids[0] && ids[1] && ids[2] && ids[0] != ids[1] && ids[1] != ids[2] && ids[0] != ids[2]);
    // Delete works on the current row, so the middle line is chosen first.
    g->setRow(2);
    {
        // The answers have to be ready before the click: the question is modal, so the click does
        // not return until it has been answered.
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        answers.click(QStringLiteral("Are you sure to delete the request?"), QStringLiteral("Yes"));
        QTest::mouseClick(w->vkcmdDelete, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 10000));
    }
    ASSERT_EQ(g->TextMatrix(2, 1), "21001") << "the line below moved up";
    EXPECT_EQ(g->RowData(1), ids[0]);
    // Identity 2 went with the removed line. Had the rows kept their identities by position, the
    // raised 21001 would be taken for 21004 and the wrong stored line would be changed.
    EXPECT_EQ(g->RowData(2), ids[2]) << "the line below keeps its identity in its new row";
    // Twice the quantity at the same unit price: 1 for 500 becomes 2 for 1000.
    g->setTextMatrix(2, 4, QStringLiteral("2"));
    g->setTextMatrix(2, 5, QStringLiteral("1000"));
    // Names both sides: the stored save with all three lines as they were, with the removed one
    // pointed out, and what is still left to save, which is the raised line alone.
    const QString words = db::earlierSaveStoredSplitMessage(
        QStringLiteral("the request of 21003 x 2, 21004 x 1, 21001 x 1 (21004 x 1, which you removed since, stays requested)"),
        QStringLiteral("21001 x 2 in place of the stored 21001 x 1"));
    // This save ends with the message and is not answered with the one for success. The raised
    // line stays on screen, and it takes the save after it to store the change.
    const QStringList again = save(r, [&words](ModalAnswers& a) { a.click(words, QStringLiteral("OK")); });
    EXPECT_TRUE(again.contains(words)) << again.join(" | ").toStdString();
    EXPECT_EQ(onScreen(), QStringList{"21001 x 2"});
    save(r, r.tellSaved);
    // 21004 is still there although its row was deleted, just as the message said, and 21001 has
    // kept its place in the order because its own line was changed.
    EXPECT_EQ(storedSinceTheTry(k), (QStringList{"21003 x 2 = 160.00", "21004 x 1 = 640.00", "21001 x 2 = 1000.00"}))
        << "each line requested once, the raised one changed where it is stored";
    r.drop();
}

// Found stored with nothing changed since, the request closes as after its save: a
// close that reaches it once more (from the window system) asks nothing of the lines
// its stored save holds, and nothing is requested twice.
TEST_F(RequestOverTheNetwork, FoundStoredAndClosedAClosingThatComesAgainAsksNothing) {
    const RequestKind& k = kRequestKinds[1];
    const SaveRoad r = road(k);
    // Gives the count of stored lines from before the save in doubt, the base for the check at the
    // end.
    const int before = saveInDoubt(r, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    // The second press of Save finds the first one stored and nothing changed, so the window
    // closes as accepted without writing a second line.
    save(r, foundStored(r));
    r.expectSaved();
    // Shows the closed window once more, so that a further close goes through its closing code
    // again instead of meeting a hidden window.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers none(1000);   // any question fails it
        // The close runs from the event loop while qWait is turning it, as one from the window
        // system would. With w as the context the call is dropped if the window is gone by then.
        QTimer::singleShot(0, w, [this] { w->close(); });
        QTest::qWait(300);
    }
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(r.rows(), before + 1) << "requested once";
    r.drop();
}

TEST_F(RequestOverTheNetwork, ASaveTakesAFewRoundTrips) {
    for (const RequestKind& k : kRequestKinds) {
        SCOPED_TRACE(k.why);
        // An EXPECT, so a kind that takes too many round trips does not keep the other from being
        // measured; only a fatal failure ends the loop.
        EXPECT_LE(roundTripsOfASave(road(k)), saveroads::kSaveRoundTrips);
        if (HasFatalFailure()) return;
    }
}

// ---------------------------------------------------------------------------
// A discharge: a registered visit cleared by Billing, one for each save

const QString kDischargeQuestion = QStringLiteral("The Patient is about to be discharged. Do you want to proceed?");

// Drives the discharge window. A stay can be discharged once, so every open writes a new patient
// and stay and the callbacks work on the latest one, named by stay(). The road is a member here,
// because its changes fill in their expected words while it runs.
struct DischargeOverTheNetwork : SavesOverTheNetwork {
    QPointer<frmDischargeMenu> w;
    // The number of the latest stay, raised by every open. Stay 1 gets the visit 771001B, the
    // hospital number 00077101 and the HemoNum 7711. gtest makes a new fixture for each test, so
    // the count starts again at 0.
    int stays = 0;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        road.entry = QStringLiteral("the discharge");
        road.open = [this] {
            ++stays;
            const QString hosp = QStringLiteral("000771%1").arg(stays, 2, 10, QLatin1Char('0'));
            const QString id = QStringLiteral("7710%1B").arg(stays, 2, 10, QLatin1Char('0'));
            // Admitted two days ago at 08:00 and billed a day later, so a discharge today at 00:01
            // still comes after both. The test that changes each value moves the time there.
            const QDateTime admitted(QDate::currentDate().addDays(-2), QTime(8, 0));
            db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, "
                    "BirthDate, Age, ZipCode, AccountNum) values (?, 'SANTOS', 'MARIA', 'CRUZ', 'F', '1', ?, '45', '1400', ?)",
                    {hosp, QDate(1980, 2, 3), hosp});
            db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, BillingDate, OPDStatus, "
                    "DoctorID1, HemoNum) values (?, ?, ?, ?, ?, 'H', 'D0101', ?)",
                    {id, hosp, hosp, admitted, admitted.addDays(1), QStringLiteral("771%1").arg(stays)});
            db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, PatientType, AccountNum) "
                    "values (?, ?, ?, ?, 'O', ?)",
                    {QStringLiteral("771%1").arg(stays), hosp, id, admitted, hosp});
            w = new frmDischargeMenu(discharge::LoadDischargePatient(hosp, id, QStringLiteral("SANTOS, MARIA CRUZ")));
            w->setModal(true);   // as the discharge's opener runs it
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            // findText gives -1 for a text that is not in the list and the box would then be left
            // without a choice. The two asserts below stop the scenario in that case.
            w->cmbResult->setCurrentIndex(w->cmbResult->findText(QStringLiteral("Recovered")));
            w->cmbDisposition->setCurrentIndex(w->cmbDisposition->findText(QStringLiteral("Discharged")));
            ASSERT_GE(w->cmbResult->currentIndex(), 0);
            ASSERT_GE(w->cmbDisposition->currentIndex(), 0);
            QTest::keyClicks(w->txtRemarks, QStringLiteral("HOME WITH FAMILY"));
        };
        road.press = [this] { QTest::mouseClick(w->cmdOptions[0], Qt::LeftButton); };
        // The question comes before the validation. The step that disturbs the network is handed
        // on to the validation's answers, so it does not run while the question is still open.
        road.ask = [](ModalAnswers& a, std::function<void()> arm) {
            a.click(kDischargeQuestion, QStringLiteral("Yes"));
            validating("1001", "nurse1")(a, std::move(arm));
        };
        road.tellSaved = [](ModalAnswers& a) {
            a.click(QStringLiteral("Patient Successfully Discharged !"), QStringLiteral("OK"));
        };
        // Counts the log lines of all stays of this test, so the number grows from scenario to
        // scenario and is compared with the one before the save.
        road.rows = [this] {
            return db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks like 'Discharge Patient : 7710%'")
                .toInt();
        };
        road.expectTyped = [this] {
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->txtRemarks->text(), "HOME WITH FAMILY");
            EXPECT_EQ(w->cmbResult->currentText(), "Recovered");
        };
        // The window alone does not prove the save, so the discharge date of this very stay is
        // read as well.
        road.expectSaved = [this] {
            ASSERT_TRUE(w);
            EXPECT_EQ(w->result(), QDialog::Accepted);
            EXPECT_FALSE(w->isVisible()) << "the window closes after its save";
            const QString id = QStringLiteral("7710%1B").arg(stays, 2, 10, QLatin1Char('0'));
            EXPECT_FALSE(db.scalar("select DcrDate from Hemodialysis..tbHemoMaster where IdNum = ?", {id}).isNull());
        };
        road.close = [this] { QTest::mouseClick(w->cmdOptions[1], Qt::LeftButton); };
        road.drop = [this] { dropWindow(w); };
        // The stay's discharge is one record: a value changed after the stored try changes it.
        const auto change = [this](size_t i, const std::function<void()>& make) {
            return [this, i, make] {
                road.changes[i].stored = QStringLiteral("the discharge of %1").arg(stay());
                make();
            };
        };
        // The stored discharge is told, but the new value is not saved yet. The window has to stay
        // open so that the next Save can write it.
        const auto stillOnScreen = [this] {
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isVisible()) << "the change stays for its own save";
        };
        // The third value, the name of the stored save, is left empty here because change() fills
        // it in. Changes put in another order need their indexes changed too.
        road.changes = {
            {"the remarks changed: that discharge is changed, never a second",
             change(0, [this] { w->txtRemarks->setText(QStringLiteral("HOME WITH DAUGHTER")); }), {},
             QStringLiteral("the remarks HOME WITH FAMILY, which you changed to HOME WITH DAUGHTER, which Save changes "
                            "on that discharge"),
             stillOnScreen,
             [this] { expectOneDischarge("DischargeRemarks", QStringLiteral("HOME WITH DAUGHTER")); }},
            {"the result changed: that discharge is changed, never a second",
             change(1, [this] { w->cmbResult->setCurrentIndex(w->cmbResult->findText(QStringLiteral("Improved"))); }), {},
             QStringLiteral("the result Recovered, which you changed to Improved, which Save changes on that discharge"),
             stillOnScreen,
             [this] { expectOneDischarge("ResultID", QStringLiteral("2")); }},
        };
    }
    // Has to build the number as open does, for it is how the checks find the stay just opened.
    QString stay() const { return QStringLiteral("7710%1B").arg(stays, 2, 10, QLatin1Char('0')); }
    // One discharge of the stay, with the value typed last, and one line of its first save.
    void expectOneDischarge(const char* column, const QString& value) {
        // A column name cannot be bound as a parameter, so it is put into the statement itself;
        // the callers pass literals. The stored value is trimmed before it is compared.
        EXPECT_EQ(db.scalar(QStringLiteral("select %1 from Hemodialysis..tbHemoMaster where IdNum = ?").arg(QLatin1String(column)),
                            {stay()})
                      .toString()
                      .trimmed(),
                  value);
        EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoMaster where IdNum = ?", {stay()}).toInt(), 1);
        // The later change may not log a second discharge. The text is compared whole, so other
        // stays do not count.
        EXPECT_EQ(db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = ?",
                            {QStringLiteral("Discharge Patient : ") + stay()})
                      .toInt(),
                  1)
            << "discharged once";
        EXPECT_FALSE(db.scalar("select DcrDate from Patient_Data..tbOutPatient where IdNum = ?", {stay()}).isNull());
    }
    void TearDown() override {
        dropWindow(w);
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(DischargeOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// Every value of the discharge the nurse can change, changed alone after a stored
// save: named as it was and as chosen, changed on the stay's one discharge by the
// next Save, read back. (The transfer is sent as the window holds it: no box takes it.)
TEST_F(DischargeOverTheNetwork, EachValueChangedAloneIsNamedAndChangedOnTheStoredDischarge) {
    // The C locale keeps the format the same on every machine: 13:05 reads "01:05 PM". Seconds are
    // left out, so two times within the same minute compare as equal.
    const QLocale c = QLocale::c();
    const auto when = [c](const QDateTime& t) { return c.toString(t, QStringLiteral("MM/dd/yyyy hh:mm AP")); };
    const auto stored = [this](const char* column) {
        return db.scalar(QStringLiteral("select %1 from Hemodialysis..tbHemoMaster where IdNum = ?").arg(QLatin1String(column)),
                         {stay()});
    };
    // The record keeps a number while the window shows a name, so the number is looked up in its
    // table. For the result, the stored ResultID finds the Result text in tbAdmResult.
    const auto named = [this, stored](const char* table, const char* key, const char* name, const char* column) {
        return db.scalar(QStringLiteral("select %1 from Patient_Data..%2 where %3 = ?")
                             .arg(QLatin1String(name), QLatin1String(table), QLatin1String(key)),
                         {stored(column).toString().trimmed()})
            .toString();
    };
    const auto oneDischarge = [this] {
        EXPECT_EQ(db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = ?",
                            {QStringLiteral("Discharge Patient : ") + stay()})
                      .toInt(),
                  1)
            << "discharged once, changed since";
    };
    const auto choose = [](QComboBox* box, const char* text) { box->setCurrentIndex(box->findText(QLatin1String(text))); };
    // Date and time are two boxes on the window but one value in the record, so both are joined
    // before they are compared.
    const auto dischargedAt = [this, when] { return when(QDateTime(w->dtpDCR[0]->date(), w->dtpDCR[1]->time())); };
    // Drops the two changes put there by SetUp; this test brings its own list.
    road.changes.clear();
    // Each entry gives the name used in the message, how the window shows the value, how it is
    // changed and how the stored value is read in the same wording. The value before and after can
    // then be compared as text.
    const QList<saveroads::ValueChange> kValues = {
        {"the discharge date and time", dischargedAt,
         [this] { w->dtpDCR[0]->setDate(w->dtpDCR[0]->date().addDays(-1)); },
         [stored, when] { return when(stored("DcrDate").toDateTime()); }},
        {"the discharge date and time", dischargedAt, [this] { w->dtpDCR[1]->setTime(QTime(0, 1)); },
         [stored, when] { return when(stored("DcrDate").toDateTime()); }},
        {"the result", [this] { return w->cmbResult->currentText(); }, [this, choose] { choose(w->cmbResult, "Improved"); },
         [named] { return named("tbAdmResult", "ResultID", "Result", "ResultID"); }},
        {"the disposition", [this] { return w->cmbDisposition->currentText(); },
         [this, choose] { choose(w->cmbDisposition, "Absconded"); },
         [named] { return named("tbAdmDisposition", "DispositionID", "Disposition", "DispositionID"); }},
        {"the manner of discharge",
         [this] {
             // The chosen button's caption is the value. No button chosen gives an empty text.
             for (QRadioButton* b : w->OptMDischarge)
                 if (b->isChecked()) return b->text();
             return QString();
         },
         [this] {
             // Chosen by keyboard, as a nurse could: Space checks the radio button that has the
             // focus.
             w->OptMDischarge[3]->setFocus();
             QTest::keyClick(w->OptMDischarge[3], Qt::Key_Space);
         },
         [this, stored] {
             // Stored from 1 to 6 while the buttons count from 0, so the button at index 3 is
             // stored as 4. A blank or unexpected value gives 0 or a number out of range, and the
             // empty text then fails the comparison instead of reaching outside the buttons.
             const int manner = stored("MannerOfDischarge").toString().toInt();
             return manner >= 1 && manner <= 6 ? w->OptMDischarge[size_t(manner - 1)]->text() : QString();
         }},
        {"the remarks", [this] { return w->txtRemarks->text(); },
         [this] {
             // Everything is selected first so that typing replaces the old remarks; otherwise the
             // new words would be added to them.
             w->txtRemarks->setFocus();
             w->txtRemarks->selectAll();
             QTest::keyClicks(w->txtRemarks, QStringLiteral("HOME WITH DAUGHTER"));
         },
         [stored] { return stored("DischargeRemarks").toString(); }},
    };
    for (const saveroads::ValueChange& v : kValues)
        saveroads::addValueChange(road, QStringLiteral("the discharge of %1").arg(QStringLiteral("7710xxB")),
                                  QStringLiteral("that discharge"), v, oneDischarge);
    // The stay named as each case opens it.
    for (SaveRoad::Change& change : road.changes) {
        // Copied before it is replaced, so the wrapper calls the earlier step and not itself.
        const auto make = change.make;
        change.make = [this, make, &change] {
            change.stored = QStringLiteral("the discharge of %1").arg(stay());
            make();
        };
    }
    changedSinceEach(road);

    // A patient who died: the time of death changed alone.
    SaveRoad died = road;
    // Takes the ordinary opening and then chooses Died, which brings up the fields for the time of
    // death. Without that choice there would be no such value to change.
    died.open = [this, open = road.open, choose] {
        open();
        choose(w->cmbResult, "Died");
        ASSERT_FALSE(w->Frame7->isHidden()) << "the expired details show";
    };
    // The road's own check expects Recovered and would fail here, so it is replaced by one for
    // Died.
    died.expectTyped = [this] {
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->cmbResult->currentText(), "Died");
    };
    // The copied changes refer to the elements of the first road, so they are dropped before the
    // one for the time of death is added.
    died.changes.clear();
    saveroads::addValueChange(
        died, QString(), QStringLiteral("that discharge"),
        {"the date and time of death", [this, when] { return when(QDateTime(w->dtpDOD->date(), w->dtpTOD->time())); },
         [this] { w->dtpTOD->setTime(QTime(5, 30)); }, [stored, when] { return when(stored("DeathDate").toDateTime()); }},
        oneDischarge);
    const auto make = died.changes[0].make;
    // Writes into died and not into road, because died is the road that is run. It is a local
    // object, which is enough since the run ends before the test does.
    died.changes[0].make = [this, make, &died] {
        died.changes[0].stored = QStringLiteral("the discharge of %1").arg(stay());
        make();
    };
    changedSinceEach(died);
}

// From the button: the stay's pending requests with the registration, the
// validation, the validated nurse's rights, the save (the stay's checks with its
// writes, the commit) and the patient list read again.
TEST_F(DischargeOverTheNetwork, ASaveTakesAFewRoundTrips) {
    EXPECT_LE(roundTripsOfASave(road), saveroads::kSaveRoundTrips);
}

// The remarks changed after a stored discharge, that Save's answer lost too, changed
// again: the stay's one discharge holds them as typed last, discharged once.
TEST_F(DischargeOverTheNetwork, RemarksChangedTwiceWithASecondLostAnswerBetweenChangeTheOneDischarge) {
    road.changes.clear();
    // Both changes carry the same check, for HOME WITH SON, which holds only once the second
    // change has been stored.
    for (const char* remarks : {"HOME WITH DAUGHTER", "HOME WITH SON"})
        saveroads::addValueChange(
            road, QString(), QStringLiteral("that discharge"),
            {"the remarks", [this] { return w->txtRemarks->text(); }, [this, remarks] { w->txtRemarks->setText(QLatin1String(remarks)); },
             [this] {
                 return db.scalar("select DischargeRemarks from Hemodialysis..tbHemoMaster where IdNum = ?", {stay()}).toString();
             }},
            [this] { expectOneDischarge("DischargeRemarks", QStringLiteral("HOME WITH SON")); });
    const auto make0 = road.changes[0].make, make1 = road.changes[1].make;
    // Both changes are made on the same stay, so the first one names it for both as soon as its
    // number is known.
    road.changes[0].make = [this, make0] {
        road.changes[0].stored = road.changes[1].stored = QStringLiteral("the discharge of %1").arg(stay());
        make0();
    };
    changedTwice(road, road.changes[0], road.changes[1]);
}

// The stay's discharge changed or undone on another workstation after the nurse's
// change was left to change it: refused in words, nothing written over it.
TEST_F(DischargeOverTheNetwork, ADischargeChangedOrUndoneElsewhereSinceItsStoredSaveIsToldNeverWrittenOver) {
    // Each case is another workstation's write, done directly in the database. In the first the
    // discharge stands with other remarks; in the second it is gone, with its date, result,
    // disposition and remarks emptied.
    const struct {
        const char* why;
        const char* meanwhile;
        bool stillDischarged;   // Save again: that discharge stands, else the stay is discharged anew as typed
    } kCases[] = {
        {"its remarks changed on another workstation",
         "update Hemodialysis..tbHemoMaster set DischargeRemarks = 'SEEN ON WARD 3' where IdNum = ?", true},
        {"undone on another workstation",
         "update Hemodialysis..tbHemoMaster set DcrDate = null, ResultID = null, DispositionID = null, "
         "DischargeRemarks = null where IdNum = ?",
         false},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        road.changes.clear();
        // The reader of the stored value gives an empty text here; the record itself is checked by
        // the steps handed to changedElsewhere below.
        saveroads::addValueChange(road, QString(), QStringLiteral("that discharge"),
                                  {"the remarks", [this] { return w->txtRemarks->text(); },
                                   [this] { w->txtRemarks->setText(QStringLiteral("HOME WITH DAUGHTER")); }, [] { return QString(); }});
        const auto make = road.changes[0].make;
        road.changes[0].make = [this, make] {
            road.changes[0].stored = QStringLiteral("the discharge of %1").arg(stay());
            make();
        };
        // Shared by the steps below through references: set by the one that plays the other
        // workstation, compared by the one that follows. It has to be declared outside them and
        // live through the whole call.
        QVariant remarksMeanwhile;
        changedElsewhere(
            road, road.changes[0],
            [&] {
                db.exec(QLatin1String(k.meanwhile), {stay()});
                // Read back instead of assumed, so the same check serves both cases: SEEN ON WARD
                // 3 in the first, null in the second.
                remarksMeanwhile = db.scalar("select DischargeRemarks from Hemodialysis..tbHemoMaster where IdNum = ?", {stay()});
            },
            [&] {
                EXPECT_EQ(db.scalar("select DischargeRemarks from Hemodialysis..tbHemoMaster where IdNum = ?", {stay()}),
                          remarksMeanwhile)
                    << "nothing written over it";
            },
            [&] {
                // After another Save the outcomes part: a discharge that stands keeps the other
                // workstation's remarks, while one that was undone is made anew with the nurse's
                // HOME WITH DAUGHTER.
                EXPECT_EQ(db.scalar("select DischargeRemarks from Hemodialysis..tbHemoMaster where IdNum = ?", {stay()})
                              .toString(),
                          k.stillDischarged ? QStringLiteral("SEEN ON WARD 3") : QStringLiteral("HOME WITH DAUGHTER"));
                EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoMaster where IdNum = ?", {stay()}).toInt(), 1);
            },
            [&](ModalAnswers& a) {
                // The next Save is answered to match: the message of success when the stay is
                // discharged anew, or the refusal that the patient is already discharged.
                if (!k.stillDischarged) road.tellSaved(a);
                else a.click(QStringLiteral("Patient is already Discharge."), QStringLiteral("OK"));
            });
        if (HasFailure()) return;
    }
}

// ---------------------------------------------------------------------------
// The user settings: the clerk 1003 given the Reports right (or it taken back),
// each save one audit line

struct UserSettingOverTheNetwork : SavesOverTheNetwork {
    // The window stays open after its save and starts over empty. The success check of this road
    // therefore looks at cleared boxes and not at a closed dialog, and the employee's one row is
    // the record that the later changes work on.
    QPointer<frmUserSetting> w;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        road.entry = QStringLiteral("the user settings");
        road.open = [this] {
            w = new frmUserSetting;
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            {
                // The search dialog is modal and opens from the Return key, so what is to be done
                // in it has to be set up before the key is pressed.
                ModalAnswers search;
                search.drive(QStringLiteral("frmUserSearching"), [](QWidget* dialog) {
                    testsupport::click(testsupport::find<QPushButton>(dialog, "cmdSelect"));
                });
                testsupport::typeText(w->txtSeach, QStringLiteral("1003"));
                testsupport::pressKey(w->txtSeach, Qt::Key_Return);
                ASSERT_TRUE(QTest::qWaitFor([&search] { return search.done(); }, 10000));
            }
            // Makes sure that the search really chose 1003. Otherwise the click on the box would
            // change another employee's rights.
            ASSERT_EQ(w->txtEmpID->text(), "1003");
            // A click turns the box over, so the right is given or taken back depending on what is
            // stored. Each scenario thus has something to save, whatever the one before it left.
            QTest::mouseClick(w->chkReports, Qt::LeftButton);
        };
        road.press = [this] { QTest::mouseClick(w->cmdSave, Qt::LeftButton); };
        // Nothing is asked between the button and the save, so the network is disturbed at once,
        // before the button is pressed or nothing would be in its way.
        road.ask = [](ModalAnswers&, const std::function<void()>& arm) { arm(); };
        road.tellSaved = [](ModalAnswers& a) {
            // The blank at the end belongs to the message as it is expected here.
            a.click(QStringLiteral("User Settings Successfully Saved! "), QStringLiteral("OK"));
        };
        // The rights stay one row however often they are saved, so the saves are counted by their
        // audit lines. The blank before the % keeps out longer numbers that begin with 1003.
        road.rows = [this] {
            return db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks like 'User Setting : 1003 %'")
                .toInt();
        };
        road.expectTyped = [this] {
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->txtEmpName->text().isEmpty()) << "the employee chosen is still shown";
            EXPECT_TRUE(w->cmdSave->isEnabled());
        };
        road.expectSaved = [this] {
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->txtEmpName->text().isEmpty()) << "the window starts over after its save";
            // Compared with the stored row instead of a fixed value, because the right is turned
            // over from one scenario to the next.
            const bool stored = db.scalar("select isReports from Hemodialysis..tbHemoUserSetting where EmpID = '1003'")
                                    .toInt() != 0;
            EXPECT_EQ(w->chkReports->isChecked(), stored) << "the boxes show what is stored";
        };
        road.close = [this] { QTest::mouseClick(w->cmdClose, Qt::LeftButton); };
        road.typedAtClose = false;
        road.drop = [this] { dropWindow(w); };
        // The rights are one row per employee: a box changed after the stored try changes that row.
        road.changes = {
            {"a box changed: the stored rights are changed, never a second row",
             [this] {
                 // Taken before the other box is touched: the first save stored this state, and
                 // the later change may not disturb it.
                 reportsAtTheTry = w->chkReports->isChecked();
                 QTest::mouseClick(w->chkPh, Qt::LeftButton);
                 pharmacyTyped = w->chkPh->isChecked();
                 const auto said = [](bool ticked) { return ticked ? QStringLiteral("ticked") : QStringLiteral("not ticked"); };
                 // Worded only now, because it depends on the state of the box. One click turned
                 // it over, so the state before is the opposite of the one after: a box that was
                 // empty reads "not ticked, which you changed to ticked". The & is the mark of the
                 // shortcut key in the caption.
                 road.changes[0].left = QStringLiteral("the box %1 %2, which you changed to %3, which Save changes on "
                                                       "those rights")
                                            .arg(w->chkPh->text().remove('&'), said(!pharmacyTyped), said(pharmacyTyped));
             },
             QStringLiteral("the rights of employee 1003"), QString(),
             [this] {
                 ASSERT_TRUE(w);
                 EXPECT_EQ(w->txtEmpID->text(), "1003");
                 EXPECT_EQ(w->chkPh->isChecked(), pharmacyTyped) << "the change stays on screen";
             },
             [this] {
                 // Three things hold after the change: still one row, the Reports right as the
                 // first save stored it, and the changed right as it was ticked last.
                 EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoUserSetting where EmpID = '1003'").toInt(), 1);
                 EXPECT_EQ(db.scalar("select isReports from Hemodialysis..tbHemoUserSetting where EmpID = '1003'").toInt() != 0,
                           reportsAtTheTry);
                 EXPECT_EQ(db.scalar("select isPHRequest from Hemodialysis..tbHemoUserSetting where EmpID = '1003'").toInt() != 0,
                           pharmacyTyped);
             }},
        };
    }
    // Set while the change is made and read by the checks after it, when the window has started
    // over and can no longer show what was typed.
    bool reportsAtTheTry = false;
    bool pharmacyTyped = false;
    void TearDown() override {
        dropWindow(w);
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(UserSettingOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// Every box of the rights changed alone after a stored save: named as it was and as
// ticked, changed on the employee's one row by the next Save, read back.
TEST_F(UserSettingOverTheNetwork, EachBoxChangedAloneIsNamedAndChangedOnTheStoredRights) {
    // Pointers to members and not to boxes, because every open makes a new window; the box is
    // looked up on the current one when a step runs. The column names are put into the statement
    // as they stand, so their spelling has to be the table's, isCSRReqeust included.
    const struct {
        QCheckBox* frmUserSetting::*box;
        const char* column;
    } kBoxes[] = {
        {&frmUserSetting::chkRegister, "isRegister"},
        {&frmUserSetting::chkCashAssessment, "isCashAssessment"},
        {&frmUserSetting::chkNurseActivity, "isNurseActivity"},
        {&frmUserSetting::chkPostCharge, "isPostCharge"},
        {&frmUserSetting::chkCsr, "isCSRReqeust"},
        {&frmUserSetting::chkPh, "isPHRequest"},
        {&frmUserSetting::chkMaintenance, "isMaintenance"},
        {&frmUserSetting::chkReports, "isReports"},
        {&frmUserSetting::chkReceivable, "isReceivableEntry"},
        {&frmUserSetting::chkRevokeRegister, "isRevokeRegister"},
        {&frmUserSetting::chkPatientLedger, "isPatientLedger"},
        {&frmUserSetting::chkCancelCharges, "isCancelCharges"},
        {&frmUserSetting::chkEditREgister, "isEditRegister"},
        {&frmUserSetting::chkReturnMedSup, "isAllowReturnPostMedicineSupplies"},
    };
    const auto said = [](bool ticked) { return ticked ? QStringLiteral("ticked") : QStringLiteral("not ticked"); };
    road.changes.clear();
    // The cases hold bare pointers into these texts. The list is filled before the first pointer
    // is taken and has to live until changedSinceEach has returned.
    std::vector<QByteArray> names;   // kept for the cases' traces
    {
        // A window that is not shown, made to read the captions and gone at the end of the block.
        // The expected words then follow the window's own captions.
        frmUserSetting captions;
        for (const auto& k : kBoxes)
            names.push_back(QStringLiteral("the box %1").arg((captions.*k.box)->text().remove('&')).toUtf8());
    }
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        const auto& k = kBoxes[i];
        saveroads::addValueChange(
            road, QStringLiteral("the rights of employee 1003"), QStringLiteral("those rights"),
            {names[i].constData(), [this, k, said] { return said((w->*k.box)->isChecked()); },
             [this, k] {
                 (w->*k.box)->setFocus();
                 // Space turns over the box that has the focus, so one step serves for ticking and
                 // for clearing.
                 QTest::keyClick(w->*k.box, Qt::Key_Space);
             },
             [this, k, said] {
                 // Any number but 0 counts as ticked; a null value reads as 0 and so as not
                 // ticked. Window and table are put into the same two words, so they can be
                 // compared as text.
                 return said(db.scalar(QStringLiteral("select %1 from Hemodialysis..tbHemoUserSetting where EmpID = '1003'")
                                           .arg(QLatin1String(k.column)))
                                 .toInt() != 0);
             }},
            [this] {
                EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoUserSetting where EmpID = '1003'").toInt(), 1);
            });
    }
    changedSinceEach(road);
}

// A box changed after a stored save, that Save's answer lost too, changed again:
// the employee's one row holds the boxes as ticked last. And the row changed or
// removed on another workstation since: refused in words, nothing written over it.
TEST_F(UserSettingOverTheNetwork, ABoxChangedTwiceIsChangedOnTheOneRowAndARowChangedElsewhereIsTold) {
    const auto said = [](bool ticked) { return ticked ? QStringLiteral("ticked") : QStringLiteral("not ticked"); };
    const auto stored = [this, said](const char* column) {
        return said(db.scalar(QStringLiteral("select %1 from Hemodialysis..tbHemoUserSetting where EmpID = '1003'")
                                  .arg(QLatin1String(column)))
                        .toInt() != 0);
    };
    const auto oneRow = [this] {
        EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoUserSetting where EmpID = '1003'").toInt(), 1);
    };
    // Makes the same kind of entry for a box and its column. The name in it is fixed to
    // Maintenance, so another box needs another name here too.
    const auto box = [this, said, stored](QCheckBox* frmUserSetting::*b, const char* column) {
        return saveroads::ValueChange{
            "the box Maintenance", [this, b, said] { return said((w->*b)->isChecked()); },
            [this, b] {
                (w->*b)->setFocus();
                QTest::keyClick(w->*b, Qt::Key_Space);
            },
            [stored, column] { return stored(column); }};
    };
    road.changes.clear();
    // The same step is added twice. Each turns the box over, so after the second it is back as the
    // first save stored it: not ticked, ticked, not ticked.
    for (int twice = 0; twice < 2; ++twice)
        saveroads::addValueChange(road, QStringLiteral("the rights of employee 1003"), QStringLiteral("those rights"),
                                  box(&frmUserSetting::chkMaintenance, "isMaintenance"), oneRow);
    ASSERT_EQ(w ? w->chkMaintenance->text() : QStringLiteral("Maintenance"), "Maintenance");
    changedTwice(road, road.changes[0], road.changes[1]);
    if (HasFailure()) return;

    // The first case turns over a right that this window did not touch, so a change to another
    // column of the row has to be noticed as well. The second leaves no row at all.
    const struct {
        const char* why;
        const char* meanwhile;
    } kElsewhere[] = {
        {"changed on another workstation", "update Hemodialysis..tbHemoUserSetting set isCancelCharges = 1 - "
                                           "isCancelCharges where EmpID = '1003'"},
        {"removed on another workstation", "delete from Hemodialysis..tbHemoUserSetting where EmpID = '1003'"},
    };
    for (const auto& k : kElsewhere) {
        SCOPED_TRACE(k.why);
        road.changes.clear();
        saveroads::addValueChange(road, QStringLiteral("the rights of employee 1003"), QStringLiteral("those rights"),
                                  box(&frmUserSetting::chkMaintenance, "isMaintenance"));
        QString rowMeanwhile;
        // The whole row as one text, so a write to any column shows. When the row was removed the
        // loop does not run and the text is empty, which lets the same comparison prove that no
        // row was put back.
        const auto row = [this] {
            const db::Recordset rs = db.conn().query("select * from Hemodialysis..tbHemoUserSetting where EmpID = '1003'");
            QStringList values;
            for (int f = 0; f < rs.FieldCount() && !rs.Eof(); ++f) values << rs.value(0, f).toString();
            return values.join('|');
        };
        bool maintenanceTyped = false;
        changedElsewhere(
            road, road.changes[0],
            [&] {
                db.exec(QLatin1String(k.meanwhile));
                rowMeanwhile = row();
                // Read while the window still holds the change; after a save that succeeds it
                // starts over and the box no longer tells what was typed.
                maintenanceTyped = w->chkMaintenance->isChecked();
            },
            [&] { EXPECT_EQ(row(), rowMeanwhile) << "nothing written over it"; },
            [&] {
                // One row holds for both cases: the changed row is written again, and the removed
                // one is made anew by this Save.
                oneRow();
                EXPECT_EQ(stored("isMaintenance"), said(maintenanceTyped)) << "Save again: the boxes as typed";
            });
        if (HasFailure()) return;
    }
}

} // namespace requestsoverthenetwork
