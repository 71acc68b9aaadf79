// The day's actions on a shared PostgreSQL server a network away: the program's
// connection goes through a relay that adds a set delay each way (the argument,
// in milliseconds: 0, and 40 for a server in another building) and counts the
// round trips. For each action, driven through the real windows on the demo
// unit, the benchmark reports the round trips (counter round_trips) and the
// seconds the nurse waits (the time, and counter seconds). What comes before an
// action (the sign-in before a search, the lines typed before a save) runs
// without the delay and is not counted.
//
// Goals: every action within 12 round trips and under 1 s at 40 ms each way (the
// start over an encrypted link too), every save behind the access validation
// within 6; a twenty-line save within 2 s. Needs HEMO_TEST_PG (the tests'
// PostgreSQL server); the encrypted start, the machine's server programs too.
#include "app/Startup.h"
#include "app/frmMain.h"
#include "assessment/frmAssessmentEntry.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/frmCharge.h"
#include "charging/frmPostReceivable.h"
#include "discharge/DischargePatient.h"
#include "discharge/frmDischargeMenu.h"
#include "ledger/frmLedger.h"
#include "NewPerson.h"
#include "patients/RegistrationRequest.h"
#include "patients/frmHemoPatients.h"
#include "patients/frmRegistration.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Connection.h"
#include "platform/ui/EntryGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Look.h"
#include "platform/ui/MaskedDate.h"
#include "platform/ui/MsgBox.h"
#include "requests/RequestSave.h"
#include "requests/frmRequestEntry.h"
#include "requests/frmReturn.h"
#include "session/Session.h"
#include "workspace/frmFinal.h"
#include "workspace/results/ResultsTabs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"
#include "BenchProgramFolder.h"
#include "BenchSignIn.h"
#include "HemoPaths.h"
#include "hospitaldb/Schema.h"
#include "support/ModalAnswers.h"
#include "support/PrivateServer.h"
#include "support/Relay.h"
#include "support/SignIn.h"
#include "support/TestDb.h"
#include "support/WidgetDriver.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using testsupport::click;
using testsupport::find;
using testsupport::pressKey;
using testsupport::typeText;
using testsupport::whenModal;

// The stay every action works on: the demo unit's outpatient DELOS REYES.
constexpr auto kHospNum = "00012345";
constexpr auto kIdNum = "240101B";
constexpr auto kOtherIdNum = "240102B";   // chosen before him, so that choosing him changes the patient

// A window waited for a network away: long enough for today's slowest road at 40 ms.
constexpr int kWindowWaitMs = 120000;

// The demo unit on the tests' server, the relay in front of it, and the program's
// folder and settings that send its connection through the relay.
struct Network {
    testsupport::TestDb db;
    testsupport::Relay relay;
    QTemporaryDir root;
    std::unique_ptr<testsupport::ComponentOnTestDb> component;

    Network() {
        db.seedDemo();
        // The stay is open for charges, and its stock lasts every run.
        db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = ?", {kIdNum});
        db.exec("delete from Billing..tbBills where IdNum = ?", {kIdNum});
        db.exec("update Inventory..tbinvent set OnHand = 1000000");
        // His own account may be charged, and his workspace opened.
        db.exec("update Hemodialysis..tbHemo_settings set isAllowPostChargePersonalAccount = 0");
        db.exec("update Hemodialysis..tbKidneySettings set isAllowPostChargePersonalAccount = 0");
        const QString bin = bench::prepareProgramFolder(root.path());
        QFile::link(QStringLiteral(HEMO_REPORTS_DIR), bin + QStringLiteral("/Reports"));
        component = std::make_unique<testsupport::ComponentOnTestDb>(relay.settings(db), app::prepareDatabase);
    }
};

Network* g_net = nullptr;
std::unique_ptr<frmMain> g_main;   // signed in, for the actions after the sign-in

// One action's figures over the iterations: the relay's round trips and the
// wall clock from its start to its end. The delay is on only in between.
class Action {
public:
    explicit Action(benchmark::State& state, testsupport::Relay* relay = nullptr)
        : m_state(state), m_relay(relay ? *relay : g_net->relay) {}
    ~Action() {
        using benchmark::Counter;
        m_state.counters["round_trips"] = Counter(double(m_roundTrips), Counter::kAvgIterations);
        m_state.counters["seconds"] = Counter(m_seconds, Counter::kAvgIterations);
    }
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    void begin() {
        m_relay.setDelay(std::chrono::milliseconds(m_state.range(0)));
        m_relay.resetRoundTrips();
        m_clock.start();
    }
    void end() {
        const double seconds = double(m_clock.nsecsElapsed()) / 1e9;
        m_roundTrips += m_relay.roundTrips();
        m_relay.setDelay(std::chrono::milliseconds(0));
        m_seconds += seconds;
        m_state.SetIterationTime(seconds);
    }

private:
    benchmark::State& m_state;
    testsupport::Relay& m_relay;
    QElapsedTimer m_clock;
    quint64 m_roundTrips = 0;
    double m_seconds = 0;
};

// Runs the event loop until `done` holds: what the window does after a click
// (a chosen row, a timer of no delay) is part of the nurse's wait.
template <class Done>
bool settle(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kWindowWaitMs) return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// ---- start-up and sign-in ----------------------------------------------------

// From the main window's load (what main() runs) until the sign-in shows; the
// sign-in is then given up.
void startUpToSignIn(benchmark::State& state, Action& action) {
    for (auto _ : state) {
        session::reset();
        bool shown = false;
        action.begin();
        frmMain w;
        whenModal(
            [&](QWidget* dialog) {
                action.end();
                shown = true;
                click(find<QPushButton>(dialog, QStringLiteral("cmdCancel")));
            },
            kWindowWaitMs);
        w.Form_Load();
        if (!shown) state.SkipWithError("the sign-in did not show");
    }
    session::reset();
}

void BM_StartUpToSignIn(benchmark::State& state) {
    Action action(state);
    startUpToSignIn(state, action);
}

// The same over an encrypted link whose certificate is checked (sslmode=verify-full),
// as a ward's keeper sets a workstation up: a server of the benchmark's own that
// encrypts, with the demo unit, and the program's settings naming its authority.
void BM_StartUpToSignInEncrypted(benchmark::State& state) {
    static const auto server = [] {
        auto s = std::make_unique<testsupport::PrivateServer>();
        s->keeper().exec(QStringLiteral("create role ward login password 'ward-secret'"));
        s->keeper().exec(QStringLiteral("create database hemo_ward owner ward"));
        auto unit = db::Connection::open(s->settings(QStringLiteral("ward"), QStringLiteral("ward-secret"),
                                                     QStringLiteral("hemo_ward")));
        hospitaldb::createSchema(*unit);
        hospitaldb::registerProcedures(unit->procedures());
        hospitaldb::seedDemo(*unit);
        return s;
    }();
    testsupport::Relay relay(QStringLiteral("127.0.0.1"), server->port());
    relay.passEncryption();
    db::Settings settings =
        relay.route(server->settings(QStringLiteral("ward"), QStringLiteral("ward-secret"), QStringLiteral("hemo_ward")));
    settings.sslMode = QStringLiteral("verify-full");
    settings.sslRootCert = server->certificate();
    {
        const testsupport::ComponentOnTestDb component(settings, app::prepareDatabase);
        Action action(state, &relay);
        startUpToSignIn(state, action);
    }
    // The other actions' program again (its settings come back with the component's end).
    LUMORA_User::clsCurrentUser::setDatabasePreparer(app::prepareDatabase);
}

// The employee's codes and OK until the main window shows its patient list.
void BM_SignIn(benchmark::State& state) {
    Action action(state);
    for (auto _ : state) {
        session::reset();
        frmMain w;
        whenModal(
            [&](QWidget* dialog) {
                action.begin();
                bench::typeSignIn(dialog);
            },
            kWindowWaitMs);
        const bool ok = w.Form_Load();
        if (ok) {
            w.show();
            QCoreApplication::processEvents();
        }
        action.end();
        if (!ok || w.patientList()->ListView1->itemCount() == 0) state.SkipWithError("the sign-in failed");
    }
    session::reset();
}

// The main window the other actions start from, signed in once.
frmMain* mainWindow() {
    if (!g_main) {
        session::reset();
        g_main = std::make_unique<frmMain>();
        bench::answerSignIn();
        if (!g_main->Form_Load()) {
            g_main.reset();
            return nullptr;
        }
        g_main->show();
        QCoreApplication::processEvents();
    }
    return g_main.get();
}

// ---- the patient list --------------------------------------------------------

frmHemoPatients* patientList(benchmark::State& state) {
    frmMain* w = mainWindow();
    if (!w) state.SkipWithError("the sign-in failed");
    return w ? w->patientList() : nullptr;
}

// Every patient listed again: the search box emptied, and Search.
void listEveryone(frmHemoPatients& list) {
    find<QLineEdit>(&list, QStringLiteral("txtSearch(0)"))->clear();
    click(list.vkcmdSearch);
}

// A click on the stay's row, as a nurse clicks it.
bool clickRow(frmHemoPatients& list, const QString& idNum) {
    ui::ListView* view = list.ListView1;
    for (int row = 0; row < view->itemCount(); ++row)
        if (view->item(row).SubItems(1) == idNum) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->listModel()->index(row, 0)).center());
            return settle([idNum] { return session::state().CurrentIdNum == idNum; });
        }
    return false;
}

// A last name typed in the list's search box, and Enter.
void BM_PatientSearch(benchmark::State& state) {
    frmHemoPatients* list = patientList(state);
    if (!list) return;
    Action action(state);
    for (auto _ : state) {
        QLineEdit* box = find<QLineEdit>(list, QStringLiteral("txtSearch(0)"));
        box->setText(QStringLiteral("DELOS"));
        action.begin();
        pressKey(box, Qt::Key_Return);
        action.end();
        if (list->ListView1->itemCount() != 1) state.SkipWithError("the search did not find him alone");
    }
}

// A click on his row while another patient is chosen.
void BM_ChoosePatient(benchmark::State& state) {
    frmHemoPatients* list = patientList(state);
    if (!list) return;
    listEveryone(*list);
    Action action(state);
    for (auto _ : state) {
        if (!clickRow(*list, QString::fromLatin1(kOtherIdNum))) state.SkipWithError("the other patient is not listed");
        action.begin();
        const bool chosen = clickRow(*list, QString::fromLatin1(kIdNum));
        action.end();
        if (!chosen || mainWindow()->txtIDnum->text() != QLatin1String(kIdNum))
            state.SkipWithError("his row did not choose him");
    }
}

// ---- the nurse's workspace -----------------------------------------------------

// The patient chosen in the list, for the windows that act on him.
bool chooseHim(benchmark::State& state) {
    frmHemoPatients* list = patientList(state);
    if (!list) return false;
    if (session::state().CurrentIdNum == QLatin1String(kIdNum)) return true;
    listEveryone(*list);
    if (clickRow(*list, QString::fromLatin1(kIdNum))) return true;
    state.SkipWithError("he cannot be chosen in the list");
    return false;
}

// Nurse Activity on the chosen patient: `opened` runs once the workspace has
// filled its header, `inside` works in it, and it is left.
bool inWorkspace(benchmark::State& state, const std::function<void()>& opened,
                 const std::function<void(frmFinal&)>& inside) {
    if (!chooseHim(state)) return false;
    bool shown = false;
    whenModal(
        [&](QWidget* window) {
            auto* ws = testsupport::modalAs<frmFinal>(window);
            shown = settle([ws] { return !ws->Timer1->isActive(); });
            opened();
            if (shown) inside(*ws);
            ws->Unload();
        },
        kWindowWaitMs);
    click(mainWindow()->cmdResultEntry);
    if (!shown) state.SkipWithError("the workspace did not open");
    return shown;
}

void BM_WorkspaceOpened(benchmark::State& state) {
    Action action(state);
    for (auto _ : state) {
        action.begin();
        if (!inWorkspace(state, [&] { action.end(); }, [](frmFinal&) {})) break;
    }
}

// Every tab of the open workspace, and every tab of its results, in turn.
void BM_WorkspaceTabsVisited(benchmark::State& state) {
    Action action(state);
    for (auto _ : state) {
        const bool opened = inWorkspace(state, [] {}, [&](frmFinal& ws) {
            action.begin();
            for (int tab = 0; tab < ws.tabSSTab1->count(); ++tab) {
                ws.tabSSTab1->setCurrentIndex(tab);
                if (ws.tabSSTab1->currentWidget()->isAncestorOf(ws.tabSSTab2))
                    for (int result = 0; result < ws.tabSSTab2->count(); ++result) ws.tabSSTab2->setCurrentIndex(result);
            }
            QCoreApplication::processEvents();
            action.end();
        });
        if (!opened) break;
    }
}

// A blood pressure and a temperature typed in the open workspace, and Save.
void BM_VitalSignsSave(benchmark::State& state) {
    const auto saved = [] {
        return g_net->db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = ?", {kIdNum}).toInt();
    };
    Action action(state);
    for (auto _ : state) {
        const bool opened = inWorkspace(state, [] {}, [&](frmFinal& ws) {
            ws.tabSSTab1->setCurrentIndex(3);
            testsupport::typeInto(ws.mskBloodP, QStringLiteral("130085"));
            testsupport::typeInto(ws.mskTemp, QStringLiteral("3720"));
            const int before = saved();
            action.begin();
            click(ws.cmdSaveVitalSign);
            action.end();
            if (saved() != before + 1) state.SkipWithError("the vital signs were not saved");
        });
        if (!opened) break;
    }
}

// ---- Post Charge ----------------------------------------------------------------

// A line typed in the charge window as the nurse types it: its department, its
// code (the item's look-up), its dosage (a medicine's; none for others), the quantity.
struct Line {
    const char* dept;
    const char* item;
    const char* dosage;
};

void typeLine(frmCharge& charge, const Line& line, const char* quantity) {
    for (const char* typed : {line.dept, line.item, line.dosage, quantity}) {
        if (*typed) {
            charge.txtEntry->clear();
            typeText(charge.txtEntry, QLatin1String(typed));
        }
        pressKey(charge.txtEntry, Qt::Key_Return);
    }
}

// Post Charge on the chosen patient; `inside` works in the window, which is then
// left by Exit.
bool postCharge(benchmark::State& state, const std::function<void(frmCharge&)>& inside) {
    if (!chooseHim(state)) return false;
    bool opened = false;
    whenModal(
        [&](QWidget* window) {
            auto* charge = testsupport::modalAs<frmCharge>(window);
            opened = true;
            inside(*charge);
            // Exit asks OK over an empty grid, Yes over lines typed and not saved.
            ui::MsgBoxScript exitQuestion{charge->typedWorkNotSaved().isEmpty() ? ui::AnswerOk : ui::AnswerYes};
            click(charge->vkCommand1[2]);
        },
        kWindowWaitMs);
    click(mainWindow()->cmdPostCharge);
    if (!opened) state.SkipWithError("Post Charge did not open");
    return opened;
}

// Save, answered in the access validation by the staff nurse's codes; false when no slip was posted.
bool saveCharges(frmCharge& charge) {
    const QString before = session::state().PostingReferenceNum;
    whenModal(
        [](QWidget* validation) {
            typeText(find<QLineEdit>(validation, QStringLiteral("txtUserID")), QStringLiteral("1002"));
            pressKey(find<QLineEdit>(validation, QStringLiteral("txtUserID")), Qt::Key_Return);
            typeText(find<QLineEdit>(validation, QStringLiteral("txtAccessCode")), QStringLiteral("nurse2"));
            pressKey(find<QLineEdit>(validation, QStringLiteral("txtAccessCode")), Qt::Key_Return);
        },
        kWindowWaitMs);
    click(charge.vkCommand1[0]);
    return session::state().PostingReferenceNum != before && charge.mshflexEntry->Rows() == 2;
}

// From Post Charge's click until the window shows.
void BM_PostChargeOpened(benchmark::State& state) {
    Action action(state);
    for (auto _ : state) {
        action.begin();
        if (!postCharge(state, [&](frmCharge&) { action.end(); })) break;
    }
}

// One line typed, with its item's look-up.
void BM_ChargeLineTyped(benchmark::State& state) {
    Action action(state);
    for (auto _ : state) {
        if (!postCharge(state, [&](frmCharge& charge) {
                action.begin();
                typeLine(charge, {"CS", "21004", ""}, "2");
                action.end();
                if (charge.mshflexEntry->TextMatrix(1, 2) != QLatin1String("21004"))
                    state.SkipWithError("the line was not typed");
            }))
            break;
    }
}

// Lines typed without the delay, then Save timed until the window is ready for the next slip.
void saveTyped(benchmark::State& state, int lines) {
    // Twenty items of a slip (a supply or a medicine is charged once on it): supplies,
    // medicines of the formulary once a day, services and examinations, by their codes.
    const Line kItems[] = {{"CS", "21001", ""}, {"CS", "21002", ""},  {"CS", "21003", ""},  {"CS", "21004", ""},
                           {"CS", "21005", ""}, {"PH", "20001", "OD"}, {"PH", "20002", "OD"}, {"LB", "LB40", ""},
                           {"PH", "20004", "OD"}, {"PH", "20005", "OD"}, {"HD", "HD001", ""}, {"HD", "HD003", ""},
                           {"LB", "LB10", ""},  {"LB", "LB20", ""},  {"LB", "LB21", ""},  {"LB", "LB30", ""},
                           {"XR", "XR001", ""}, {"XR", "XR002", ""}, {"PA", "PA001", ""}, {"PA", "PA002", ""}};
    Action action(state);
    for (auto _ : state) {
        if (!postCharge(state, [&](frmCharge& charge) {
                for (int i = 0; i < lines; ++i) typeLine(charge, kItems[i], "1");
                action.begin();
                const bool saved = charge.mshflexEntry->Rows() == lines + 2 && saveCharges(charge);
                action.end();
                if (!saved) state.SkipWithError("the lines were not saved");
            }))
            break;
    }
}

void BM_ChargeSaveOneLine(benchmark::State& state) { saveTyped(state, 1); }
void BM_ChargeSaveTwentyLines(benchmark::State& state) { saveTyped(state, 20); }

// ---- the other saves behind the access validation ------------------------------------

// A save pressed and its windows answered as the nurse answers them (`road`), timed
// from the press until the last of them is answered; false when one never came.
template <class Press>
bool timedSave(Action& action, testsupport::ModalAnswers& road, Press press) {
    action.begin();
    press();
    const bool done = QTest::qWaitFor([&road] { return road.done(); }, kWindowWaitMs);
    action.end();
    return done;
}

// A new person registered with a new visit: her hospital, visit and dialysis
// numbers drawn, her particulars typed, the admission time confirmed, Save validated,
// until the patient list shows her.
void BM_RegistrationSave(benchmark::State& state) {
    if (!chooseHim(state)) return;
    Action action(state);
    int person = 0;
    for (auto _ : state) {
        patients::RegistrationRequest r = apptest::newPersonFromMaster();
        // Each a person of her own: no earlier one is a similar patient. Her birth date is typed.
        r.firstName = QStringLiteral("ROSARIO %1").arg(++person) + QString::number(QDateTime::currentMSecsSinceEpoch());
        r.birthDate = QDate();
        QPointer<frmRegistration> w = new frmRegistration(r);
        w->setModal(true);
        w->show();
        w->txtBirthDate->setFocus();
        w->txtBirthDate->setCursorPosition(0);
        QTest::keyClicks(w->txtBirthDate, QStringLiteral("07211968"));
        apptest::typeCode(w.data(), "txtZipCode", QStringLiteral("1400"));
        apptest::typeCode(w.data(), "txtNationalityID", QStringLiteral("01"));
        apptest::typeCode(w.data(), "txtReligionID", QStringLiteral("01"));
        w->cboCivilStatus->setCurrentIndex(1);
        testsupport::RealMessageBoxes real;
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("Verify the Admission Time of the Patient."), QStringLiteral("Yes"))
            .validate(QStringLiteral("1001"), QStringLiteral("nurse1"))
            .click(QStringLiteral("Successfully registered as Hemodialysis patient."), QStringLiteral("OK"));
        if (!timedSave(action, road, [&w] { click(w->vkCmdSave); }) || (w && w->isVisible()))
            state.SkipWithError("the registration was not saved");
        delete w.data();
    }
}

// A cash assessment of one laboratory exam for him, Save validated, until its number shows.
void BM_CashAssessmentSave(benchmark::State& state) {
    if (!chooseHim(state)) return;
    const auto previous = Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return 0; });
    session::State& s = session::state();
    s.ChargeHospNum = QString::fromLatin1(kHospNum);
    s.ChargeIdNum = QString::fromLatin1(kIdNum);
    Action action(state);
    for (auto _ : state) {
        frmAssessmentEntry w;
        w.Timer1->stop();
        w.txtDoctorID->setText(QStringLiteral("D0101"));
        w.cmdDoctor_Click();
        w.show();
        {
            ui::MsgBoxScript boxes;
            for (const char* typed : {"LB", "LB20", "1"}) {
                w.txtEntry->setText(QLatin1String(typed));
                int enter = 13;
                w.entry().keyDown(enter);
            }
        }
        testsupport::RealMessageBoxes real;
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1002"), QStringLiteral("nurse2"))
            .drive(QStringLiteral("frmChargeSlipNo"), [](QWidget* slip) { slip->close(); });
        if (!timedSave(action, road, [&w] { click(w.cmdSave); }) || w.result() != QDialog::Accepted)
            state.SkipWithError("the assessment was not saved");
    }
    Brenmark::clsCodeSearch::setPicker(previous);
}

// One unit of calcium carbonate returned from the admitted patient 245001's slip
// K000201, sent with the transaction's validation, until the credit memo is told.
void BM_ReturnSend(benchmark::State& state) {
    if (!chooseHim(state)) return;
    session::state().UnitStationID = QStringLiteral("HD");
    Action action(state);
    for (auto _ : state) {
        // The last return is no longer pending: the unit is free to go back again.
        g_net->db.exec("delete from Inventory..tbPharmaCommunication where IdNum = '245001' and ItemID = '20005' and "
                       "Reason = 'DOSE CHANGED'");
        frmReturn w;
        w.setIsCSRMode(false);
        w.setPatientID(QStringLiteral("245001"));
        w.setReturnOrAdjustment(1);
        w.Form_Load();
        w.setModal(true);
        w.show();
        ui::FlexGrid* g = w.flexMSEntry;
        g->setTextMatrix(1, 0, QStringLiteral("K000201"));
        g->setRow(1);
        g->setCol(1);
        g->editor()->setText(QStringLiteral("20005"));
        w.Pick();
        g->setCol(4);
        g->editor()->setText(QStringLiteral("1"));
        w.Commit();
        testsupport::RealMessageBoxes real;
        testsupport::ModalAnswers road;
        road.drive(QStringLiteral("frmTransaction_UserValidation"),
                   [](QWidget* dialog) {
                       testsupport::typeInto(find<QLineEdit>(dialog, QStringLiteral("txtUserID")), QStringLiteral("1001"));
                       testsupport::typeInto(find<QLineEdit>(dialog, QStringLiteral("txtAccessCode")), QStringLiteral("nurse1"));
                       find<QPlainTextEdit>(dialog, QStringLiteral("txtRemarks"))->setPlainText(QStringLiteral("DOSE CHANGED"));
                       click(find<QPushButton>(dialog, QStringLiteral("cmdOK")));
                   })
            .click(QStringLiteral("The returned items were sent under credit memo"), QStringLiteral("OK"));
        if (!timedSave(action, road, [&w] { click(w.cmdPrintSave); }) || !w.flexMSEntry->TextMatrix(1, 1).isEmpty())
            state.SkipWithError("the return was not sent");
        // Closed without the unsaved-entry question.
        for (int r = 1; r < g->Rows(); ++r) g->setTextMatrix(r, 4, QString());
    }
}

// A supply request of one line for him, Save validated, until it is told saved.
void BM_RequestSave(benchmark::State& state) {
    if (!chooseHim(state)) return;
    session::State& s = session::state();
    s.UnitStationID = QStringLiteral("HD");
    s.RequestRevenueID = QStringLiteral("HD");
    s.AllowZeroOnHand = QStringLiteral("True");
    s.AllowPrintRequestForm = false;
    Action action(state);
    for (auto _ : state) {
        QPointer<requests::frmRequestEntry> w =
            new requests::frmCSREntry(requests::Patient{QString::fromLatin1(kHospNum), QString::fromLatin1(kIdNum)});
        w->show();
        const QStringList line{"21003", "AV FISTULA NEEDLE 16G", "", "2", "160", "OVER THE NETWORK"};
        for (int c = 0; c < line.size(); ++c) w->mshflexEntry->setTextMatrix(1, c + 1, line[c]);
        testsupport::RealMessageBoxes real;
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1001"), QStringLiteral("nurse1"))
            .click(QStringLiteral("Successfully Saved..."), QStringLiteral("OK"));
        if (!timedSave(action, road, [&w] { click(w->cmdSave); }) || (w && w->isVisible()))
            state.SkipWithError("the request was not saved");
        delete w.data();
    }
}

// Late charges of one line to the visit 246004B in the Receivable Entry (the stay
// searched by its number and picked, without the delay), Print/Save validated,
// until the slip's report shows.
void BM_ReceivableSave(benchmark::State& state) {
    if (!chooseHim(state)) return;
    Action action(state);
    for (auto _ : state) {
        frmPostReceivable w;
        w.show();
        {
            testsupport::RealMessageBoxes real;
            testsupport::ModalAnswers picked;
            picked.drive(QStringLiteral("frmARPatients"),
                         [](QWidget* picker) { click(find<QPushButton>(picker, QStringLiteral("cmdSelect"))); });
            click(w.optType[0]);
            typeText(w.txtPxName, QStringLiteral("246004B"));
            pressKey(w.txtPxName, Qt::Key_Return);
            if (!QTest::qWaitFor([&picked] { return picked.done(); }, kWindowWaitMs) ||
                w.txtIDnum->text() != QLatin1String("246004B")) {
                state.SkipWithError("the stay was not picked");
                break;
            }
        }
        w.txtDoctorID->setText(QStringLiteral("D0101"));
        charging::ChargeLine line;
        line.dept = QStringLiteral("HD"), line.item = QStringLiteral("HD001"), line.description = QStringLiteral("HEMODIALYSIS");
        line.quantity = QStringLiteral("1"), line.unitPrice = line.amount = QStringLiteral("3500"), line.stat = QStringLiteral("N");
        charging::appendLines(*w.mshflexEntry, {line});
        testsupport::RealMessageBoxes real;
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1002"), QStringLiteral("nurse2"))
            .drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
        if (!timedSave(action, road, [&w] { click(w.vkCommand1[5]); }) || w.mshflexEntry->Rows() != 2)
            state.SkipWithError("the late charges were not saved");
    }
}

// A visit cleared by Billing discharged from the discharge menu (its result, disposition
// and remarks chosen, without the delay): Save, Yes to the question, the validation,
// until the window says the patient is discharged. Each run a visit of its own.
void BM_DischargeSave(benchmark::State& state) {
    if (!chooseHim(state)) return;
    Action action(state);
    static int stays = 0;
    for (auto _ : state) {
        ++stays;
        const QString hosp = QStringLiteral("000772%1").arg(stays, 2, 10, QLatin1Char('0'));
        const QString id = QStringLiteral("7720%1B").arg(stays, 2, 10, QLatin1Char('0'));
        const QString hemo = QStringLiteral("772%1").arg(stays);
        const QDateTime admitted(QDate::currentDate().addDays(-2), QTime(8, 0));
        g_net->db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, "
                       "BirthDate, Age, ZipCode, AccountNum) values (?, 'SANTOS', 'MARIA', 'CRUZ', 'F', '1', ?, '45', "
                       "'1400', ?)",
                       {hosp, QDate(1980, 2, 3), hosp});
        g_net->db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, BillingDate, "
                       "OPDStatus, DoctorID1, HemoNum) values (?, ?, ?, ?, ?, 'H', 'D0101', ?)",
                       {id, hosp, hosp, admitted, admitted.addDays(1), hemo});
        g_net->db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, PatientType, AccountNum) "
                       "values (?, ?, ?, ?, 'O', ?)",
                       {hemo, hosp, id, admitted, hosp});
        QPointer<frmDischargeMenu> w =
            new frmDischargeMenu(discharge::LoadDischargePatient(hosp, id, QStringLiteral("SANTOS, MARIA CRUZ")));
        w->setModal(true);   // as the discharge's opener runs it
        w->show();
        w->cmbResult->setCurrentIndex(w->cmbResult->findText(QStringLiteral("Recovered")));
        w->cmbDisposition->setCurrentIndex(w->cmbDisposition->findText(QStringLiteral("Discharged")));
        typeText(w->txtRemarks, QStringLiteral("HOME WITH FAMILY"));
        testsupport::RealMessageBoxes real;
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("The Patient is about to be discharged. Do you want to proceed?"), QStringLiteral("Yes"))
            .validate(QStringLiteral("1001"), QStringLiteral("nurse1"))
            .click(QStringLiteral("Patient Successfully Discharged !"), QStringLiteral("OK"));
        if (!timedSave(action, road, [&w] { click(w->cmdOptions[0]); }) || (w && w->isVisible()))
            state.SkipWithError("the patient was not discharged");
        delete w.data();
    }
}

// ---- the ledger ---------------------------------------------------------------------

frmLedger* openLedger() {
    mainWindow()->mnuMLedger->trigger();
    frmLedger* ledger = mainWindow()->findChild<frmLedger*>();
    return ledger && ledger->isVisible() && ledger->cmdView->isEnabled() ? ledger : nullptr;
}

void closeLedger(frmLedger* ledger) {
    ledger->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The Patient's Ledger menu item on the chosen patient, until the window shows his stay.
void BM_LedgerOpened(benchmark::State& state) {
    if (!chooseHim(state)) return;
    Action action(state);
    for (auto _ : state) {
        action.begin();
        frmLedger* ledger = openLedger();
        action.end();
        if (!ledger) {
            state.SkipWithError("the ledger did not open on his stay");
            break;
        }
        closeLedger(ledger);
    }
}

// View in the open ledger, until the statement shows in the report viewer.
void BM_LedgerView(benchmark::State& state) {
    if (!chooseHim(state)) return;
    Action action(state);
    for (auto _ : state) {
        frmLedger* ledger = openLedger();
        if (!ledger) {
            state.SkipWithError("the ledger did not open on his stay");
            break;
        }
        bool shown = false;
        whenModal(
            [&](QWidget* viewer) {
                action.end();
                shown = true;
                viewer->close();
            },
            kWindowWaitMs);
        action.begin();
        click(ledger->cmdView);
        if (!shown) state.SkipWithError("the statement did not show");
        closeLedger(ledger);
    }
}

// Each action without the delay and at 40 ms each way, a few runs each; the
// twenty-line save, the slowest, fewer.
void network(benchmark::internal::Benchmark* b) {
    b->ArgName("delay_ms")->Arg(0)->Arg(40)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}
void slowNetwork(benchmark::internal::Benchmark* b) {
    network(b);
    b->Iterations(2);
}
BENCHMARK(BM_StartUpToSignIn)->Apply(network);
BENCHMARK(BM_StartUpToSignInEncrypted)->Apply(network);
BENCHMARK(BM_SignIn)->Apply(network);
BENCHMARK(BM_PatientSearch)->Apply(network);
BENCHMARK(BM_ChoosePatient)->Apply(network);
BENCHMARK(BM_WorkspaceOpened)->Apply(network);
BENCHMARK(BM_WorkspaceTabsVisited)->Apply(network);
BENCHMARK(BM_VitalSignsSave)->Apply(network);
BENCHMARK(BM_PostChargeOpened)->Apply(network);
BENCHMARK(BM_ChargeLineTyped)->Apply(network);
BENCHMARK(BM_ChargeSaveOneLine)->Apply(network);
BENCHMARK(BM_ChargeSaveTwentyLines)->Apply(slowNetwork);
BENCHMARK(BM_RegistrationSave)->Apply(network);
BENCHMARK(BM_CashAssessmentSave)->Apply(network);
BENCHMARK(BM_ReturnSend)->Apply(network);
BENCHMARK(BM_RequestSave)->Apply(network);
BENCHMARK(BM_ReceivableSave)->Apply(network);
BENCHMARK(BM_DischargeSave)->Apply(network);
BENCHMARK(BM_LedgerOpened)->Apply(network);
BENCHMARK(BM_LedgerView)->Apply(network);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!testsupport::TestDb::onPostgres()) {
        std::fprintf(stderr, "network_bench: skipped: it needs the PostgreSQL server that HEMO_TEST_PG names\n");
        return 0;
    }
    app::setApplicationInfo();
    ui::applyDesignLook();
    Network network;
    g_net = &network;
    const int code = bench::runUnattended(argc, argv);
    g_main.reset();
    session::reset();
    g_net = nullptr;
    return code;
}
