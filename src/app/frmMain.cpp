#include "frmMain.h"

#include <QBrush>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QStatusBar>
#include <QVBoxLayout>

#include <exception>

#include "app/DesignTimer.h"
#include "app/Openers.h"
#include "app/frmSplash.h"
#include "patients/frmHemoPatients.h"
#include "platform/components/SignInDialog.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/AssistantCharacter.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Mnemonics.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SingleInstance.h"
#include "reports/ReportHelpers.h"
#include "session/WritesInDoubt.h"
#include "session/BackgroundPicture.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/SharedComponents.h"
#include "session/Tirranel_clshemomain.h"
#include "session/UserRights.h"
#include "session/WindowSave.h"

namespace {

constexpr auto kUserLogin = "Hemodialysis..SP_Hemo_UserLogin";
constexpr auto kDischargeNoticeCount = "Hemodialysis..spkidney_LoadDischargeNoticeCount";
constexpr auto kCharacter = "merlin";

QString& lockFolderSetting() {
    static QString folder;
    return folder;
}

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("LUMORA - Hemodialysis"));
    resize(1024, 700);
    buildFrame();
    buildPanel();
    buildMenus();
    // "&Register" and "&Patient List" share their letters with "&Results" and "Re&ports".
    ui::buttonsBeforeMenus(menuBar());
    // The menu bar's captions carry no letter of their own ("File").
    ui::menuBarByKeys(menuBar());
    // The program ends only over work the user let go, whichever way its end comes.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, ui::guarded([this](QSessionManager& manager) {
        if (!sessionMayEnd([&manager] { return manager.allowsInteraction(); }))
            manager.cancel();
        manager.release();
    }));
}

frmMain::~frmMain() = default;

// One setting for every caller: the report files are found through it as well.
QString frmMain::programFolder() { return ProgramFolder(); }

void frmMain::setProgramFolder(const QString& folder) { SetProgramFolder(folder); }

void frmMain::setInstanceLockFolder(const QString& folder) { lockFolderSetting() = folder; }

void frmMain::buildFrame() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Picture1 = new QWidget(central);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    layout->addWidget(Picture1);
    layout->addWidget(mdiArea, 1);
    setCentralWidget(central);

    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBarPanel1 = new QLabel(sbStatusBar);
    sbStatusBarPanel1->setObjectName(QStringLiteral("Panels(1)"));
    sbStatusBar->addWidget(sbStatusBarPanel1, 1);
    setStatusBar(sbStatusBar);

    Agent1 = new ui::AssistantCharacter(this);
    Agent1->setObjectName(QStringLiteral("Agent1"));
    connect(Agent1, &ui::AssistantCharacter::DblClick, this, ui::guarded(this, &frmMain::Agent1_DblClick));

    // Intervals in milliseconds; all of them off as designed. Only the notice
    // check and the announcement have work to do, and they run when called.
    tmrServerDateTime = new app::DesignTimer(this, QStringLiteral("tmrServerDateTime"), 1000);
    Timer1 = new app::DesignTimer(this, QStringLiteral("Timer1"), 1000);
    Timer2 = new app::DesignTimer(this, QStringLiteral("Timer2"), 200);
    tmrNotice = new app::DesignTimer(this, QStringLiteral("tmrNotice"), 0);
    tmrMerlin = new app::DesignTimer(this, QStringLiteral("tmrMerlin"), 0);
    connect(Timer1, &QTimer::timeout, this, [this] { guarded(&frmMain::Timer1_Timer); });
    connect(tmrNotice, &QTimer::timeout, this, [this] { guarded(&frmMain::tmrNotice_Timer); });
    connect(tmrMerlin, &QTimer::timeout, this, [this] { guarded(&frmMain::AnnounceDischargeNotice); });
}

void frmMain::guarded(void (frmMain::*fn)()) {
    ui::runShowingErrors([this, fn] { (this->*fn)(); });
}

bool frmMain::Form_Load() {
    m_exitCode = 0;
    m_instance = std::make_unique<ui::SingleInstance>(QStringLiteral("hemodialysis"), lockFolderSetting());
    if (!m_instance->tryLock()) {
        if (m_instance->heldByAnother()) {
            ui::MsgBox(QStringLiteral("Program Already Open"), ui::IconInformation, QStringLiteral("Message"));
            return false;
        }
        // No other copy runs: the lock could not be written. Told as that, a failure.
        ui::MsgBox(QStringLiteral("The program cannot start: it keeps a lock file so that only one copy of it runs, "
                                  "and that file cannot be written in %1. Make room on that disk (or have the folder "
                                  "made writable for this user), then start the program again.")
                       .arg(m_instance->trouble()),
                   ui::IconCritical);
        m_exitCode = 1;
        return false;
    }
    try {
        return startUp();
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromUtf8(e.what()), ui::IconCritical);
    }
    m_exitCode = 1;
    return false;
}

bool frmMain::startUp() {
    session::State& s = session::state();

    session::InitDepartmentDefaults(QStringLiteral("8"));

    s.CurrentUser = std::make_unique<LUMORA_User::clsCurrentUser>();
    s.CurrentUser->setPasswordDeptCode(s.PasswordDeptCode);
    s.CurrentUser->setHwndParentForm(this);
    s.CurrentUser->ShowMain();
    s.SignedInEmployeeCode = s.CurrentUser->EmployeeCode();
    s.LoginAction = QStringLiteral("LogIn:");
    if (!s.CurrentUser->Connected()) {
        // A database that could not be used ends the program as a failure; giving up the sign-in does not.
        if (s.CurrentUser->Failed())
            m_exitCode = 1;
        return false;
    }

    // The drug, drug-list and code-search components are the session's, made on first
    // use on its connection (session/SharedComponents); the patient search is the
    // current user's (lumoraclasses), the key-press helper the components' own
    // (KeyPressHelper); the statements of account are report files. The diagnosis
    // search is made now, on the session's connection.
    session::CreateDiagnosisSearchComponent();

    // The one connection of the run; its command time-out is 120 seconds.
    s.HemoConnection = s.CurrentUser->SQLConnection();
    s.UnitStationID = QStringLiteral("HD");
    s.ProgramTitle = QStringLiteral(" Visual Lumora - Hemodialysis");
    sbStatusBarPanel1->setText(s.CurrentUser->EmployeeName());

    // The hospital row, the unit's settings and the employee's rights in one round
    // trip; each step below takes its row in the order it always had.
    QList<db::Statement> reads = session::StartUpSettingsQueries();
    reads << session::UserRightsQuery(s.CurrentUser->EmployeeCode());
    QList<db::Recordset> read = session::db().queryAll(reads);
    session::ReadHospitalRow(read.takeFirst());

    // The charge-slip lists are the charging windows' own; the issued-medicines and
    // patient-record components are the session's (session/SharedComponents), made
    // on first use. The nurse-activity components are made now.
    session::CreateNurseActivityComponents();

    s.HemoSessionObject = std::make_shared<Tirranel::clshemomain>(QString());
    s.HemoSessionObject->setConnection(s.HemoConnection);

    // The laboratory result viewer is the current user's (lumoraclasses.clsLabViewer),
    // taken where results are shown; the drug pick list (by generic name when
    // ListDrugsByGeneric) is the session's, chosen on first use (session::DrugPickList).

    session::LoadMarkupSettings(read.takeFirst());
    if (session::LoadKidneySettings(read.takeFirst()))
        mnuAssessment->setEnabled(s.EnableAssessment);
    session::GetHospitalInfo(read.takeFirst());
    session::LoadServerDate(read.takeFirst());
    session::ApplyUserRights(this, session::userRightsOf(read.takeFirst()));
    tmrServerDateTime->setEnabled(true);

    // The code search needs no preparing: it reads through the session's connection.
    s.ChargeSlipSuffixCopy = s.ChargeslipSuffix;
    // The drug components need no connecting: each reads through the session's connection.

    loadBackgroundPicture();
    setWindowTitle(QStringLiteral("LUMORA - Hemodialysis"));

    const QString characterFile = programFolder() + QStringLiteral("/merlin.acs");
    if (!FileExists(characterFile)) {
        ui::MsgBox(QStringLiteral("Verify ") + characterFile);
        m_exitCode = 1;
        return false;
    }
    Agent1->Load(QString::fromLatin1(kCharacter), characterFile);

    showPatientList(true);
    LUMORA_User::clsLumoraClasses& classes = s.CurrentUser->lumoraclasses();
    classes.UseClasses = true;
    classes.InitWithDB();
    classes.clsPatientSearch.Admission.Refresh();
    // The closed-bill check judges the admission that this search holds.
    session::useCurrentUserBillingDateReader();

    setWindowTitle(versionCaption());

    if (!writeLoginRecord())
        return false;
    lblStatus->clear();
    // What an earlier run left in doubt (it ended before the server's answer came) is asked now, and told.
    session::tellWritesLeftInDoubt();
    Timer2->setEnabled(true);
    return true;
}

// The sign-in ends with its login record. A disk too full to take it is told in the
// sign-in's own words (nothing else happened yet) and the sign-in comes back, the
// program running: once room is made, the next sign-in goes on (another employee's
// with her name and rights). Giving it up ends the program.
bool frmMain::writeLoginRecord() {
    session::State& s = session::state();
    for (;;) {
        try {
            session::db().call(QString::fromLatin1(kUserLogin), {session::GetNextLogSequence(), s.SignedInEmployeeCode,
                                                                 s.LoginAction, s.LoginExtra, QString()});
            return true;
        } catch (const db::Error& e) {
            if (e.fullDisk().isEmpty())
                throw;
            ui::MsgBox(LUMORA_User::SignInDialog::diskFullMessage(e), ui::IconCritical,
                       LUMORA_User::SignInDialog::title());
        }
        if (!s.CurrentUser->SignInAgain()) {
            if (s.CurrentUser->Failed())
                m_exitCode = 1;
            return false;
        }
        if (s.CurrentUser->EmployeeCode() != s.SignedInEmployeeCode) {
            s.SignedInEmployeeCode = s.CurrentUser->EmployeeCode();
            sbStatusBarPanel1->setText(s.CurrentUser->EmployeeName());
            const db::Statement rights = session::UserRightsQuery(s.SignedInEmployeeCode);
            session::ApplyUserRights(this, session::userRightsOf(session::db().query(rights.sql, rights.params)));
        }
    }
}

bool frmMain::GetHospitalInfo() { return session::GetHospitalInfo(); }

// Beside the program, else one folder up; without either the area keeps its own background.
void frmMain::loadBackgroundPicture() {
    session::State& s = session::state();
    for (const QString& path : {programFolder() + QStringLiteral("/background.jpg"),
                                programFolder() + QStringLiteral("/../background.jpg")}) {
        s.BackgroundPicturePath = path;
        if (FileExists(path)) {
            const QPixmap picture = session::BackgroundPicture();
            if (!picture.isNull())
                mdiArea->setBackground(QBrush(picture));
            return;
        }
    }
}

// "LUMORA - Hemodialysis. Version: " and the major, minor and revision numbers.
QString frmMain::versionCaption() const {
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    QStringList numbers;
    for (int i = 0; i < 3; ++i)
        numbers << QString::number(parts.value(i).toInt());
    return QStringLiteral("LUMORA - Hemodialysis. Version: ") + numbers.join(QLatin1Char('.'));
}

frmHemoPatients* frmMain::patientList() {
    if (!m_patients) {
        auto* list = new frmHemoPatients;
        QMdiSubWindow* sub = mdiArea->addSubWindow(list);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->hide();
        m_patients = list;
        try {
            list->Form_Load();
        } catch (...) {
            delete sub;
            throw;
        }
    }
    return m_patients;
}

void frmMain::showPatientList(bool maximised) {
    frmHemoPatients* list = patientList();
    auto* sub = qobject_cast<QMdiSubWindow*>(list->parentWidget());
    if (!sub)
        return;
    // A list loaded anew (after the user closed it) comes back as at start-up:
    // a hidden frame shown plainly would collapse to its title bar.
    const bool fresh = !sub->property("shownBefore").toBool();
    sub->setProperty("shownBefore", true);
    if (maximised || fresh)
        sub->showMaximized();
    else
        sub->show();
    mdiArea->setActiveSubWindow(sub);
}

// The start-up display; the timer is never enabled, so nothing shows it.
void frmMain::Timer1_Timer() {
    Timer1->setEnabled(false);
    {
        frmSplash splash(this);
        splash.exec();
    }
    app::showSearchPatient(*this);
}

void frmMain::mnuDischargeNotice_Click() {
    tmrNotice->setEnabled(false);
    tmrMerlin->setEnabled(false);
    Agent1->Stop();
    Agent1->Hide();
    const app::DischargeNoticeChoice choice = app::showDischargeNotice(*this);
    if (choice.Valid)
        app::showClearPatient(*this, choice.IdNum);
    tmrNotice_Timer();
}

void frmMain::tmrNotice_Timer() {
    tmrNotice->setEnabled(false);
    const db::Recordset rs = session::db().call(QString::fromLatin1(kDischargeNoticeCount));
    const qint64 count = rs.Eof() ? 0 : rs.integer(QStringLiteral("recCount"));
    if (count > 0) {
        tmrMerlin->setEnabled(false);
        AnnounceDischargeNotice();
        tmrMerlin->setEnabled(true);
    } else {
        tmrMerlin->setEnabled(false);
        Agent1->Hide();
    }
    tmrNotice->setEnabled(true);
}

void frmMain::AnnounceDischargeNotice() {
    Agent1->Show();
    Agent1->setBalloonStyle(1);
    Agent1->MoveTo(650, 450);
    Agent1->Play(QStringLiteral("announce"));
    Agent1->Speak(QStringLiteral("You have discharge notice."));
    Agent1->setBalloonVisible(false);
    Agent1->Play(QStringLiteral("idle1_1"));
}

void frmMain::Agent1_DblClick(const QString& characterId, int, int, int, int) {
    if (characterId == QLatin1String(kCharacter))
        guarded(&frmMain::mnuDischargeNotice_Click);
}

// Closing the window ends the program; the patient-record component, the session's
// (session/SharedComponents), goes with it. No log-out is written. The working
// windows close first, asked over their typed work: No keeps the program.
void frmMain::closeEvent(QCloseEvent* event) {
    if (!m_ending && !mayEndTheProgram()) {
        event->ignore();
        return;
    }
    m_ending = true;
    Agent1->Stop();
    Agent1->Hide();
    event->accept();
    QCoreApplication::quit();
}

bool frmMain::mayEndTheProgram() {
    const QList<QPointer<QWidget>> open = session::OpenPatientForms();
    const QString atStake = session::WorkClosedWith(open);
    if (!atStake.isEmpty() &&
        ui::MsgBox(QStringLiteral("The program is closing: the windows still open close first.\n\n") + atStake +
                       QStringLiteral("\n\nClose the program? No keeps it open, with every window as it was."),
                   ui::YesNo | ui::IconWarning | ui::SecondButtonDefault) != ui::AnswerYes)
        return false;
    session::CloseGivingUpWork(open);
    return true;
}

bool frmMain::sessionMayEnd(const std::function<bool()>& allowsInteraction) {
    if (m_ending || session::WindowsWithTypedWork(session::OpenPatientForms()).isEmpty())
        return true;
    // Typed work no one may be asked about is not dropped unasked: the session stays.
    if (!allowsInteraction())
        return false;
    // The session ends the program itself afterwards (its quit comes this way again,
    // with nothing typed left), or goes on when another program stops it.
    return mayEndTheProgram();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && !m_ending) {
        if (!mayEndTheProgram()) {
            event->ignore();
            return true;
        }
        m_ending = true;
    }
    return QMainWindow::eventFilter(watched, event);
}
