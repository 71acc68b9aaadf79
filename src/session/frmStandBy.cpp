#include "frmStandBy.h"

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CloseBox.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"
#include "session/UserRights.h"
#include "session/WindowSave.h"

namespace {
constexpr auto kUserLogin = "Hemodialysis..SP_Hemo_UserLogin";
constexpr auto kLoginAction = "LogIn:";

// What was handed the session's connection keeps a pointer to it: the dialysis
// session component, the open report and the reports in open viewers. They move
// to the new connection before the old one closes with its component.
void moveToConnection(db::Connection* from, db::Connection* to) {
    session::State& s = session::state();
    if (s.HemoSessionObject && s.HemoSessionObject->IsConnected() && &s.HemoSessionObject->ActiveConnection() == from)
        s.HemoSessionObject->setConnection(to);
    auto moveReport = [from, to](const std::shared_ptr<reporting::Report>& report) {
        if (report && report->connection() == from)
            report->setConnection(to);
    };
    moveReport(s.CurrentReport);
    for (QWidget* w : QApplication::allWidgets())
        if (auto* viewer = qobject_cast<reporting::ReportViewer*>(w))
            moveReport(viewer->ReportSource());
}

// The lock shown now, if any.
QPointer<frmStandBy> g_lock;

} // namespace

frmStandBy::frmStandBy(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStandBy"));
    setWindowTitle(QStringLiteral(" "));
    // No close box: only an unlock leaves the screen.
    ui::withoutCloseBox(this);
    setModal(true);
    setFixedSize(ui::twips(5430), ui::twips(3360));

    QFont big = font();
    big.setPointSize(18);
    big.setBold(true);
    Label1 = ui::make<QLabel>(this, QStringLiteral("Label1"), 1560, 480, 3615, 495);
    Label2 = ui::make<QLabel>(this, QStringLiteral("Label2"), 1560, 1080, 3615, 495);
    for (QLabel* label : {Label1, Label2}) {
        label->setText(QStringLiteral("STAND BY MODE"));
        label->setFont(big);
    }
    Label2->setForegroundRole(QPalette::Mid);
    Image1 = ui::make<QLabel>(this, QStringLiteral("Image1"), 360, 480, 960, 960);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(ui::twips(720)));

    vkCmdOK = ui::make<QPushButton>(this, QStringLiteral("vkCmdOK"), 1920, 2280, 1575, 615);
    vkCmdOK->setText(QStringLiteral("&Unlock"));
    vkCmdOK->setDefault(true);

    connect(vkCmdOK, &QPushButton::clicked, this, ui::guarded(this, &frmStandBy::vkCmdOK_Click));
    // A window manager may keep a close box on the lock whatever it asks (openbox does), and
    // Alt+F4 reaches it there too: that close is the Unlock button's. The program's own
    // closes (the unlock's, a window's close from code) are a dialog's as ever: ignored
    // while the lock shows. Either way the close itself never takes the lock away.
    ui::closeBoxClicks(this, vkCmdOK);
}

void frmStandBy::reject() {}

QList<QWidget*> frmStandBy::windowsHiddenNow() { return g_lock ? g_lock->hiddenWindows() : QList<QWidget*>(); }

frmStandBy::~frmStandBy() {
    if (m_locked)
        QGuiApplication::setQuitOnLastWindowClosed(m_quitOnLastWindowClosed);
}

// No patient shows around the lock: the program's other windows hide until the
// unlock. A window manager's own re-show (after a minimise) finds them hidden already.
// With them hidden, the sign-in's close (its Cancel or Escape) would be the last
// window closing and end the program over whatever is typed behind the lock: the
// program's windows are only hidden, so none of them closing ends it meanwhile.
void frmStandBy::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) {
        if (!m_locked) {
            m_locked = true;
            g_lock = this;
            m_quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
            QGuiApplication::setQuitOnLastWindowClosed(false);
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != this && w->isVisible()) {
                m_hidden.append({w, w->saveGeometry()});
                w->hide();
            }
        }
    }
    QDialog::showEvent(e);
}

// Minimised, the lock would leave a screen with nothing to click (every other window
// is hidden): it comes straight back.
void frmStandBy::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] {
            if (!isVisible() || !(windowState() & Qt::WindowMinimized))
                return;
            showNormal();
            raise();
            activateWindow();
        });
}

void frmStandBy::done(int result) {
    if (result == EndProgram)
        m_hidden.clear();   // the program ends: nothing shows again
    unhide();
    QDialog::done(result);
}

// Each window comes back where it stood: a dialog shown again would otherwise be
// placed anew over its owner.
void frmStandBy::unhide() {
    for (const Hidden& h : std::as_const(m_hidden)) {
        if (!h.window)
            continue;
        h.window->restoreGeometry(h.geometry);
        h.window->show();
    }
    m_hidden.clear();
    if (m_locked) {
        m_locked = false;
        g_lock = nullptr;
        QGuiApplication::setQuitOnLastWindowClosed(m_quitOnLastWindowClosed);
    }
}

void frmStandBy::vkCmdOK_Click() {
    auto user = std::make_unique<LUMORA_User::clsCurrentUser>();
    user->setPasswordDeptCode(QStringLiteral("9"));
    user->ShowMain();
    // Cancelled or not connected: the screen stays locked and the signed-in
    // session is untouched, so no unsaved work is lost.
    if (!user->Connected() || !user->SQLConnection()) {
        // Without the server nobody can unlock; ending the program names the work
        // typed behind the lock that it would drop.
        if (!user->Failed())
            return;
        // (The server cannot be asked what became of a save in doubt: away, or answering
        // for another database than the program's, or not saying which it is.)
        const session::AskNow ask = user->FailedOnAnotherDatabase() ? session::AskNow::AnotherDatabase
                                    : user->FailedOnIdentityRight() ? session::AskNow::IdentityRefused
                                                                    : session::AskNow::ServerAway;
        const QString atStake = session::WorkClosedWith(session::PatientForms(hiddenWindows()), ask);
        const QString lost = atStake.isEmpty() ? QString() : atStake + QStringLiteral("\n\n");
        // (Settings that now name another database than the program's: told by the sign-in.)
        // (The connections allowed all in use: told in the wait's words for it, never as a server away.)
        const QString atLimit = user->FailedAtConnectionLimit();
        const QString why =
            user->FailedOnAnotherDatabase()
                ? QStringLiteral("The database server answered, but the settings now name another database than the "
                                 "one this program started on. The program cannot be unlocked on another "
                                 "database.\n\n")
            : user->FailedOnIdentityRight()
                ? QStringLiteral("The database server answered, but it will not say which database it is, so the "
                                 "program cannot be unlocked until its keeper gives that right back.\n\n")
            : !atLimit.isEmpty()
                ? atLimit + QStringLiteral("\n\nThe program cannot be unlocked until a connection is free.\n\n")
                : QStringLiteral("The database cannot be reached, so the program cannot be unlocked.\n\n");
        if (ui::MsgBox(why + lost + QStringLiteral("End the program?"),
                       ui::YesNo | ui::IconQuestion) == ui::AnswerYes)
            done(EndProgram);
        return;
    }

    session::State& s = session::state();
    const QString code = user->EmployeeCode();
    const bool sameEmployee = code.trimmed().compare(s.SignedInEmployeeCode.trimmed(), Qt::CaseInsensitive) == 0;
    // What is open was opened by the employee who locked: nobody else works in it.
    const QList<QPointer<QWidget>> leftOpen = sameEmployee ? QList<QPointer<QWidget>>()
                                                           : session::PatientForms(hiddenWindows());
    if (!mayCloseTheWindowsLeftOpen(leftOpen))
        return;   // back to the lock: the sign-in is dropped, the session untouched

    // The new component becomes the session's; the old one is kept until the
    // sign-in is complete, so a failure can put it back.
    std::unique_ptr<LUMORA_User::clsCurrentUser> previous = std::move(s.CurrentUser);
    db::Connection* previousConnection = s.HemoConnection;
    s.CurrentUser = std::move(user);
    s.HemoConnection = s.CurrentUser->SQLConnection();

    if (!sameEmployee) {
        try {
            // Another employee works under their own code, rights and login record.
            db::Transaction tx(session::db());
            session::db().call(QString::fromLatin1(kUserLogin),
                               {session::GetNextLogSequence(), code, QString::fromLatin1(kLoginAction),
                                s.LoginExtra, QString()});
            session::ApplyUserRights(code);   // reads before it changes any control
            tx.commit();
        } catch (const db::Error& e) {
            s.CurrentUser = std::move(previous);
            s.HemoConnection = previousConnection;
            // The rights on screen must stay those of the employee still signed in.
            try {
                session::ApplyUserRights(s.SignedInEmployeeCode);
            } catch (const db::Error&) {
            }
            ui::MsgBox(e.message(), ui::IconCritical);
            return;
        }
        // (Closed while their employee is still the one signed in: what a window writes as
        // it closes is written under the code it was opened for.)
        closeTheWindowsLeftOpen(leftOpen);
        s.SignedInEmployeeCode = code;
        s.LoginAction = QString::fromLatin1(kLoginAction);
    }
    // Releases the old component and its connection; everything now runs on the new one.
    if (previousConnection && previousConnection != s.HemoConnection)
        moveToConnection(previousConnection, s.HemoConnection);
    previous.reset();
    accept();
}

QList<QWidget*> frmStandBy::hiddenWindows() const {
    QList<QWidget*> windows;
    for (const Hidden& h : m_hidden)
        if (h.window)
            windows << h.window;
    return windows;
}

// The windows with typed work are named, and the work goes only when the user says so;
// windows without any close unasked.
bool frmStandBy::mayCloseTheWindowsLeftOpen(const QList<QPointer<QWidget>>& windows) const {
    const QString atStake = session::WorkClosedWith(windows);
    return atStake.isEmpty() ||
           ui::MsgBox(QStringLiteral("Another employee is signing in: the windows still open close first.\n\n") +
                          atStake + QStringLiteral("\n\nClose them? No goes back to the lock."),
                      ui::YesNo | ui::IconWarning | ui::SecondButtonDefault) == ui::AnswerYes;
}

// Each window closes as its own exit closes it, its work given up, and is deleted:
// nothing of it opens again under the next employee.
void frmStandBy::closeTheWindowsLeftOpen(const QList<QPointer<QWidget>>& windows) {
    if (windows.isEmpty())
        return;
    for (const QPointer<QWidget>& w : windows)
        m_hidden.removeIf([&w](const Hidden& h) { return h.window == w; });
    session::CloseGivingUpWork(windows);
    // A window's close may give the main window back what it held: the rights are the new employee's.
    ui::runShowingErrors([] { session::ApplyUserRights(session::CurrentEmployeeCode()); });
}
