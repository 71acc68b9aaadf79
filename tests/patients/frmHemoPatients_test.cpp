#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

#include "app/MainWindowFixture.h"
#include "ledger/frmLedger.h"
#include "patients/frmHemoPatients.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/DeferredDeletion.h"
#include "support/Legibility.h"
#include "support/LostServer.h"
#include "support/ModalAnswers.h"
#include "support/PasteRoads.h"
#include "support/PatientListTimer.h"

using apptest::MainWindowTest;
using testsupport::find;
using testsupport::prompts;

namespace {

const QString kNotYet = QStringLiteral("This function is not available yet.");
const QString kUnauthorized = QStringLiteral("Unauthorized user");
const QString kNoPatient = QStringLiteral("No patient found.");

// The demo unit in the main window, signed in as the head nurse (every right).
struct PatientListTest : MainWindowTest {
    frmHemoPatients* list = nullptr;

    void SetUp() override {
        startSignedIn();
        list = w->patientList();
    }

    int rowOf(const QString& idNum) {
        for (int i = 0; i < list->ListView1->itemCount(); ++i)
            if (list->ListView1->item(i).SubItems(1) == idNum)
                return i;
        return -1;
    }

    /// A user's click on the row of the stay, as the list shows it now.
    void clickRow(const QString& idNum, Qt::MouseButton button = Qt::LeftButton) {
        const int row = rowOf(idNum);
        ASSERT_GE(row, 0) << idNum.toStdString();
        ui::ListView* view = list->ListView1;
        const QRect at = view->visualRect(view->listModel()->index(row, 0));
        QTest::mouseClick(view->viewport(), button, {}, at.center());
    }

    static void whenValidated(const QString& user, const QString& code) { apptest::whenValidated(user, code); }

    /// Lets the list's refresh timer fire once its five minutes have passed.
    void fireRefreshTimer() {
        ASSERT_TRUE(testsupport::fireRefreshTimer(*list)) << "the timer did not refresh the list";
    }

    /// A click on a column heading, as a user gives it.
    void clickHeading(int column) {
        QHeaderView* header = list->ListView1->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }

    QStringList listed() {
        QStringList out;
        for (int i = 0; i < list->ListView1->itemCount(); ++i)
            out << list->ListView1->item(i).SubItems(1);
        out.sort();
        return out;
    }

    // The registration rows of a stay as "HemoNum|OpdStatus|RevokeUserName|has DcrDate".
    QStringList registrations(const QString& idNum) {
        QStringList out;
        auto rs = db.query("select HemoNum, OpdStatus, RevokeUserName, DcrDate from Hemodialysis..tbHemoMaster "
                           "where IdNum = ? order by HemoNum",
                           {idNum});
        for (; !rs.Eof(); rs.MoveNext())
            out << QStringList{rs.text("HemoNum"), rs.text("OpdStatus"), rs.text("RevokeUserName"),
                               rs.isNull("DcrDate") ? "open" : "ended"}
                       .join('|');
        return out;
    }

    int auditLines() { return db.scalar("select count(*) from Clinical_Area..tbUserLogs").toInt(); }

    /// The signed-in head nurse's rights row: the named rights only, or no row at all.
    void setRights(std::optional<QStringList> granted) {
        db.exec("delete from Hemodialysis..tbHemoUserSetting where EmpID = '1001'");
        if (!granted)
            return;
        db.exec("insert into Hemodialysis..tbHemoUserSetting (EmpID) values ('1001')");
        for (const QString& right : *granted)
            db.exec(QStringLiteral("update Hemodialysis..tbHemoUserSetting set %1 = 1 where EmpID = '1001'").arg(right));
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The click

// A window closed by its own handler is deleted once that handler has returned,
// never under it. The list's refresh (its loading panel shown, drawn and taken
// away) runs under the handlers of the windows that save a patient and close: it
// must leave such a window standing until its handler returns.
TEST_F(PatientListTest, AWindowClosedByItsHandlerOutlivesTheListsRefreshUnderIt) {
    // The check catches a flush of the deferred deletions under a handler.
    EXPECT_FALSE(testsupport::closedWindowSurvives(
        [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }));
    EXPECT_TRUE(testsupport::closedWindowSurvives([] {}));

    EXPECT_TRUE(testsupport::closedWindowSurvives([this] { list->Load_Patient(); })) << "the list's own refresh";
    EXPECT_TRUE(testsupport::closedWindowSurvives([this] { w->LoadPatientList(); })) << "the main window's reload";
    EXPECT_FALSE(list->fraLoad->isVisible()) << "the loading panel is taken away";
}

// The list's refresh timer ticks on while the server is away: the refused refresh is
// told once, in words, never one message over another, and the list keeps its rows;
// the server back, the next tick reads the list without a word.
TEST_F(PatientListTest, ARefreshRefusedWhileTheServerIsAwayIsToldOnceAndTheListStays) {
    const QStringList before = listed();
    ASSERT_FALSE(before.isEmpty());
    int ticks = 0;
    QObject::connect(list->Timer1, &QTimer::timeout, list, [&ticks] { ++ticks; });
    {
        testsupport::LostServer away(db);
        ASSERT_TRUE(away.away());
        testsupport::RealMessageBoxes real;
        // (Worded as a read after a save where the sign-in's own rows were the last written.)
        testsupport::ClickWhenShown told{QStringLiteral("cannot be reached"), "OK"};
        list->LastLoadAt = QDateTime::currentDateTimeUtc().addSecs(-6 * 60);
        list->Timer1->start(1);
        ASSERT_TRUE(QTest::qWaitFor([&told] { return told.done(); }, 10000));
        // Ticking on, with the list as old as before, it says nothing more.
        const int answeredAt = ticks;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= answeredAt + 5; }, 5000));
        EXPECT_FALSE(QApplication::activeModalWidget())
            << testsupport::modalText(QApplication::activeModalWidget()).toStdString();
        EXPECT_EQ(listed(), before);
    }
    ui::MsgBoxScript boxes;
    EXPECT_TRUE(testsupport::fireRefreshTimer(*list));
    EXPECT_TRUE(boxes.shown().empty()) << prompts(boxes).join('\n').toStdString();
    EXPECT_EQ(listed(), before);
}

TEST_F(PatientListTest, ClickMakesTheRowTheCurrentPatientEverywhere) {
    clickRow("240103B");
    const session::State& s = session::state();
    EXPECT_EQ(s.CurrentHospNum, "00012347");
    EXPECT_EQ(s.CurrentIdNum, "240103B");
    EXPECT_EQ(s.SelectedIdNum, "240103B");
    EXPECT_EQ(w->txtHospNum->text(), "00012347");
    EXPECT_EQ(w->txtIDnum->text(), "240103B");
    EXPECT_EQ(w->txtPatName->text(), "NAVARRO, JOSE PASCUAL");
    EXPECT_EQ(w->txtPatInOut->text(), "O");
    EXPECT_TRUE(w->fraPat->isVisible());
    EXPECT_TRUE(w->cmdDatasheet->isVisible());
    EXPECT_EQ(list->LblRecNo->text(), QString::number(rowOf("240103B") + 1));
}

// The list's selected row stays selected until the nurse chooses another: a click
// below the last row or beside the columns, or a Ctrl-click on the chosen row,
// leaves it highlighted, and the panel, "Record No." and the session go on naming
// the same patient.
TEST_F(PatientListTest, AClickOnNoRowKeepsTheChosenPatientHighlighted) {
    clickRow("240103B");
    ui::ListView* view = list->ListView1;
    QHeaderView* header = view->header();
    const QRect lastRow = view->visualRect(view->listModel()->index(view->itemCount() - 1, 0));
    const int lastColumn = header->logicalIndex(header->count() - 1);
    const int columnsEnd = header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn);
    const QRect chosen = view->visualRect(view->listModel()->index(rowOf("240103B"), 0));
    ASSERT_LT(lastRow.bottom() + 20, view->viewport()->height()) << "no room below the rows";
    const struct { const char* where; QPoint at; Qt::KeyboardModifiers keys; } kClicks[] = {
        {"below the last row", QPoint(lastRow.center().x(), lastRow.bottom() + 20), {}},
        {"beside the columns", QPoint(columnsEnd + 10, chosen.center().y()), {}},
        {"Ctrl on the chosen row", chosen.center(), Qt::ControlModifier},
    };
    for (const auto& c : kClicks) {
        SCOPED_TRACE(c.where);
        if (c.at.x() >= view->viewport()->width())
            continue;   // the columns fill the list
        QTest::mouseClick(view->viewport(), Qt::LeftButton, c.keys, c.at);
        const ui::ListItem row = view->SelectedItem();
        ASSERT_TRUE(row) << "the highlight is gone";
        EXPECT_EQ(row.SubItems(1), "240103B");
        EXPECT_EQ(w->txtIDnum->text(), "240103B");
        EXPECT_EQ(session::state().CurrentIdNum, "240103B");
        EXPECT_EQ(list->LblRecNo->text(), QString::number(rowOf("240103B") + 1));
    }
    // Another row is still chosen with one click.
    clickRow("240101B");
    ASSERT_TRUE(view->SelectedItem());
    EXPECT_EQ(view->SelectedItem().SubItems(1), "240101B");
    EXPECT_EQ(w->txtIDnum->text(), "240101B");
}

// The ledger opened without waiting stays open while the nurse chooses another
// patient in the list; choosing "Patient's Ledger" again brings it forward on the
// patient now chosen, never the one before.
TEST_F(PatientListTest, TheLedgerChosenAgainWhileItIsOpenShowsThePatientNowChosen) {
    ASSERT_TRUE(w->mnuMLedger->isEnabled());
    const auto chooseLedger = [this] {
        QMenuBar* bar = w->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w->mnuMLedger).center());
    };
    const struct { const char* idNum; const char* hospNum; const char* lastName; } kChoices[] = {
        {"240103B", "00012347", "NAVARRO"},
        {"240101B", "00012345", "DELOS REYES"},
        {"240103B", "00012347", "NAVARRO"},
    };
    QPointer<frmLedger> ledger;
    for (const auto& c : kChoices) {
        SCOPED_TRACE(c.idNum);
        clickRow(QLatin1String(c.idNum));
        ASSERT_EQ(w->txtIDnum->text(), c.idNum);
        chooseLedger();
        frmLedger* open = testsupport::findWindow<frmLedger>(QStringLiteral("frmLedger"));
        if (ledger) {
            EXPECT_EQ(open, ledger.data()) << "one ledger window";
        }
        ledger = open;
        EXPECT_EQ(open->txtIDnum->text(), c.idNum);
        EXPECT_EQ(open->txtHospNum->text(), c.hospNum);
        EXPECT_EQ(open->txtLastName->text(), c.lastName);
        EXPECT_TRUE(open->cmdView->isEnabled());
    }
    ledger->close();
}

TEST_F(PatientListTest, ClickSetsThePwdStatusOfThisPatientOnly) {
    // A registration whose person has no master row.
    db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, PatientType, OpdStatus) "
            "values ('1006', '00099999', '240199B', ?, 'O', '')",
            {QDateTime(QDate(2024, 5, 8), QTime(8, 0))});
    list->Load_Patient();

    const struct { const char* why; const char* idNum; bool setting; const char* status; } kCases[] = {
        {"PWD card", "240103B", true, "PWD Patient"},
        {"no PWD card", "240101B", true, ""},
        {"PWD card, setting off", "240103B", false, ""},
        {"no master row", "240199B", true, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // The previous patient was a PWD patient.
        session::state().CurrentPWDStatus = QStringLiteral("PWD Patient");
        w->lblStatus->setText(QStringLiteral("PWD Patient"));
        session::state().AllowRegisterPatient = c.setting;
        clickRow(c.idNum);
        EXPECT_EQ(session::state().CurrentIdNum, c.idNum);
        EXPECT_EQ(session::state().CurrentPWDStatus, c.status);
        EXPECT_EQ(w->lblStatus->text(), c.status);
    }
}

TEST_F(PatientListTest, RightClickChoosesThePatientAndOffersTheEntriesMenu) {
    clickRow("240102B", Qt::RightButton);
    EXPECT_EQ(session::state().CurrentIdNum, "240102B");
    EXPECT_TRUE(w->mnuEntries->isVisible());
    w->mnuEntries->hide();
}

// ---------------------------------------------------------------------------
// Search, sort, timer

TEST_F(PatientListTest, SearchesAsTypedWithQuotesWildcardsAndLongText) {
    const struct { const char* hosp; const char* last; } kPeople[] = {
        {"00020001", "O'BRIEN"}, {"00020002", "PEÑA"},   {"00020003", "SAN_JOSE"},
        {"00020004", "SANXJOSE"}, {"00020005", "50%OFF"}, {"00020006", "50XOFF"},
    };
    int n = 0;
    for (const auto& p : kPeople) {
        ++n;
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName) values (?, ?, 'ANA')",
                {p.hosp, QString::fromUtf8(p.last)});
        db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, PatientType, OpdStatus) "
                "values (?, ?, ?, ?, 'O', '')",
                {2000 + n, p.hosp, QStringLiteral("2402%1B").arg(n, 2, 10, QLatin1Char('0')),
                 QDateTime(QDate(2024, 5, 8), QTime(8, 0))});
    }
    const struct { const char* why; QString typed; QStringList hospNums; } kCases[] = {
        {"a quote", "O'BRIEN", {"00020001"}},
        {"a letter with a tilde", QString::fromUtf8("PEÑA"), {"00020002"}},
        {"an underscore is a character", "SAN_", {"00020003"}},
        {"a percent sign is a character", "50%", {"00020005"}},
        {"ten kilobytes", QString(10240, QLatin1Char('A')), {}},
    };
    QLineEdit* lastName = find<QLineEdit>(list, "txtSearch(0)");
    ui::MsgBoxScript boxes;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        lastName->setText(c.typed);
        testsupport::pressKey(lastName, Qt::Key_Return);
        QStringList found;
        for (int i = 0; i < list->ListView1->itemCount(); ++i)
            found << list->ListView1->item(i).Text();
        EXPECT_EQ(found, c.hospNums);
        EXPECT_EQ(list->lblRecordTotal->text(), "Out of   " + QString::number(c.hospNums.size()));
        EXPECT_EQ(lastName->text(), c.typed);
    }
    EXPECT_TRUE(boxes.shown().empty()) << prompts(boxes).join(" | ").toStdString();

    // Clear empties the boxes and keeps the rows until the next search.
    testsupport::click(list->vkCmdClear);
    EXPECT_TRUE(lastName->text().isEmpty());
    EXPECT_EQ(list->lblRecordTotal->text(), "Out of   0");
    testsupport::click(list->vkcmdSearch);
    EXPECT_EQ(list->lblRecordTotal->text(), "Out of   12");
}

// A name or number copied from a sheet or a mail comes with a line break, and a
// name may be typed with blanks around it: the search takes what the box shows,
// by every road of a paste and typed.
TEST_F(PatientListTest, ASearchTakesWhatTheBoxShowsWithoutTheBlanksAndLineBreaksAroundIt) {
    const struct {
        const char* box;
        QString text;
        bool typedToo;
    } kCases[] = {
        {"txtSearch(0)", QStringLiteral("BAUTISTA\n"), false},
        {"txtSearch(0)", QStringLiteral("BAUTISTA\r\n"), false},
        {"txtSearch(0)", QStringLiteral("  BAUTISTA  "), true},
        {"txtSearch(1)", QStringLiteral("00012346\n"), false},
        {"txtSearch(1)", QStringLiteral(" 00012346 "), true},
        {"txtSearch(2)", QStringLiteral("240102B\t"), false},
    };
    ui::MsgBoxScript boxes;
    for (const auto& c : kCases) {
        QLineEdit* box = find<QLineEdit>(list, c.box);
        std::vector<testsupport::Road> roads = testsupport::pasteRoads(box);
        if (c.typedToo) roads.insert(roads.begin(), testsupport::Road::Typed);
        for (testsupport::Road road : roads) {
            SCOPED_TRACE(QStringLiteral("%1 \"%2\" %3").arg(c.box, c.text, testsupport::roadName(road)).toStdString());
            testsupport::click(list->vkCmdClear);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2));
            testsupport::give(box, road, c.text);
            testsupport::pressKey(box, Qt::Key_Return);
            EXPECT_EQ(listed(), QStringList{"240102B"});
            EXPECT_EQ(list->lblRecordTotal->text(), "Out of   1");
        }
    }
    EXPECT_TRUE(boxes.shown().empty()) << prompts(boxes).join(" | ").toStdString();
}

TEST_F(PatientListTest, HeaderClicksFlipOneOrderForAllColumns) {
    auto column = [this](int c) {
        QStringList out;
        for (int i = 0; i < list->ListView1->itemCount(); ++i)
            out << (c == 0 ? list->ListView1->item(i).Text() : list->ListView1->item(i).SubItems(c));
        return out;
    };
    QStringList ascending = column(0);
    ascending.sort();
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());

    list->ListView1_ColumnClick(0);
    EXPECT_EQ(column(0), descending);
    list->ListView1_ColumnClick(0);
    EXPECT_EQ(column(0), ascending);
    // Another header flips the one order again before sorting by it.
    list->ListView1_ColumnClick(1);
    QStringList byAdmission = column(1);
    QStringList expected = byAdmission;
    std::sort(expected.begin(), expected.end(), std::greater<QString>());
    EXPECT_EQ(byAdmission, expected);

    // Admission dates sort by the moment, not as texts ("5/10/2024" after "5/9/2024").
    db.exec("update Hemodialysis..tbHemoMaster set AdmDate = ? where IdNum = '240101B'",
            {QDateTime(QDate(2024, 5, 10), QTime(9, 0))});
    db.exec("update Hemodialysis..tbHemoMaster set AdmDate = ? where IdNum = '240102B'",
            {QDateTime(QDate(2024, 5, 9), QTime(9, 0))});
    list->Load_Patient();
    list->ListView1_ColumnClick(3);   // the order flips back to ascending
    QStringList byDate = column(1);
    EXPECT_EQ(byDate.mid(byDate.size() - 2), (QStringList{"240102B", "240101B"}));
}

// The user's road: a click on a patient, a sort by a date heading, then the ledger.
TEST_F(PatientListTest, TheClickedPatientsLedgerOpensAfterASortAndTheCounterFollowsTheRow) {
    for (const bool afterPatientList : {false, true}) {
        SCOPED_TRACE(afterPatientList ? "filled by Patient List" : "the list's own fill");
        if (afterPatientList)
            testsupport::click(w->cmdPatientList);
        clickRow("240103B");
        QHeaderView* header = list->ListView1->header();
        const QPoint dateHeading(header->sectionViewportPosition(3) + 5, header->height() / 2);
        ASSERT_LT(dateHeading.x(), header->viewport()->width());
        for (int clicks = 0; clicks < 2; ++clicks) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dateHeading);
            EXPECT_EQ(list->LblRecNo->text(), QString::number(rowOf("240103B") + 1));
        }
        QString shown;
        testsupport::whenModal([&shown](QWidget* ledger) {
            shown = ledger->objectName() + QLatin1Char(' ') + testsupport::modalAs<frmLedger>(ledger)->txtLastName->text();
            ledger->close();
        });
        ui::MsgBoxScript boxes;
        w->mnuLedger->trigger();
        EXPECT_TRUE(prompts(boxes).isEmpty()) << prompts(boxes).join(" | ").toStdString();
        EXPECT_EQ(shown, "frmLedger NAVARRO");
    }
}

TEST_F(PatientListTest, TimerReloadsFiveMinutesAfterTheLastFill) {
    db.exec("update Hemodialysis..tbHemoMaster set OpdStatus = 'R' where IdNum = '240101B'");
    const struct { const char* why; int secondsAgo; bool reloads; } kCases[] = {
        {"four minutes", 4 * 60, false},
        {"five minutes", 5 * 60, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        list->Load_Patient();
        db.exec("update Hemodialysis..tbHemoMaster set OpdStatus = case when OpdStatus = 'R' then '' else 'R' end "
                "where IdNum = '240101B'");
        const bool listedBefore = rowOf("240101B") >= 0;
        list->LastLoadAt = QDateTime::currentDateTimeUtc().addSecs(-c.secondsAgo);
        list->Timer1_Timer();
        EXPECT_EQ(rowOf("240101B") >= 0, c.reloads ? !listedBefore : listedBefore);
        EXPECT_GT(list->LastLoadAt.secsTo(QDateTime::currentDateTimeUtc()), c.reloads ? -5 : c.secondsAgo - 5);
    }
}

// The highlighted row, "Record No." and the panel name one patient, whatever refills or sorts the list.
TEST_F(PatientListTest, TheChosenPatientStaysHighlightedAfterTheTimerASortAndASearch) {
    clickRow("240103B");
    ASSERT_NE(rowOf("240103B"), 0) << "the fixture's patient must not be the first row";
    const struct { const char* why; std::function<void()> refill; } kCases[] = {
        {"the refresh timer fired", [this] { fireRefreshTimer(); }},
        {"a sort by the name heading", [this] { clickHeading(2); }},
        {"the timer again, on the sorted list", [this] { fireRefreshTimer(); }},
        {"the other order", [this] { clickHeading(2); }},
        {"the Search button", [this] { testsupport::click(list->vkcmdSearch); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        c.refill();
        const ui::ListItem row = list->ListView1->SelectedItem();
        ASSERT_TRUE(row);
        EXPECT_EQ(row.SubItems(1), "240103B");
        EXPECT_EQ(list->LblRecNo->text(), QString::number(rowOf("240103B") + 1));
        EXPECT_EQ(w->txtIDnum->text(), "240103B");
        EXPECT_EQ(session::state().CurrentIdNum, "240103B");
    }
    // A row reached with the keys is the chosen one.
    list->ListView1->setFocus();
    testsupport::pressKey(list->ListView1, Qt::Key_Down);
    QCoreApplication::processEvents();
    const ui::ListItem below = list->ListView1->SelectedItem();
    ASSERT_TRUE(below);
    EXPECT_NE(below.SubItems(1), "240103B");
    EXPECT_EQ(w->txtIDnum->text(), below.SubItems(1));
    EXPECT_EQ(list->LblRecNo->text(), QString::number(below.Index()));
}

TEST_F(PatientListTest, AChosenPatientWhoseRowIsGoneIsChosenNoLongerAndTheButtonsAskForOne) {
    clickRow("240103B");
    // Revoked at another workstation: the next refresh no longer lists the stay.
    db.exec("update Hemodialysis..tbHemoMaster set OpdStatus = 'R', DcrDate = ? where IdNum = '240103B'",
            {QDateTime(QDate(2024, 5, 9), QTime(9, 0))});
    fireRefreshTimer();
    ASSERT_EQ(rowOf("240103B"), -1);
    EXPECT_FALSE(list->ListView1->SelectedItem()) << "no row stays highlighted";
    EXPECT_TRUE(list->LblRecNo->text().isEmpty());
    for (QLineEdit* box : {w->txtHospNum, w->txtIDnum, w->txtPatName, w->txtPatInOut, w->txtBillingDate})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_TRUE(session::state().CurrentHospNum.isEmpty());
    EXPECT_TRUE(session::state().CurrentIdNum.isEmpty());

    const struct { const char* why; std::function<void()> act; const char* prompt; } kActions[] = {
        {"Edit", [this] { testsupport::clickLink(list->lblEdit); },
         "Please Select a Patient to Edit Registration!"},
        {"Revoke", [this] { testsupport::clickLink(list->lblRevoke); }, "No patient found."},
        {"Post Charge", [this] { testsupport::click(w->cmdPostCharge); }, "Select a patient."},
        {"Nurse Activity", [this] { testsupport::click(w->cmdResultEntry); }, "Select a patient."},
        {"the ledger", [this] { w->mnuLedger->trigger(); }, "Please Select a Patient to Edit Registration!"},
    };
    for (const auto& a : kActions) {
        SCOPED_TRACE(a.why);
        ui::MsgBoxScript boxes;
        a.act();
        EXPECT_EQ(prompts(boxes), QStringList{a.prompt});
    }

    // A patient chosen in another window, whom the list does not show, stays chosen: nothing is highlighted.
    frmHemoPatients::selectPatient("00012349", "245099", "RAMOS, PEDRO", "", "I");
    fireRefreshTimer();
    EXPECT_FALSE(list->ListView1->SelectedItem());
    EXPECT_TRUE(list->LblRecNo->text().isEmpty());
    EXPECT_EQ(w->txtIDnum->text(), "245099");
}

TEST_F(PatientListTest, PatientListAfterTheListWasClosedShowsItAsAtStartUp) {
    auto* sub = qobject_cast<QMdiSubWindow*>(list->parentWidget());
    ASSERT_TRUE(sub);
    sub->close();
    QCoreApplication::processEvents();
    testsupport::click(w->cmdPatientList);
    auto* again = qobject_cast<QMdiSubWindow*>(w->patientList()->parentWidget());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isVisible());
    EXPECT_TRUE(again->isMaximized());
    EXPECT_GT(w->patientList()->ListView1->itemCount(), 0);
}

// ---------------------------------------------------------------------------
// Edit and receivable entry

TEST_F(PatientListTest, EditGatesThenOpensTheRegistration) {
    ui::MsgBoxScript boxes;
    list->lblEdit_Click();
    EXPECT_EQ(prompts(boxes), QStringList{"Please Select a Patient to Edit Registration!"});

    clickRow("240101B");
    // A stay without any registration row is no registration, not an error.
    EXPECT_FALSE(frmHemoPatients::IsHemoRegistered("999999"));
    EXPECT_TRUE(frmHemoPatients::IsHemoRegistered("240101B"));
    QString opened;
    testsupport::whenModal([&opened](QWidget* window) {
        opened = window->objectName() + '|' + find<QLineEdit>(window, "txtIDnum")->text();
        window->close();
    });
    list->lblEdit_Click();
    EXPECT_EQ(opened, "frmRegistration|240101B");

    setRights(QStringList{"isRevokeRegister"});
    list->lblEdit_Click();
    EXPECT_EQ(prompts(boxes).last(), kUnauthorized);
}

TEST_F(PatientListTest, EditStopsWithTheErrorWhenTheRegistrationCannotBeRead) {
    clickRow("240101B");
    // Renamed, not dropped: views read it.
    db.exec("alter table Hemodialysis..tbHemoMaster rename to tbHemoMasterGone");
    ui::MsgBoxScript boxes;
    testsupport::clickLink(list->lblEdit);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].buttons & ui::IconCritical, ui::IconCritical);
    EXPECT_NE(boxes.shown()[0].prompt, kNotYet);
}

TEST_F(PatientListTest, ReceivableEntryNeedsItsOwnRightAndRestoresTheButtons) {
    const struct { const char* why; QStringList rights; QStringList prompts; bool opens; } kCases[] = {
        {"revoke right without the receivable right", {"isRevokeRegister"}, {kUnauthorized}, false},
        {"receivable right without the revoke right", {"isReceivableEntry", "isCashAssessment"}, {}, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        setRights(c.rights);
        // The register button disables these until the search closes.
        for (QPushButton* b : {w->cmdCash, w->cmdPostCharge, w->cmdRegister})
            b->setEnabled(false);
        ui::MsgBoxScript boxes;
        QString opened, mark;
        if (c.opens)
            testsupport::whenModal([&](QWidget* window) {
                opened = window->windowTitle();
                mark = w->txtReceive->text();
                window->close();
            });
        list->lblReceivableEntry_Click();
        EXPECT_EQ(prompts(boxes), c.prompts);
        EXPECT_EQ(opened, c.opens ? "Receivable Entry" : "");
        EXPECT_EQ(mark, c.opens ? "R" : "");
    }
    // Back as the rights set them: cash assessment yes, registering and posting no.
    EXPECT_TRUE(w->cmdCash->isEnabled());
    EXPECT_FALSE(w->cmdRegister->isEnabled());
    EXPECT_FALSE(w->cmdPostCharge->isEnabled());
    EXPECT_TRUE(w->txtReceive->text().isEmpty());
    // Read as the workstation's next statement: the remarks go with it.
    EXPECT_TRUE(session::db().scalar("select Remarks from Hemodialysis..tbHemo_UserLogin where EmployeeID = '1001' "
                                     "and LogOutDate is null")
                    .toString()
                    .endsWith("Click Receivable Button Entry;"));
}

// ---------------------------------------------------------------------------
// Revoke

TEST_F(PatientListTest, RevokeMarksOnlyTheActiveRegistrationAndAuditsIt) {
    // An earlier registration of the same stay, revoked before by someone else.
    db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, PatientType, OpdStatus, "
            "RevokeUserName, DcrDate) values ('902', '00012346', '240102B', ?, 'O', 'R', 'OLDUSER', ?)",
            {QDateTime(QDate(2024, 4, 1), QTime(8, 0)), QDateTime(QDate(2024, 4, 1), QTime(9, 0))});
    clickRow("240102B");   // its charges were cancelled: net 0
    const int auditBefore = auditLines();

    ui::MsgBoxScript boxes{ui::AnswerYes};
    whenValidated("1001", "nurse1");
    list->lblRevoke_Click();

    EXPECT_EQ(prompts(boxes), (QStringList{"Are you sure you want to REVOKE this patient BAUTISTA, ELENA SORIANO ?",
                                           "Successfully Revoke.."}));
    EXPECT_EQ(registrations("240102B"), (QStringList{"1002|R|1001|ended", "902|R|OLDUSER|ended"}));
    EXPECT_EQ(auditLines(), auditBefore + 1);
    EXPECT_EQ(db.scalar("select Remarks from Clinical_Area..tbUserLogs order by LogID desc limit 1").toString(),
              "Revoke Registration : 240102B");
    EXPECT_EQ(rowOf("240102B"), -1);
}

TEST_F(PatientListTest, RefusedRevokeWritesNothing) {
    const struct {
        const char* why;
        const char* idNum;
        int answer;
        const char* user;
        const char* code;
        const char* lastPrompt;
    } kCases[] = {
        {"charges above 0", "240101B", 0, nullptr, nullptr, "Cant revoke patient with hemo charges.!"},
        {"No to the question", "240102B", ui::AnswerNo, nullptr, nullptr,
         "Are you sure you want to REVOKE this patient BAUTISTA, ELENA SORIANO ?"},
        {"validation closed", "240102B", ui::AnswerYes, "", "",
         "Are you sure you want to REVOKE this patient BAUTISTA, ELENA SORIANO ?"},
        {"validated user without the revoke right", "240102B", ui::AnswerYes, "1003", "clerk3", "Unauthorized user"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const QStringList before = registrations(c.idNum);
        const int auditBefore = auditLines();
        clickRow(c.idNum);
        ui::MsgBoxScript boxes;
        if (c.answer)
            boxes.answer(c.answer);
        if (c.user)
            whenValidated(c.user, c.code);
        list->lblRevoke_Click();
        EXPECT_EQ(prompts(boxes).last(), c.lastPrompt);
        EXPECT_EQ(registrations(c.idNum), before);
        EXPECT_EQ(auditLines(), auditBefore);
    }
}

TEST_F(PatientListTest, RevokeKilledAtTheAuditLeavesTheRegistrationAsItWas) {
    session::db().procedures().add("Clinical_Area..spSaveUserLogs",
                         [](db::Connection&, const db::Args&) -> db::Recordset { throw db::Error("audit down"); });
    clickRow("240102B");
    const QStringList before = registrations("240102B");
    ui::MsgBoxScript boxes{ui::AnswerYes};
    whenValidated("1001", "nurse1");
    // A release over the label is its click, as a user gives it.
    testsupport::clickLink(list->lblRevoke);
    EXPECT_EQ(registrations("240102B"), before);
    EXPECT_TRUE(prompts(boxes).last().contains("audit down"));
    EXPECT_FALSE(prompts(boxes).contains("Successfully Revoke.."));
}

// ---------------------------------------------------------------------------
// Discharge

TEST_F(PatientListTest, DischargeFollowsThePanelsPatientReadAfresh) {
    session::State& s = session::state();
    db.exec("update Patient_Data..tbOutPatient set BillingDate = ? where IdNum = '240103B'",
            {QDateTime(QDate(2024, 5, 8), QTime(9, 0))});
    db.exec("update Patient_Data..tbPatient set DcrDate = ? where IdNum = '245001'",
            {QDateTime(QDate(2024, 5, 9), QTime(9, 0))});
    const QString inpatient = "Unable to discharge in-patient, Admitting Department are allowed to Discharge this Patient..";
    const QString billing = "Unable to proceed, Patient not yet clear from Billing Department.";
    const QString kOpened = "(the discharge menu)";
    const struct { const char* why; const char* site; const char* idNum; QString prompt; } kCases[] = {
        {"outpatient cleared by billing", "DEMO", "240103B", kOpened},
        {"outpatient not cleared", "DEMO", "240101B", billing},
        {"inpatient elsewhere", "DEMO", "245001", inpatient},
        {"site discharging both, already discharged", "PKWDT", "245001", "Patient is already Discharge."},
        {"site discharging both, not discharged", "PKWDT", "240101B", kOpened},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        s.ClientCode = QLatin1String(c.site);
        clickRow(c.idNum);
        // The highlighted row is another patient's: the panel's patient counts.
        list->ListView1->setSelectedItem(list->ListView1->item(rowOf(c.idNum == QString("240101B") ? "240103B" : "240101B")));
        QString opened;
        if (c.prompt == kOpened)
            testsupport::whenModal([&](QWidget* menu) {
                opened = menu->objectName() == "frmDischargeMenu" ? kOpened : menu->objectName();
                menu->close();
            });
        ui::MsgBoxScript boxes;
        list->lblDischarge_Click();
        EXPECT_EQ(prompts(boxes) + (opened.isEmpty() ? QStringList() : QStringList{opened}), QStringList{c.prompt});
    }

    testsupport::click(w->cmdClosePatient);
    ui::MsgBoxScript boxes;
    list->lblDischarge_Click();
    EXPECT_EQ(prompts(boxes), QStringList{kNoPatient});
}

// ---------------------------------------------------------------------------
// Labels by rights and settings

TEST_F(PatientListTest, LinksFollowTheRightsRowAndTheSettings) {
    session::State& s = session::state();
    const struct {
        const char* why;
        std::optional<QStringList> rights;
        bool allowRegister, allowDischarge;
        bool edit, receivable, revoke, discharge;
    } kCases[] = {
        // A discharge is offered with the unit's setting to a user with the nurse-activity right.
        {"revoke only", QStringList{"isRevokeRegister"}, true, true, false, false, true, false},
        {"edit and receivable", QStringList{"isEditRegister", "isReceivableEntry"}, true, false, true, true, false, false},
        {"edit right, registering off", QStringList{"isEditRegister", "isReceivableEntry"}, false, false, false, true,
         false, false},
        {"no rights row: no rights", std::nullopt, true, false, false, false, false, false},
        {"no rights row, discharging on", std::nullopt, false, true, false, false, false, false},
        {"nurse activity, discharging on", QStringList{"isNurseActivity"}, false, true, false, false, false, true},
        {"nurse activity, discharging off", QStringList{"isNurseActivity"}, false, false, false, false, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        setRights(c.rights);
        s.AllowRegisterPatient = c.allowRegister;
        db.exec("update Hemodialysis..tbHemo_settings set AllowToDischargePatients = ?", {c.allowDischarge ? 1 : 0});
        frmHemoPatients fresh;
        fresh.Form_Load();
        fresh.Form_Activate();
        EXPECT_EQ(!fresh.lblEdit->isHidden(), c.edit);
        EXPECT_EQ(!fresh.Shape1->isHidden(), c.edit);
        EXPECT_EQ(!fresh.lblReceivableEntry->isHidden(), c.receivable);
        EXPECT_EQ(!fresh.lblRevoke->isHidden(), c.revoke);
        EXPECT_EQ(!fresh.Shape3->isHidden(), c.revoke);
        EXPECT_EQ(!fresh.lblDischarge->isHidden(), c.discharge);
        EXPECT_EQ(!fresh.Shape4->isHidden(), c.discharge);
    }
}

// The clerk holds neither the edit, the revoke nor the nurse-activity right: no
// such link is offered, not even after the head nurse unlocks the screen for her,
// and a revoke or discharge that reaches her anyway is refused before any question
// or access code.
TEST_F(MainWindowTest, TheClerkIsOfferedNeitherEditNorRevoke) {
    startSignedIn(QStringLiteral("1001"), QStringLiteral("nurse1"));
    frmHemoPatients* list = w->patientList();
    EXPECT_FALSE(list->lblRevoke->isHidden());
    testsupport::whenModal([](QWidget* lock) {
        apptest::whenSignIn(QStringLiteral("1003"), QStringLiteral("clerk3"));
        testsupport::click(find<QPushButton>(lock, "vkCmdOK"));
    });
    w->mnuLock->trigger();
    ASSERT_EQ(session::state().SignedInEmployeeCode, "1003");

    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "signed in at start-up" : "after the unlock");
        if (restarted) {
            w.reset();
            session::reset();
            startSignedIn(QStringLiteral("1003"), QStringLiteral("clerk3"));
            list = w->patientList();
        }
        EXPECT_TRUE(list->lblEdit->isHidden());
        EXPECT_TRUE(list->lblRevoke->isHidden());
        EXPECT_TRUE(list->lblDischarge->isHidden());
        EXPECT_FALSE(list->lblReceivableEntry->isHidden());

        list->ListView1->setSelectedItem(list->ListView1->item(1));
        emit list->ListView1->Click();
        ASSERT_FALSE(w->txtHospNum->text().isEmpty());
        // A question would be answered No, so no access code could be asked after it.
        for (void (frmHemoPatients::*action)() : {&frmHemoPatients::lblRevoke_Click, &frmHemoPatients::lblDischarge_Click}) {
            ui::MsgBoxScript boxes{ui::AnswerNo};
            (list->*action)();
            EXPECT_EQ(prompts(boxes), QStringList{kUnauthorized});
        }
    }
}

// Both ledger items are one door: enabled together by the patient-ledger right.
TEST_F(MainWindowTest, BothLedgerItemsFollowTheLedgerRight) {
    const struct { const char* employee; const char* accessCode; bool ledger; } kUsers[] = {
        {"1003", "clerk3", true},
        {"1002", "nurse2", false},
    };
    for (const auto& u : kUsers) {
        SCOPED_TRACE(u.employee);
        db.exec("update Hemodialysis..tbHemoUserSetting set isPatientLedger = ? where EmpID = ?",
                {u.ledger ? 1 : 0, QString::fromLatin1(u.employee)});
        session::reset();
        startSignedIn(QLatin1String(u.employee), QLatin1String(u.accessCode));
        EXPECT_EQ(w->mnuLedger->isEnabled(), u.ledger);
        EXPECT_EQ(w->mnuMLedger->isEnabled(), u.ledger);
        // Choosing a patient in the search and closing it changes neither.
        testsupport::click(w->cmdRegister);
        testsupport::click(w->cmdPatientList);
        EXPECT_EQ(w->mnuMLedger->isEnabled(), u.ledger);
        if (u.ledger) {
            ui::MsgBoxScript boxes;
            w->mnuMLedger->trigger();
            EXPECT_EQ(prompts(boxes), QStringList{"Please Select a Patient to Edit Registration!"});
        }
        w.reset();
    }
}

// The chosen row is the chosen patient: when the nurse clicks a row and then
// works in another window (the workspace, a charge, a search), the row behind it
// still shows in the list's full selection colour, not the faint one a desktop's
// theme gives the selection of an inactive window.
TEST_F(MainWindowTest, TheChosenRowKeepsItsColourWhileAnotherWindowIsInFront) {
    const QPalette before = QApplication::palette();
    QPalette desktop = before;
    desktop.setColor(QPalette::Inactive, QPalette::Highlight, QColor(225, 225, 225));
    QApplication::setPalette(desktop);
    const struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{before};

    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ui::ListView* view = w->patientList()->ListView1;
    int row = -1;
    for (int r = 0; r < view->itemCount() && row < 0; ++r)
        if (view->item(r).SubItems(1) == QLatin1String("240101B"))
            row = r;
    ASSERT_GE(row, 0);
    const QRect at = view->visualRect(view->listModel()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
    ASSERT_EQ(w->txtIDnum->text(), "240101B");
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(view->isActiveWindow());

    const QColor ground = testsupport::groundColour(*view->viewport(), at);
    EXPECT_EQ(ground, desktop.color(QPalette::Active, QPalette::Highlight))
        << "the row is drawn in " << ground.name().toStdString();
}
