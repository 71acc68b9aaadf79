#include "frmHemoPatients.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <iterator>

#include "discharge/DischargePatient.h"
#include "hospitaldb/procedures/Reads.h"
#include "patients/PatientOpeners.h"
#include "patients/RegistrationRequest.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"
#include "platform/ui/LinkKeys.h"
#include "platform/ui/AfterEvent.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Mnemonics.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/AuditTrail.h"
#include "session/BackgroundPicture.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/UserRights.h"
#include "session/clsUserLogs.h"
#include "session/frmUserValidation.h"

namespace {

constexpr auto kLoadPatientList = "Hemodialysis..spHemo_LoadPatientList";
constexpr auto kKidneyChargesTotal = "HemoDialysis..List_All_KidneyCharges_TotalAmount";
constexpr auto kUserLoginUpdate = "Hemodialysis..SP_Hemo_UserLogin_Update";

constexpr auto kPwdId = "select PWDID from PATIENT_DATA..tbMaster where HospNum = ?";
// The stay's registration: the active one first, then the latest.
constexpr auto kRegistration =
    "select HemoNum, isHemoRegister from HemoDialysis..tbHemoMaster where IdNum = ? "
    "order by case when DcrDate is null and coalesce(OpdStatus, '') <> 'R' then 0 else 1 end, AdmDate desc "
    "limit 1";
// Only the active registration of the stay: earlier revoked or ended ones keep their stamps.
constexpr auto kRevoke =
    "update Hemodialysis..tbHemoMaster set OpdStatus = 'R', RevokeUserName = ?, RevokeDate = ?, DcrDate = ?, "
    "BillingDate = ? where IdNum = ? and DcrDate is null and coalesce(OpdStatus, '') <> 'R'";

// Heading, width in twips, the result's column and whether it holds a date. The
// main window's fill makes the first seven, its "Discharge Date" 2800 wide.
struct Column {
    const char* header;
    int width;
    const char* column;
    bool isDate;
};
const Column kColumns[] = {
    {"Hospital #", 1500, "Hospital #", false},
    {"Admission #", 1500, "Admission #", false},
    {"Patient Name", 3800, "Patient Name", false},
    {"Admission Date", 2200, "admission date", true},
    {"Discharge Date", 2350, "Discharged Date", true},
    {"Billing Date", 2000, "Billing Date", true},
    {"Patient Type", 1500, "Patient Type", false},
    {"", 0, "pwdid", false},
    {"", 0, "Status", false},
};
constexpr int kMainWindowColumns = 7;
constexpr int kMainWindowDischargeWidth = 2800;

constexpr int kListLeft = 3360;
constexpr int kKeyPageUp = 33, kKeyArrowDown = 40, kKeySpace = 32;   // page up, page down, end, home and the four arrows
constexpr int kReloadAfterSeconds = 5 * 60;
const QColor kLinkColour(0x00, 0x00, 0x80);   // &H800000
const QColor kLinkHotColour(0xFF, 0x00, 0x00);   // &HFF

// The main window's selected-patient panel and buttons, found by name: the list
// writes and reads them as the main window's own controls.
template <class T>
T* mainControl(const char* container, const char* name) {
    QWidget* main = session::mainWindow();
    QWidget* box = main ? main->findChild<QWidget*>(QLatin1String(container)) : nullptr;
    return box ? box->findChild<T*>(QLatin1String(name)) : nullptr;
}

QLineEdit* panelBox(const char* name) { return mainControl<QLineEdit>("fraPat", name); }

QString panelText(const char* name) {
    const QLineEdit* box = panelBox(name);
    return box ? box->text() : QString();
}

void setPanelText(const char* name, const QString& text) {
    if (QLineEdit* box = panelBox(name))
        box->setText(text);
}

void setStatusText(const QString& text) {
    if (QLabel* label = mainControl<QLabel>("fraPat", "lblStatus"))
        label->setText(text);
}

void unauthorized() { ui::MsgBox(QStringLiteral("Unauthorized user"), ui::IconQuestion, QStringLiteral("Information")); }

void noPatientFound() { ui::MsgBox(QStringLiteral("No patient found."), ui::OkOnly); }

void message(const QString& text) { ui::MsgBox(text, ui::IconInformation, QStringLiteral("Message")); }

void setLinkShown(QLabel* link, QFrame* shape, bool shown) {
    link->setVisible(shown);
    shape->setVisible(shown);
}

void setLinkColour(QLabel* link, const QColor& colour) {
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, colour);
    link->setPalette(p);
}

// The list's images, drawn here rather than shipped: a patient, an empty picture and the two sort arrows.
QHash<QString, QIcon> listImages() {
    const auto draw = [](const std::function<void(QPainter&)>& paint) {
        QPixmap image(16, 16);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::colourFromBgr(0x800000));
        paint(p);
        p.end();
        return QIcon(image);
    };
    QHash<QString, QIcon> images;
    images.insert(QStringLiteral("a"), draw([](QPainter& p) {
        p.drawEllipse(QRectF(5, 1, 6, 6));
        p.drawRoundedRect(QRectF(3, 8, 10, 7), 3, 3);
    }));
    images.insert(QStringLiteral("blank"), draw([](QPainter&) {}));
    images.insert(QStringLiteral("up"), draw([](QPainter& p) { p.drawPolygon(QPolygonF({{8, 4}, {13, 11}, {3, 11}})); }));
    images.insert(QStringLiteral("down"), draw([](QPainter& p) { p.drawPolygon(QPolygonF({{3, 5}, {13, 5}, {8, 12}})); }));
    return images;
}

} // namespace

frmHemoPatients::frmHemoPatients(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHemoPatients"));
    setWindowTitle(QStringLiteral("Patient List"));
    resize(ui::twips(15000), ui::twips(8400));
    // The search panel and its links stay whole; on a smaller screen the main window's area scrolls the list.
    setMinimumSize(ui::twips(kListLeft + 3000), ui::twips(7800));

    Image1 = ui::make<QLabel>(this, QStringLiteral("Image1"), 0, 0, kListLeft - 60, 7750);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageList2 = listImages();

    buildSearchPanel();

    Label2 = ui::make<QLabel>(this, QStringLiteral("Label2"), 240, 4920, 1095, 255);
    Label2->setText(QStringLiteral("Record No."));
    LblRecNo = ui::make<QLabel>(this, QStringLiteral("LblRecNo"), 1380, 4920, 615, 255);
    lblRecordTotal = ui::make<QLabel>(this, QStringLiteral("lblRecordTotal"), 2040, 4920, 1215, 255);

    buildLinks();

    ListView1 = ui::make<ui::ListView>(this, QStringLiteral("ListView1"), kListLeft, 0, 11280, 7750);
    QFont verdana = ListView1->font();
    verdana.setFamily(QStringLiteral("Verdana"));
    ListView1->setFont(verdana);
    connect(ListView1, &ui::ListView::Click, this, [this] { guarded(&frmHemoPatients::ListView1_Click); });
    connect(ListView1, &ui::ListView::ColumnClick, this, ui::guarded(this, &frmHemoPatients::ListView1_ColumnClick));
    connect(ListView1, &ui::ListView::MouseDown, this, ui::guarded(this, &frmHemoPatients::ListView1_MouseDown));
    // A row reached with the arrow, page, home or end keys is chosen as a click chooses it, once the key has moved the highlight;
    // Enter or Space chooses the row the caret stands on.
    connect(ListView1, &ui::ListView::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode == ui::kEnterKey || keyCode == kKeySpace) {
            keyCode = 0;
            QTimer::singleShot(0, this, [this] {
                if (!ListView1->SelectedItem()) {
                    const QModelIndex at = ListView1->currentIndex();
                    const ui::ListItem row = ListView1->item(at.isValid() ? at.row() : 0);
                    if (!row) return;
                    ListView1->setSelectedItem(row);
                }
                guarded(&frmHemoPatients::chooseHighlightedRow);
            });
        } else if (keyCode >= kKeyPageUp && keyCode <= kKeyArrowDown) {
            QTimer::singleShot(0, this, [this] { guarded(&frmHemoPatients::chooseHighlightedRow); });
        }
    });
    // The rows are what the main window's buttons act on: with the caret in them
    // "Post &Charge" answers Alt+C, and "&Clear" from the search boxes it clears.
    ui::lettersToMainWindow(ListView1);

    fraLoad = ui::make<QGroupBox>(this, QStringLiteral("fraLoad"), 6600, 3000, 3615, 1215);
    fraLoad->setTitle(QStringLiteral("Loading"));
    Label19 = ui::make<QLabel>(fraLoad, QStringLiteral("Label19"), 240, 360, 3135, 255);
    Label19->setText(QStringLiteral("Please wait ..."));
    Label1 = ui::make<QLabel>(fraLoad, QStringLiteral("Label1"), 240, 720, 3135, 255);
    Label1->setText(QStringLiteral("Loading."));
    fraLoad->setVisible(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(60000);
    connect(Timer1, &QTimer::timeout, this, [this] { ui::runOnItsOwn(this, "refresh", [this] { Timer1_Timer(); }); });
    Timer1->start();
}

void frmHemoPatients::buildSearchPanel() {
    Label6 = ui::make<QLabel>(this, QStringLiteral("Label6"), 240, 480, 2895, 375);
    Label6->setText(QStringLiteral("Search Filter"));
    QFont heading = Label6->font();
    heading.setBold(true);
    Label6->setFont(heading);

    const struct { QLabel** label; const char* name; const char* caption; int top; } kBoxes[] = {
        {&Label3, "Label3", "Enter Lastname ", 1500},
        {&Label4, "Label4", "Enter Hospital Number :", 2280},
        {&Label5, "Label5", "Enter Admission Number :", 3090},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& b = kBoxes[i];
        *b.label = ui::make<QLabel>(this, QLatin1String(b.name), 240, b.top - 300, 2895, 255);
        (*b.label)->setText(QLatin1String(b.caption));
        txtSearch[size_t(i)] = ui::make<QLineEdit>(this, QStringLiteral("txtSearch(%1)").arg(i), 240, b.top, 2895, 375);
        // Enter searches as the Search button does, once.
        connect(txtSearch[size_t(i)], &QLineEdit::returnPressed, this,
                [this] { guarded(&frmHemoPatients::Command2_Click); });
    }

    const struct { QPushButton** button; const char* name; const char* caption; int left, top; } kButtons[] = {
        {&vkcmdSearch, "vkcmdSearch", "&Search", 360, 4080},
        {&vkCmdClear, "vkCmdClear", "&Clear", 1680, 4080},
        {&Command2, "Command2", "&Search", -2000, -2000},
        {&cmdClear, "cmdClear", "&Clear", -2000, -1000},
    };
    for (const auto& b : kButtons) {
        *b.button = ui::make<QPushButton>(this, QLatin1String(b.name), b.left, b.top, 1215, 495);
        (*b.button)->setText(QLatin1String(b.caption));
        (*b.button)->setAutoDefault(false);
    }
    // The buttons placed beyond the window are pressed by the program: Tab passes them by.
    for (QPushButton* unseen : {Command2, cmdClear}) unseen->setFocusPolicy(Qt::NoFocus);
    connect(vkcmdSearch, &QPushButton::clicked, this, [this] { guarded(&frmHemoPatients::vkcmdSearch_Click); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded(&frmHemoPatients::Command2_Click); });
    connect(vkCmdClear, &QPushButton::clicked, this, ui::guarded(this, &frmHemoPatients::vkCmdClear_Click));
    connect(cmdClear, &QPushButton::clicked, this, ui::guarded(this, &frmHemoPatients::cmdClear_Click));
}

void frmHemoPatients::buildLinks() {
    const struct { QFrame** shape; const char* shapeName; QLabel** link; const char* name; const char* caption; int top; } kLinks[] = {
        {&Shape1, "Shape1", &lblEdit, "lblEdit", "( Edit Registration )", 5400},
        {&Shape2, "Shape2", &lblReceivableEntry, "lblReceivableEntry", "(Receivable Entry )", 6000},
        {&Shape3, "Shape3", &lblRevoke, "lblRevoke", "( Revoke Patient )", 6600},
        {&Shape4, "Shape4", &lblDischarge, "lblDischarge", "( Discharge Patient )", 7200},
    };
    for (const auto& l : kLinks) {
        *l.shape = ui::make<QFrame>(this, QLatin1String(l.shapeName), 240, l.top - 60, 2895, 495);
        (*l.shape)->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #000080; border-radius: 8px; }"));
        *l.link = ui::make<QLabel>(this, QLatin1String(l.name), 360, l.top, 2655, 375);
        (*l.link)->setText(QLatin1String(l.caption));
        (*l.link)->setAlignment(Qt::AlignCenter);
        (*l.link)->setAutoFillBackground(true);
        QPalette p = (*l.link)->palette();
        p.setColor(QPalette::Window, Qt::white);
        (*l.link)->setPalette(p);
        setLinkColour(*l.link, kLinkColour);
        (*l.link)->setCursor(Qt::PointingHandCursor);
        (*l.link)->installEventFilter(this);
        ui::takeKeysAsALink(*l.link);
    }
    setLinkShown(lblDischarge, Shape4, false);
}

void frmHemoPatients::guarded(void (frmHemoPatients::*fn)()) {
    ui::runShowingErrors([this, fn] { (this->*fn)(); });
}

// ---------------------------------------------------------------------------
// Loading and activation

void frmHemoPatients::Form_Load() {
    // The settings, the rights and the list in one round trip.
    ShowLoadingPanel();
    const auto hide = qScopeGuard([this] { HideLoadingPanel(); });
    const QList<db::Recordset> read = hospitaldb::readAll(
        session::db(), {hospitaldb::Read::query(session::HemoSettingsQuery()),
                        hospitaldb::Read::query(session::UserRightsQuery(session::CurrentEmployeeCode())),
                        listRead(txtSearch[0]->text(), txtSearch[1]->text(), txtSearch[2]->text())});
    session::LoadHemoSettings(read[0]);
    const session::UserRights rights = session::userRightsOf(read[1]);
    showRevokeEditRights(rights);
    // Edit and Discharge need the setting and the right; the links never wait for an activation to follow the rights.
    showEditReceivableRights(rights);
    fillList(ListColumns::Window, read[2]);
    placeInMainWindow();
    // The background picture beside the program; without it the strip stays plain.
    m_picture = session::BackgroundPicture();
    showPicture();
}

// The picture fills the strip's height, its left part showing, never stretched out of shape.
void frmHemoPatients::showPicture() {
    if (m_picture.isNull() || Image1->height() <= 0)
        return;
    const QPixmap fitted = m_picture.scaledToHeight(Image1->height(), Qt::SmoothTransformation);
    Image1->setPixmap(fitted.width() < Image1->width()
                          ? m_picture.scaled(Image1->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                          : fitted.copy(0, 0, Image1->width(), Image1->height()));
}

// A maximised window keeps its place; the placement never fails the load.
void frmHemoPatients::placeInMainWindow() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* main = session::mainWindow();
    if (!sub || !main || sub->isMaximized())
        return;
    sub->setGeometry(ui::twips(1), ui::twips(1), qMax(0, main->width() - ui::twips(500)),
                     qMax(0, main->height() - ui::twips(2000)));
}

void frmHemoPatients::Form_Activate() { applyRights(); }

void frmHemoPatients::applyRights() {
    const session::UserRights rights = session::LoadUserRights(session::CurrentEmployeeCode());
    showRevokeEditRights(rights);
    showEditReceivableRights(rights);
}

void frmHemoPatients::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // As a child of the main window, the window is active when its frame is.
    if (m_activationHooked)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        m_activationHooked = true;
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                ui::runOnItsOwn(this, "activation", [this] { Form_Activate(); });
        });
    }
}

bool frmHemoPatients::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && isWindow())
        ui::runOnItsOwn(this, "activation", [this] { Form_Activate(); });
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------
// The list

void frmHemoPatients::ShowLoadingPanel() {
    fraLoad->setVisible(true);
    fraLoad->raise();
    setCursor(Qt::WaitCursor);
    // Drawn now, without running the event loop: a loop run here would carry out
    // the deletions that the handlers under this refresh rely on not happening yet.
    fraLoad->repaint();
}

void frmHemoPatients::HideLoadingPanel() {
    fraLoad->setVisible(false);
    unsetCursor();
}

QString frmHemoPatients::cellText(const QVariant& value, bool isDate) {
    if (value.isNull())
        return {};
    if (isDate) {
        QDate date;
        QTime time;
        // Shown as read: the value's own date and time, no time-zone work per cell.
        if (db::toDateAndTime(value, date, time))
            return text::GeneralDate(date, time);
    }
    return value.toString();
}

void frmHemoPatients::Load_Patient() {
    ShowLoadingPanel();
    const auto hide = qScopeGuard([this] { HideLoadingPanel(); });
    fillList(ListColumns::Window, txtSearch[0]->text(), txtSearch[1]->text(), txtSearch[2]->text());
}

hospitaldb::Read frmHemoPatients::listRead(const QString& lastName, const QString& hospNum, const QString& idNum) {
    // The search texts go to the server as typed; it binds them.
    return hospitaldb::Read::call(QString::fromLatin1(kLoadPatientList), {lastName, hospNum, idNum});
}

void frmHemoPatients::fillList(ListColumns which, const QString& lastName, const QString& hospNum,
                               const QString& idNum) {
    const hospitaldb::Read list = listRead(lastName, hospNum, idNum);
    // Emptied only after the read: a failing query leaves the rows that were there.
    fillList(which, session::db().call(list.text, list.values));
}

void frmHemoPatients::fillList(ListColumns which, const db::Recordset& rs) {
    const int count = which == ListColumns::Window ? int(std::size(kColumns)) : kMainWindowColumns;
    ListView1->clearColumnHeaders();
    for (int i = 0; i < count; ++i) {
        const bool wider = which == ListColumns::MainWindow && i == 4;
        const int c = ListView1->addColumnHeader(QLatin1String(kColumns[i].header),
                                                 wider ? kMainWindowDischargeWidth : kColumns[i].width);
        // Dates sort by the moment they name, not by their text.
        if (kColumns[i].isDate)
            ListView1->setColumnKind(c, ui::ColumnKind::Date);
    }

    ListView1->clearItems();
    std::vector<int> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back(rs.fieldIndex(QLatin1String(kColumns[i].column)));
    std::vector<ui::ListItemData> rows(size_t(rs.RecordCount()));
    for (int r = 0; r < rs.RecordCount(); ++r) {
        ui::ListItemData& row = rows[size_t(r)];
        row.text = fields[0] < 0 ? QString() : cellText(rs.value(r, fields[0]));
        row.subItems.reserve(count - 1);
        for (int i = 1; i < count; ++i)
            row.subItems.append(fields[size_t(i)] < 0 ? QString() : cellText(rs.value(r, fields[size_t(i)]), kColumns[i].isDate));
    }
    ListView1->addItems(std::move(rows));
    lblRecordTotal->setText(QStringLiteral("Out of   ") + QString::number(rs.RecordCount()));
    LastLoadAt = QDateTime::currentDateTimeUtc();
    followPanel();
}

void frmHemoPatients::vkcmdSearch_Click() { Load_Patient(); }

void frmHemoPatients::Command2_Click() { Load_Patient(); }

void frmHemoPatients::vkCmdClear_Click() {
    for (QLineEdit* box : txtSearch)
        box->clear();
}

void frmHemoPatients::cmdClear_Click() { vkCmdClear_Click(); }

// One order for every column: a click flips it, then sorts by the clicked column.
void frmHemoPatients::ListView1_ColumnClick(int column) {
    m_sortDescending = !m_sortDescending;
    ListView1->setSorted(false);
    ListView1->setSortOrder(m_sortDescending ? ui::lvwDescending : ui::lvwAscending);
    ListView1->setSortKey(column);
    ListView1->setSorted(true);
    followPanel();
}

// Five minutes after the last fill, whatever filled it.
void frmHemoPatients::Timer1_Timer() {
    if (!LastLoadAt.isValid() || LastLoadAt.secsTo(QDateTime::currentDateTimeUtc()) >= kReloadAfterSeconds)
        Command2_Click();
}

// ---------------------------------------------------------------------------
// The current patient

void frmHemoPatients::ListView1_Click() { chooseHighlighted(nullptr); }

void frmHemoPatients::chooseHighlighted(const db::Recordset* pwdRead) {
    const ui::ListItem row = ListView1->SelectedItem();
    if (!row)
        return;
    session::State& s = session::state();
    m_chosenHospNum = row.Text();
    m_chosenIdNum = row.SubItems(1);
    selectPatient(row.Text(), row.SubItems(1), row.SubItems(2), row.SubItems(5), row.SubItems(6));
    if (auto* datasheet = mainControl<QPushButton>("Picture1", "cmdDatasheet"))
        datasheet->setVisible(true);
    LblRecNo->setText(QString::number(row.Index()));

    // Cleared first: the last patient's status must never stay on this one.
    s.CurrentPWDStatus.clear();
    setStatusText(QString());
    const db::Recordset rs = pwdRead ? *pwdRead : session::db().query(QString::fromLatin1(kPwdId), {row.Text()});
    if (!rs.Eof() && s.AllowRegisterPatient && !rs.text(QStringLiteral("PWDID")).isEmpty()) {
        s.CurrentPWDStatus = QStringLiteral("PWD Patient");
        setStatusText(s.CurrentPWDStatus);
    }
}

// The highlighted row names the panel's patient: after a fill or a sort the
// panel's stay is highlighted again; a stay the list does not show leaves no row
// highlighted, and when the list's own choice is gone, the choice is cleared
// everywhere, so that the buttons ask for a patient instead of acting on it.
void frmHemoPatients::followPanel() {
    const QString hospNum = panelText("txtHospNum");
    const QString idNum = panelText("txtIDnum");
    ui::ListItem found;
    for (int r = 0; !hospNum.isEmpty() && !found && r < ListView1->itemCount(); ++r)
        if (const ui::ListItem row = ListView1->item(r); row.Text() == hospNum && row.SubItems(1) == idNum)
            found = row;
    ListView1->setSelectedItem(found);
    LblRecNo->setText(found ? QString::number(found.Index()) : QString());
    if (found || hospNum.isEmpty() || hospNum != m_chosenHospNum || idNum != m_chosenIdNum)
        return;
    m_chosenHospNum.clear();
    m_chosenIdNum.clear();
    for (const char* box : {"txtHospNum", "txtIDnum", "txtPatName", "txtPatInOut", "txtBillingDate"})
        setPanelText(box, QString());
    setStatusText(QString());
    session::State& s = session::state();
    s.CurrentPWDStatus.clear();
    if (s.CurrentHospNum == hospNum && s.CurrentIdNum == idNum) {
        s.CurrentHospNum.clear();
        s.CurrentIdNum.clear();
    }
    if (s.SelectedIdNum == idNum) {
        s.SelectedHospNum.clear();
        s.SelectedIdNum.clear();
    }
}

void frmHemoPatients::chooseStay(const QString& hospNum, const QString& idNum) { chooseStay(hospNum, idNum, nullptr); }

void frmHemoPatients::chooseStay(const QString& hospNum, const QString& idNum, const db::Recordset& pwdRead) {
    chooseStay(hospNum, idNum, &pwdRead);
}

void frmHemoPatients::chooseStay(const QString& hospNum, const QString& idNum, const db::Recordset* pwdRead) {
    for (int r = 0; r < ListView1->itemCount(); ++r)
        if (const ui::ListItem row = ListView1->item(r); row.Text() == hospNum && row.SubItems(1) == idNum) {
            ListView1->setSelectedItem(row);
            chooseHighlighted(pwdRead);
            return;
        }
    followPanel();
}

db::Recordset frmHemoPatients::reloadReadingPwd(const QString& hospNum) {
    ShowLoadingPanel();
    const auto hide = qScopeGuard([this] { HideLoadingPanel(); });
    const QList<db::Recordset> read = hospitaldb::readAll(
        session::db(), {listRead(txtSearch[0]->text(), txtSearch[1]->text(), txtSearch[2]->text()),
                        hospitaldb::Read::query(QString::fromLatin1(kPwdId), {hospNum})});
    fillList(ListColumns::Window, read[0]);
    return read[1];
}

void frmHemoPatients::showStay(const QString& hospNum, const QString& idNum) {
    for (int r = 0; r < ListView1->itemCount(); ++r)
        if (const ui::ListItem row = ListView1->item(r); row.Text() == hospNum && row.SubItems(1) == idNum) return;
    const bool filtered = std::any_of(txtSearch.begin(), txtSearch.end(), [](const QLineEdit* b) { return !b->text().isEmpty(); });
    if (!filtered) return;
    vkCmdClear_Click();
    Load_Patient();
}

void frmHemoPatients::chooseHighlightedRow() {
    const ui::ListItem row = ListView1->SelectedItem();
    if (row && (row.Text() != panelText("txtHospNum") || row.SubItems(1) != panelText("txtIDnum")))
        ListView1_Click();
}

frmHemoPatients* frmHemoPatients::existing() {
    QWidget* main = session::mainWindow();
    return main ? main->findChild<frmHemoPatients*>() : nullptr;
}

void frmHemoPatients::ListView1_MouseDown(int button, int, int, int) {
    if (button != 2)
        return;
    guarded(&frmHemoPatients::ListView1_Click);
    if (session::state().CurrentIdNum.isEmpty())
        return;
    if (QWidget* main = session::mainWindow())
        if (auto* menu = main->findChild<QMenu*>(QStringLiteral("mnuEntries")))
            menu->popup(QCursor::pos());
}

// ---------------------------------------------------------------------------
// Rights

// A link is offered only to an employee who holds its right; an employee without
// a rights row holds none, as for the main window's buttons.
void frmHemoPatients::LoadRevokeEditRights(const QString& employeeCode) {
    HasEditRight = false;
    HasRevokeRight = false;
    HasReceivableRight = false;
    showRevokeEditRights(session::LoadUserRights(employeeCode));
}

void frmHemoPatients::showRevokeEditRights(const session::UserRights& rights) {
    setLinkShown(lblRevoke, Shape3, rights.isRevokeRegister);
    HasRevokeRight = rights.isRevokeRegister;
    HasEditRight = rights.isEditRegister;
    HasReceivableRight = rights.isReceivableEntry;
}

void frmHemoPatients::LoadEditReceivableRights(const QString& employeeCode) {
    showEditReceivableRights(session::LoadUserRights(employeeCode));
}

void frmHemoPatients::showEditReceivableRights(const session::UserRights& rights) {
    const session::State& s = session::state();
    setLinkShown(lblEdit, Shape1, s.AllowRegisterPatient && rights.isEditRegister);
    setLinkShown(lblReceivableEntry, Shape2, rights.isReceivableEntry);
    // A discharge records how the patient's stay ended: the nurses' work, as the
    // discharge menu of their workspace is.
    setLinkShown(lblDischarge, Shape4, s.AllowToDischargePatients && rights.isNurseActivity);
}

bool frmHemoPatients::IsHemoRegistered(const QString& idNum) {
    const db::Recordset rs = session::db().query(QString::fromLatin1(kRegistration), {idNum});
    return !rs.Eof() && rs.text(QStringLiteral("isHemoRegister")) == QLatin1String("Y");
}

bool frmHemoPatients::HasKidneyCharges(const QString& hospNum, const QString& idNum) {
    const db::Recordset rs = session::db().call(QString::fromLatin1(kKidneyChargesTotal), {hospNum, idNum, QString()});
    return !rs.Eof() && !rs.isNull(QStringLiteral("Amount")) && rs.number(QStringLiteral("Amount")) > 0;
}

// ---------------------------------------------------------------------------
// The actions

void frmHemoPatients::lblEdit_Click() {
    LoadRevokeEditRights(session::CurrentEmployeeCode());
    session::State& s = session::state();
    s.CurrentPatientType = panelText("txtPatInOut");
    s.CurrentHospNum = panelText("txtHospNum");
    s.CurrentIdNum = panelText("txtIDnum");
    if (s.CurrentHospNum.isEmpty())
        return message(QStringLiteral("Please Select a Patient to Edit Registration!"));
    if (!HasEditRight)
        return unauthorized();

    if (ListView1->SelectedItem()) {
        // An outpatient visit's registration lets the person's data be changed;
        // an inpatient admission's data belong to the admitting department.
        const db::Recordset reg = session::db().query(QString::fromLatin1(kRegistration), {s.CurrentIdNum});
        const bool registered = !reg.Eof() && reg.text(QStringLiteral("isHemoRegister")) == QLatin1String("Y");
        patients::RegistrationRequest request;
        request.mode = patients::RegistrationMode::Edit;
        request.hospNum = s.CurrentHospNum;
        request.idNum = s.CurrentIdNum;
        request.hemoNum = reg.Eof() ? QString() : reg.text(QStringLiteral("HemoNum"));
        request.patientType = s.CurrentPatientType;
        request.editable = registered && !text::IsNumeric(s.CurrentIdNum);
        request.revokeAllowed = true;
        patients::showRegistration(request, this);
    } else {
        noPatientFound();
    }
    Command2_Click();
}

void frmHemoPatients::selectPatient(const QString& hospNum, const QString& idNum, const QString& patientName,
                                    const QString& billingDate, const QString& patientType) {
    session::State& s = session::state();
    s.CurrentHospNum = hospNum;
    s.CurrentIdNum = idNum;
    s.SelectedHospNum = hospNum;
    s.SelectedIdNum = idNum;
    setPanelText("txtHospNum", hospNum);
    setPanelText("txtIDnum", idNum);
    setPanelText("txtPatName", patientName);
    setPanelText("txtBillingDate", billingDate);
    setPanelText("txtPatInOut", patientType);
    if (QWidget* main = session::mainWindow())
        if (auto* panel = main->findChild<QWidget*>(QStringLiteral("fraPat")))
            panel->setVisible(true);
    if (frmHemoPatients* list = existing())
        list->followPanel();
}

void frmHemoPatients::lblReceivableEntry_Click() {
    LoadRevokeEditRights(session::CurrentEmployeeCode());
    if (!HasReceivableRight)
        return unauthorized();

    // The main window's buttons as the user's rights set them, not all enabled.
    session::ApplyUserRights(session::CurrentEmployeeCode());
    if (auto* list = mainControl<QPushButton>("Picture1", "cmdPatientList"))
        list->setEnabled(true);
    QLineEdit* receive = panelBox("txtReceive");
    if (receive)
        receive->setText(QStringLiteral("R"));
    {
        // The mark lasts only while the receivable window is open.
        const auto clearMark = qScopeGuard([receive] {
            if (receive)
                receive->clear();
        });
        patients::showPostReceivable(this);
    }
    session::UpdateLoginRemarks(session::state().SignedInEmployeeCode, QStringLiteral("Click Receivable Button Entry;"));
}

void frmHemoPatients::lblRevoke_Click() {
    LoadRevokeEditRights(session::CurrentEmployeeCode());
    if (!ListView1->SelectedItem())
        return noPatientFound();
    session::State& s = session::state();
    s.CurrentPatientType = panelText("txtPatInOut");
    s.CurrentHospNum = panelText("txtHospNum");
    s.CurrentIdNum = panelText("txtIDnum");
    const QString name = panelText("txtPatName");
    if (s.CurrentHospNum.isEmpty())
        return message(QStringLiteral("Please Select a Patient to Revoke Registration!"));
    // Refused before any question: an employee without the right is not asked for an access code.
    if (!HasRevokeRight)
        return unauthorized();
    if (HasKidneyCharges(s.CurrentHospNum, s.CurrentIdNum)) {
        ui::MsgBox(QStringLiteral("Cant revoke patient with hemo charges.!"), ui::IconQuestion, QStringLiteral("information"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("Are you sure you want to REVOKE this patient ") + name + QStringLiteral(" ?"),
                   ui::YesNo | ui::IconQuestion) != ui::AnswerYes)
        return;

    {
        frmUserValidation validation(this);
        validation.exec();
    }
    if (!s.UserValidated)
        return;
    // The acting user is the one who validated: their right decides.
    const QString user = s.ValidatedUserID.trimmed();
    if (!session::LoadUserRights(user).isRevokeRegister)
        return unauthorized();

    // The revoke, its audit line and the login stamps together or not at all;
    // the message only after the commit.
    const QString idNum = s.CurrentIdNum;
    bool revoked = false;
    {
        db::Connection& c = session::db();
        db::Transaction tx(c);
        const QDateTime now = c.now();
        revoked = c.exec(QString::fromLatin1(kRevoke), {user, now, now, now, idNum}) > 0;
        if (revoked) {
            session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), user, QStringLiteral("Revoke Registration : ") + idNum);
            session::SharedUserLogs().Update_LogFile(s.SignedInEmployeeCode, QStringLiteral("Click Revoke Button;"));
            c.call(QString::fromLatin1(kUserLoginUpdate), {user});
            tx.commit();
        }
    }
    if (!revoked)
        return noPatientFound();   // no active registration of the stay: nothing written
    message(QStringLiteral("Successfully Revoke.."));
    Load_Patient();
}

void frmHemoPatients::lblDischarge_Click() {
    if (!session::LoadUserRights(session::CurrentEmployeeCode()).isNurseActivity)
        return unauthorized();
    // The panel's patient, read afresh: the highlighted row may be another one.
    // The discharge menu applies the unit's discharge gates to it.
    const QString hospNum = panelText("txtHospNum");
    const QString idNum = panelText("txtIDnum");
    if (hospNum.isEmpty() || idNum.isEmpty())
        return noPatientFound();
    discharge::showDischargeMenu(this, discharge::LoadDischargePatient(hospNum, idNum, panelText("txtPatName")));
}

// ---------------------------------------------------------------------------
// Link labels: red under the pointer; a release over the label is its click.

bool frmHemoPatients::eventFilter(QObject* watched, QEvent* event) {
    auto* link = qobject_cast<QLabel*>(watched);
    if (!link)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter: setLinkColour(link, kLinkHotColour); break;
    case QEvent::Leave: setLinkColour(link, kLinkColour); break;
    case QEvent::MouseButtonRelease: {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !link->rect().contains(e->position().toPoint()))
            break;
        // Each link opens modal windows whose saves may close windows: the road runs
        // after this event, not nested inside the filter.
        void (frmHemoPatients::*handler)() = nullptr;
        if (link == lblEdit)
            handler = &frmHemoPatients::lblEdit_Click;
        else if (link == lblReceivableEntry)
            handler = &frmHemoPatients::lblReceivableEntry_Click;
        else if (link == lblRevoke)
            handler = &frmHemoPatients::lblRevoke_Click;
        else if (link == lblDischarge)
            handler = &frmHemoPatients::lblDischarge_Click;
        if (handler)
            ui::afterEvent(this, [this, handler] { (this->*handler)(); });
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmHemoPatients::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int height = qMax(0, event->size().height() - ui::twips(650));
    const int width = qMax(0, event->size().width() - ui::twips(kListLeft) - ui::twips(350));
    Image1->resize(Image1->width(), height);
    ListView1->resize(width, height);
    showPicture();
}
