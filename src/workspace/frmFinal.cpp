#include "frmFinal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

#include "charging/frmCharge.h"
#include "discharge/DischargePatient.h"
#include "discharge/frmHBPS.h"
#include "hospitaldb/StayAdmission.h"
#include "hospitaldb/procedures/Reads.h"
#include "platform/components/Dextrel_ICDCodeSearch.h"
#include "platform/components/Ferrowin_clsRequest.h"
#include "assessment/frmAssessStatus.h"
#include "assessment/frmAssessmentEntry.h"
#include "platform/ui/Handlers.h"
#include "requests/frmPharmacyRequest.h"
#include "requests/frmRequestEntry.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CloseBox.h"
#include "reports/ReportHelpers.h"
#include "session/Lookups.h"
#include "session/SaveChecks.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "session/UserRights.h"
#include "session/WindowSave.h"
#include "workspace/orders/ExamItem.h"
#include "workspace/VitalSigns.h"
#include "workspace/frmPostDiet.h"
#include "workspace/orders/AccountGates.h"
#include "workspace/orders/frmExamPicker.h"
#include "workspace/results/ResultsTabs.h"

namespace {

constexpr auto kOutpatientDoctor = "select DoctorID1 from patient_data..tboutpatient where idnum = ?";
constexpr auto kDiet =
    "SELECT tbCoDiet.Diet,tbpatient2.DietID FROM PATIENT_DATA..tbpatient2 AS tbpatient2 LEFT OUTER JOIN "
    "BUILD_FILE..tbCoDiet AS tbCoDiet ON tbpatient2.DietID = tbCoDiet.DietID where tbpatient2.Idnum = ?";
constexpr auto kAccountName = "HemoDialysis..spKidney_GetAccountName";
constexpr auto kOkeyPH = "select Okeyph from patient_data..tbpatient2 where idnum = ?";
constexpr auto kOkeyCS = "select Okeycs from patient_data..tbpatient2 where idnum = ?";
constexpr auto kOkeyDI = "select OkeyDI from patient_data..tbpatient2 where idnum = ?";
constexpr auto kVisitBillingDate = "select BillingDate from patient_data..tbOutPatient where idnum = ?";
constexpr auto kAdmissionBillingDate = "select BillingDate from Patient_data..tbpatient where idnum = ?";

constexpr auto kPersonalAccount = "This patient is under personal account. Please update account if necessary.";

constexpr auto kVitalFormat =
    "  |<Date / Time         |<Blood Pressure        |<Temperature |<Respiratory Rate|<Pulse Rate |<Encoder";

QPointer<frmFinal> g_instance;

LUMORA_User::clsPatientSearch& patientSearch() {
    session::State& s = session::state();
    if (!s.CurrentUser)
        throw db::Error(QStringLiteral("The patient search has no connection: nobody is signed in."));
    return s.CurrentUser->lumoraclasses().clsPatientSearch;
}

// "LAST ,FIRST MIDDLE": trailing blanks gone, a blank before the comma and none after.
QString headerName(const LUMORA_User::clsPatientSearch::PatientRecord& p) {
    auto rtrim = [](QString t) {
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    };
    return rtrim(p.LastName) + QStringLiteral(" ,") + rtrim(p.FirstName) + QLatin1Char(' ') + rtrim(p.MiddleName);
}

// A flag column read as True/False, Null counting as "0".
bool flagOf(const QVariant& v) {
    if (v.isNull())
        return false;
    return text::Val(v.toString()) != 0;
}

} // namespace

namespace workspace {

bool IsPatientBillingClosed(const QString& idNum) {
    const QString id = idNum.trimmed();
    const db::Recordset rs = session::db().query(text::IsNumeric(id) ? kAdmissionBillingDate : kVisitBillingDate, {id});
    return !rs.Eof() && !rs.isNull("BillingDate");
}

} // namespace workspace

frmFinal::frmFinal(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFinal"));
    setWindowTitle(QStringLiteral("Clinical Procedures"));
    ui::withoutCloseBox(this);
    setFixedSize(ui::twips(13950), ui::twips(8280));

    buildHeader();
    buildTabs();
    makeSaves();

    // Work that must follow the loading: the header, once per start.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, [this] { ui::runShowingErrors([this] { Timer1_Timer(); }); });
}

frmFinal::~frmFinal() = default;

namespace {

// What a grid holds, cell by cell, as one save's typed work.
QByteArray gridWork(const ui::FlexGrid& g) {
    QStringList cells;
    for (int row = 0; row < g.Rows(); ++row)
        for (int col = 0; col < g.Cols(); ++col) cells << g.TextMatrix(row, col);
    return cells.join(QChar(0x1f)).toUtf8();
}

} // namespace

void frmFinal::makeSaves() {
    // One window, four saves: a save in doubt is told apart from another tab's typing.
    m_vitalSave = new session::SaveOf<workspace::VitalSignEntry>(this, QStringLiteral("the vital signs"));
    m_vitalSave->setWork([this] {
        return QStringList{mskBloodP->text(), mskTemp->text(), txtPulserate->text(), txtRespiratoryrate->text()}
            .join(QChar(0x1f))
            .toUtf8();
    });
    m_profileSave = new session::SaveOf<workspace::NursingProfile>(this, QStringLiteral("the nursing profile"),
                                                                  profileTried);
    // What the save would write: the tab's boxes are not a window of their own.
    m_profileSave->setWork([this] {
        const workspace::NursingProfile p = profileTyped();
        return (p.allergies + QStringList{p.allergyOthers} + p.moreAllergies + p.notes + p.past + p.social + p.family +
                QStringList{p.familyOthers, p.otherFindings})
            .join(QChar(0x1f))
            .toUtf8();
    });
    // The stay has one profile: the one the stored try wrote is what the next save changes.
    m_profileSave->setStoredSince([this](const QString&, const workspace::NursingProfile&) { return profileStoredSince(); });
    m_summarySave = new session::SaveOf<QList<clsGlobal::SummaryLine>>(this, QStringLiteral("the summary of medicines"),
                                                                      summaryTried);
    m_summarySave->setWork([this] { return gridWork(*flxSummary); });
    m_summarySave->setStoredSince([this](const QString&, const QList<clsGlobal::SummaryLine>&) { return summaryStoredSince(); });
    // A set found stored after the boxes changed: the list shows it, and the next save changes it.
    m_vitalSave->setStoredSince([this](const QString& takenAt, const workspace::VitalSignEntry& sent) {
        const auto* was = &sent;
        const workspace::VitalSignEntry now{mskBloodP->displayText(), mskTemp->displayText(), txtPulserate->text(),
                                            txtRespiratoryrate->text()};
        const QString changed = was ? workspace::vitalSignsChanged(*was, now) : QString();
        // (The work of the employee signed in: another's sign-in closes the window.)
        if (changed.isEmpty()) clearVitalEntries();
        else m_vitalSetStored = workspace::StoredVitalSigns{txtId->text(), takenAt, session::CurrentEmployeeCode(), *was};
        ui::runShowingErrors([this] {
            Get_VitalSigns();
            if (m_patientType != QLatin1String("I"))
                showSavedVitalSigns();
        });
        return session::WindowSave::StoredSince{
            QStringLiteral("the vital signs ") + (was ? workspace::vitalSignsText(*was) : QString()),
            changed.isEmpty() ? QString() : QStringLiteral("%1, to change that set of vital signs").arg(changed)};
    });
    m_ordersSave = new session::SaveOf<QList<workspace::ExamOrderLine>>(this, QStringLiteral("the examination requests"),
                                                                       ordersTried);
    m_ordersSave->setWork([this] { return gridWork(*mshflexOrders); });
    m_ordersSave->setStoredSince([this](const QString&, const QList<workspace::ExamOrderLine>&) { return ordersStoredSince(); });
}

frmFinal& frmFinal::instance() {
    if (!g_instance)
        g_instance = new frmFinal(session::mainWindow());
    return *g_instance;
}

frmFinal* frmFinal::openInstance() { return g_instance && g_instance->m_loaded ? g_instance.data() : nullptr; }

void frmFinal::buildHeader() {
    auto* frame = ui::make<QGroupBox>(this, QStringLiteral("fraHeader"), 120, 60, 13710, 1980);
    const struct { QLineEdit** box; const char* name; const char* label; int left, top, width; } kBoxes[] = {
        {&txtPatient, "txtPatient", "Patient Name", 1200, 180, 4200},
        {&txtId, "txtId", "Admission#", 6600, 180, 1500},
        {&txtPno, "txtPno", "Hospital#", 9300, 180, 1500},
        {&txtRoom, "txtRoom", "Room #", 11900, 180, 1650},
        {&txtSex, "txtSex", "Sex", 1200, 560, 600},
        {&txtStatus, "txtStatus", "Status", 2700, 560, 1300},
        {&txtDob, "txtDob", "Birthdate", 5000, 560, 1300},
        {&txtAge, "txtAge", "Age", 6900, 560, 600},
        {&txtBT, "txtBT", "Blood Type:", 8700, 560, 700},
        {&txtDateAdmitted, "txtDateAdmitted", "ADM. Date", 10500, 560, 1300},
        {&txtDoctor1, "txtDoctor1", "Admitting Dr.:", 1200, 940, 3100},
        {&txtDoctor2, "txtDoctor2", "Attending Dr.:", 5600, 940, 3100},
        {&txtDoctor3, "txtDoctor3", "Attending Dr.:", 10000, 940, 3550},
        {&txtDiagnosis, "txtDiagnosis", "Diagnosis", 1200, 1320, 5400},
        {&txtBp, "txtBp", "BP:", 7100, 1320, 900},
        {&txtATemp, "txtATemp", "Temp:", 8600, 1320, 700},
        {&txtAWt, "txtAWt", "Wt.:", 9800, 1320, 700},
        {&txtAdiet, "txtAdiet", "Diet:", 11000, 1320, 1500},
        {&txtAccountNum, "txtAccountNum", "Account :", 1200, 1650, 1500},
        {&txtAccount, "txtAccount", "", 2750, 1650, 5000},
    };
    for (const auto& b : kBoxes) {
        if (*b.label) {
            auto* label = ui::make<QLabel>(frame, QStringLiteral("lbl") + QLatin1String(b.name).mid(3),
                                           b.left - 1100, b.top + 30, 1080, 255);
            label->setText(QLatin1String(b.label));
            // Beside its box: a short caption must not start under the box before it.
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        *b.box = ui::make<QLineEdit>(frame, QLatin1String(b.name), b.left, b.top, b.width, 315);
        (*b.box)->setReadOnly(true);
    }
    cmdPostDiet = ui::make<QPushButton>(frame, QStringLiteral("cmdPostDiet"), 12550, 1300, 1050, 355);
    cmdPostDiet->setText(QStringLiteral("Post &Diet"));
    cmdPostDiet->setAutoDefault(false);
    connect(cmdPostDiet, &QPushButton::clicked, this, ui::guarded([this] {
        frmPostDiet diet(*this);
        diet.exec();
    }));
    // Typed names are capitals.
    connect(txtPatient, &QLineEdit::textEdited, this, ui::guarded([this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = txtPatient->cursorPosition();
            txtPatient->setText(t.toUpper());
            txtPatient->setCursorPosition(at);
        }
    }));

    pctMeter = ui::make<QWidget>(this, QStringLiteral("pctMeter"), 4800, 3600, 4300, 600);
    lblMeter = ui::make<QLabel>(pctMeter, QStringLiteral("lblMeter"), 120, 150, 4000, 300);
    lblMeter->setText(QStringLiteral("Loading Patient Records"));
    pctMeter->setVisible(false);
}

void frmFinal::buildTabs() {
    tabSSTab1 = ui::make<QTabWidget>(this, QStringLiteral("tabSSTab1"), 120, 2100, 13710, 6060);
    const char* kCaptions[7] = {"&Send Requests", "Nurses Activity Request", "&View  Results", "Vita&L Signs",
                                "Patient &ProFile", "&Clinical Summary", "Summary Of Medicines"};
    QWidget* tabs[7];
    for (int i = 0; i < 7; ++i) {
        tabs[i] = new QWidget;
        tabs[i]->setObjectName(QStringLiteral("tabSSTab1(%1)").arg(i));
        tabSSTab1->addTab(tabs[i], QLatin1String(kCaptions[i]));
    }

    // Tab 0: the navigation buttons; the exam lists and the orders grid come with the exam requests.
    const struct { int index; const char* caption; int left; } kNext[] = {
        {3, "P&rocessing Sheet", 240}, {6, "Assessment &Status", 2340}, {7, "Pharmacy", 4440}, {8, "Central Supplies", 6540},
    };
    for (const auto& n : kNext) {
        auto* button = ui::make<QPushButton>(tabs[0], QStringLiteral("cmdNextPatient(%1)").arg(n.index), n.left, 5040,
                                             1980, 495);
        button->setText(QLatin1String(n.caption));
        button->setAutoDefault(false);
        cmdNextPatient[n.index] = button;
        const int index = n.index;
        connect(button, &QPushButton::clicked, this, [this, index] { ui::runShowingErrors([this, index] { cmdNextPatient_Click(index); }); });
    }
    cmdExit = ui::make<QPushButton>(tabs[0], QStringLiteral("cmdExit"), 11400, 5040, 1980, 495);
    cmdExit->setText(QStringLiteral("&Exit"));
    cmdExit->setAutoDefault(false);
    connect(cmdExit, &QPushButton::clicked, this, ui::guarded([this] { cmdExit_Click(); }));

    tabSSTab2 = new workspace::ResultsTabs(*this, [this] { cmdExit_Click(); }, tabs[2]);
    tabSSTab2->setGeometry(ui::twipsRect(60, 60, 13560, 5580));

    buildVitalSigns(tabs[3]);
    buildRequests(tabs[0]);
    buildRequestStatus(tabs[1]);

    buildProfile(tabs[4]);
    buildClinical(tabs[5]);
    buildSummary(tabs[6]);

    connect(tabSSTab1, &QTabWidget::currentChanged, this,
            [this](int tab) { ui::runShowingErrors([this, tab] { tabSSTab1_Click(tab); }); });
}

void frmFinal::buildVitalSigns(QWidget* tab) {
    auto* frame = ui::make<QGroupBox>(tab, QStringLiteral("fraVitalSign"), 240, 240, 3600, 3300);
    frame->setTitle(QStringLiteral("Vital Sign Data Entry:"));
    const struct { QLineEdit** box; const char* name; const char* label; const char* mask; } kEntries[] = {
        {&mskBloodP, "mskBloodP", "Blood Pressure", "999/999; "},
        {&mskTemp, "mskTemp", "Temperature", "99.99; "},
        {&txtRespiratoryrate, "txtRespiratoryrate", "Respiratory Rate", ""},
        {&txtPulserate, "txtPulserate", "Pulse Rate", ""},
    };
    int top = 360;
    for (const auto& e : kEntries) {
        auto* label = ui::make<QLabel>(frame, QStringLiteral("lbl") + QLatin1String(e.name).mid(3), 180, top + 30, 1600, 255);
        label->setText(QLatin1String(e.label));
        *e.box = ui::make<QLineEdit>(frame, QLatin1String(e.name), 1850, top, 1500, 315);
        if (*e.mask)
            (*e.box)->setInputMask(QLatin1String(e.mask));
        else
            (*e.box)->setValidator(nullptr);
        top += 480;
    }
    // Enter moves on as Tab does, whatever the box holds: a half-filled mask too.
    // The rates take digits, the full stop and the blank only: another key is
    // refused with a sign, never dropped without a word.
    for (QLineEdit* box : {mskBloodP, mskTemp, txtRespiratoryrate, txtPulserate}) {
        const bool rate = box == txtRespiratoryrate || box == txtPulserate;
        ui::routeBoxKeys(
            box, {},
            [this, rate](int& key) {
                if (key == ui::kEnterKey) {
                    key = 0;
                    focusNextChild();
                } else if (rate && key >= 32 && !(key >= '0' && key <= '9') && key != '.' && key != ' ') {
                    key = 0;
                }
            },
            rate ? QStringLiteral("digits, the full stop and the blank") : QString());
    }

    // Every box emptied, what is typed next is a set of its own, whatever set a save
    // found stored left to change.
    for (QLineEdit* box : {mskBloodP, mskTemp, txtRespiratoryrate, txtPulserate})
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (workspace::vitalSignsText({mskBloodP->displayText(), mskTemp->displayText(), txtPulserate->text(),
                                           txtRespiratoryrate->text()})
                    .isEmpty())
                m_vitalSetStored.reset();
        });

    cmdSaveVitalSign = ui::make<QPushButton>(frame, QStringLiteral("cmdSaveVitalSign"), 180, 2400, 1500, 495);
    cmdSaveVitalSign->setText(QStringLiteral("&Save"));
    cmdSaveVitalSign->setAutoDefault(false);
    connect(cmdSaveVitalSign, &QPushButton::clicked, this, ui::guarded([this] { cmdSaveVitalSign_Click(); }));
    for (int i : {0, 1}) {
        auto* button = ui::make<QPushButton>(frame, QStringLiteral("cmdVitalExit(%1)").arg(i), i == 0 ? 1850 : 180,
                                             i == 0 ? 2400 : 2940, 1500, 315);
        button->setText(i == 0 ? QString() : QStringLiteral("&Refresh"));
        if (i == 0)
            ui::showExitPicture(button);
        button->setAutoDefault(false);
        cmdVitalExit[i] = button;
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (i == 0) cmdExit_Click();
            else ui::runShowingErrors([this] { Get_VitalSigns(); });
        });
    }

    mshflexProcessed3 = new ui::FlexGrid(tab);
    mshflexProcessed3->setObjectName(QStringLiteral("mshflexProcessed(3)"));
    mshflexProcessed3->setGeometry(ui::twipsRect(3960, 240, 9500, 5200));
}

void frmFinal::openForCurrentPatient(bool modal) {
    const session::State& s = session::state();
    // The same patient open already only comes forward; another patient is loaded.
    if (!m_loaded || s.CurrentIdNum != m_loadedIdNum || s.CurrentHospNum != m_loadedHospNum)
        Form_Load();
    // A catalogue item is its name, blanks, then its code, wider than its list: every
    // opening shows the lists from their left edge, so the names are what is read
    // (a list scrolled sideways at an earlier opening would show codes alone).
    for (QListWidget* list : {lstListLaboratory, lstListXray, lstListUltra, lstListOthers})
        list->horizontalScrollBar()->setValue(0);
    // Opening on the requests tab, the caret is in its first list, where the nurse
    // chooses the exams: keys typed while the window opens choose there.
    if (!isVisible() && tabSSTab1->currentIndex() == 0) lstListLaboratory->setFocus();
    if (modal) {
        exec();
    } else {
        show();
        raise();
        activateWindow();
    }
}

void frmFinal::Form_Load() {
    session::State& s = session::state();
    // Another patient: what became of a save in doubt is told before its work goes.
    for (session::WindowSave* save : std::initializer_list<session::WindowSave*>{m_vitalSave, m_profileSave, m_summarySave, m_ordersSave})
        save->forget();
    m_loaded = true;
    m_patientType = s.CurrentPatientType;
    m_priceClass = s.CurrentRoomClass;
    m_loadedIdNum = s.CurrentIdNum;
    m_loadedHospNum = s.CurrentHospNum;
    // Clear first: nothing of the patient loaded before may stay on screen.
    clearHeader();
    txtAccountNum->clear();
    txtAccount->clear();
    HeaderAccountNumber.clear();
    s.ChartKeyValue.clear();
    clearVitalEntries();
    txtId->setText(s.CurrentIdNum);
    txtPno->setText(s.CurrentHospNum);
    mshflexProcessed3->Clear();   // the last patient's records never stay, even when the read fails
    m_vitalRowsJustRead.reset();
    // What the workspace shows of the patient and the stay, read in one round trip;
    // each step below takes its part in the order it always had.
    const QList<hospitaldb::Read> initialize = initializeReads(), profile = profileReads();
    QList<hospitaldb::Read> reads = initialize;
    reads << tabSSTab2->xrayRead()
          << hospitaldb::Read::query(Ferrowin::clsRequest::RequestsQuery(txtId->text(), QStringLiteral("4")));
    reads << profile;
    reads << hospitaldb::Read::call(kAccountName, {txtId->text()});
    const QList<db::Statement> confinement = confinementReads();
    for (const db::Statement& s : confinement) reads << hospitaldb::Read::query(s);
    QList<db::Recordset> read = hospitaldb::readAll(session::db(), reads);
    Form_Initialize(read.mid(0, initialize.size()));
    read.remove(0, initialize.size());
    Timer1->start();
    tabSSTab2->setAllFlags();
    tabSSTab2->LoadXrayResults(read.takeFirst());
    Get_VitalSigns(Ferrowin::clsRequest::RequestsOf(read.takeFirst(), QStringLiteral("4")));
    setProfileEditable(false);
    LoadPatientProfile(read.mid(0, profile.size()));
    read.remove(0, profile.size());
    initializetable();
    const db::Recordset account = read.takeFirst();
    LoadConfinementList(read);
    LoadAccountName(account);
    tabSSTab1->setCurrentIndex(0);
}

void frmFinal::Timer1_Timer() {
    Timer1->stop();
    LoadPatientHeader();
    m_vitalRowsJustRead.reset();
    tabSSTab2->setCurrentIndex(0);
}

void frmFinal::clearHeader() {
    for (QLineEdit* box : {txtPatient, txtSex, txtStatus, txtDob, txtAge, txtRoom, txtBT, txtDoctor1, txtDoctor2,
                           txtDoctor3, txtDiagnosis, txtDateAdmitted, txtBp, txtATemp, txtAWt, txtAdiet,
                           txtADMDiagnosis, txtChiefComplaints, txtImpression, txtMannerOfAdmission})
        box->clear();
    HeaderFullName.clear();
    session::State& s = session::state();
    s.ChartPatientValues.clear();
    s.CurrentAddress.clear();
    s.CurrentAdmissionDate.clear();
    s.CurrentDischargeDate.clear();
    m_stayAdmitted = {};
    m_stayDischarged = {};
}

void frmFinal::LoadPatientHeader() {
    // Clear first: a stay that is not found must not leave the last patient in the header.
    clearHeader();
    // The opener knows whether it opened an admission or a visit; the patient list's row may be another patient's.
    const bool admission = m_patientType == QLatin1String("I");
    // The stay with its person (and an admission's diet), when it was admitted and
    // its requests: read together, in one round trip.
    QList<db::Statement> reads = admission
        ? LUMORA_User::clsPatientSearch::AdmissionQueries(txtId->text())
        : LUMORA_User::clsPatientSearch::OutPatientVisit::Queries(txtId->text(), txtPno->text());
    if (admission) reads << db::Statement{QString::fromLatin1(kDiet), {txtId->text().trimmed()}};
    const qsizetype stayReads = reads.size();
    reads << hospitaldb::stayAdmissionQuery(txtId->text());
    reads << nurseRequestQueries();
    QList<db::Recordset> read = session::db().queryAll(reads);
    const QList<db::Recordset> stay = read.mid(0, stayReads);
    read.remove(0, stayReads);
    m_stayAdmissionRead = read.takeFirst();
    if (admission)
        loadAdmissionHeader(stay);
    else
        loadOutpatientHeader(stay);
    m_priceClass = session::state().CurrentRoomClass;
    m_stayAdmissionRead.reset();
    LoadNurseRequests(read);
}

// When the header's stay was admitted: read with the header, or now.
QDateTime frmFinal::headerStayAdmittedAt(const QString& idNum, const QDateTime& otherwise) {
    if (m_stayAdmissionRead && idNum.trimmed() == txtId->text().trimmed())
        return hospitaldb::stayAdmittedAt(*m_stayAdmissionRead, otherwise);
    return hospitaldb::stayAdmittedAt(session::db(), idNum, otherwise);
}

// `read`: the admission and its person (clsPatientSearch::AdmissionQueries), then its diet.
void frmFinal::loadAdmissionHeader(const QList<db::Recordset>& read) {
    session::State& s = session::state();
    LUMORA_User::clsPatientSearch& search = patientSearch();
    const QString idNum = txtId->text();
    if (!search.ValidateAdmission(read)) {
        loadVisitDoctor();
        ui::MsgBox(QStringLiteral("Admission # %1 was not found.").arg(idNum.trimmed()), ui::IconInformation, QStringLiteral("Message"));
        return;
    }
    const auto& a = search.Admission;
    txtPatient->setText(headerName(a.Patient));
    HeaderFullName = QStringList{a.Patient.FirstName.trimmed(), a.Patient.MiddleName.trimmed(), a.Patient.LastName.trimmed()}
                         .join(QLatin1Char(' '));
    txtSex->setText(a.Patient.Sex);
    txtStatus->setText(a.Patient.CivilStatus.Description);
    txtDob->setText(a.Patient.BirthDate);
    txtBT->setText(a.Patient.bloodtype);
    txtDiagnosis->setText(a.History.AdmittingDiagnosis);
    txtADMDiagnosis->setText(a.History.AdmittingDiagnosis);
    txtChiefComplaints->setText(a.History.ChiefComplaint);
    txtImpression->setText(a.History.AdmittingImpression);
    HeaderAccountNumber = a.Patient.Account.AccountNumber;
    s.ChartKeyValue = a.Account.Company;
    txtAge->setText(a.Age);
    txtPno->setText(a.HospitalNumber);
    txtId->setText(a.IDNumber);
    txtRoom->setText(a.Room.RoomID);
    s.CurrentRoomClass = a.Room.RoomClassID;
    txtDateAdmitted->setText(text::serverDate(a.AdmissionDate.date()));
    txtMannerOfAdmission->setText(a.HowAdmitted.Description);
    s.ChartPatientValues = a.AttendingDoctor1.Code;
    txtDoctor2->setText(a.AttendingDoctor2.completename);
    txtDoctor1->setText(a.AttendingDoctor1.completename);
    // The stay's own dates, for the statement of this stay.
    s.CurrentAdmissionDate = text::serverDateTime(a.AdmissionDate);
    s.CurrentDischargeDate = text::serverDateTime(a.dischargeDate);
    m_stayAdmitted = headerStayAdmittedAt(a.IDNumber, a.AdmissionDate);
    m_stayDischarged = a.dischargeDate;
    // The person of the admission's hospital number, read with it.
    if (search.PatientMaster.LoadPatient(read[1], txtPno->text())) {
        s.CurrentAddress = search.PatientMaster.Address.CompleteAddress;
        HeaderAccountNumber = search.PatientMaster.Account.AccountNumber;
    }
    const db::Recordset& diet = read[2];
    txtAdiet->setText(diet.Eof() ? QString() : diet.text("Diet"));
}

// The chart's doctor when the header's stay is not found: the visit's first
// doctor by its number alone. A stay that is found names its own.
void frmFinal::loadVisitDoctor() {
    const db::Recordset doctor = session::db().query(kOutpatientDoctor, {txtId->text().trimmed()});
    if (!doctor.Eof())
        session::state().ChartPatientValues = doctor.text("DoctorID1");
}

// `read`: the visit and its person (OutPatientVisit::Queries).
void frmFinal::loadOutpatientHeader(const QList<db::Recordset>& read) {
    session::State& s = session::state();
    auto& visit = patientSearch().PatientClass.clsOutPatient;
    if (!visit.OpenOutPatient(read)) {
        loadVisitDoctor();
        ui::MsgBox(QStringLiteral("Visit # %1 was not found.").arg(txtId->text().trimmed()), ui::IconInformation,
                   QStringLiteral("Message"));
        return;
    }
    s.ChartPatientValues = visit.doctor1.Code;
    s.CurrentRoomClass = QStringLiteral("A");
    s.CurrentAdmissionDate = text::serverDateTime(visit.AdmissionDate);
    s.CurrentDischargeDate = text::serverDateTime(visit.dischargeDate);   // empty for a zero date
    m_stayAdmitted = headerStayAdmittedAt(txtId->text(), visit.AdmissionDate);
    m_stayDischarged = visit.dischargeDate;
    s.CurrentRoom = QStringLiteral("OPD");
    // The visit's person, read with it.
    if (visit.PatientFound) {
        txtPatient->setText(headerName(visit.Patient));
        txtSex->setText(visit.Patient.Sex);
        txtStatus->setText(visit.Patient.CivilStatus.Description);
        txtDob->setText(visit.Patient.BirthDate);
        txtAge->setText(visit.Patient.Age);
        txtRoom->setText(QStringLiteral("OPD"));
        HeaderAccountNumber = visit.Patient.Account.AccountNumber;
        txtDoctor1->setText(visit.doctor1.completename);
        txtDoctor2->setText(visit.doctor2.completename);
        txtDoctor3->setText(visit.doctor3.completename);
    }
    txtChiefComplaints->setText(visit.OPDHistory.ChiefComplaint);
    txtMannerOfAdmission->setText(visit.OPDHistory.HowAdmitted.Description);
    txtBp->setText(visit.OPDHistory.BloodPressure);
    txtATemp->setText(visit.OPDHistory.Temperature);
    txtAWt->setText(visit.OPDHistory.Weight);
    showSavedVitalSigns();
    txtDateAdmitted->setText(text::serverDate(visit.AdmissionDate.date()));
}

// The visit's blood pressure and temperature as the vital-signs tab last saved them;
// until the first save, the values taken at the door. The tab records no weight.
void frmFinal::showSavedVitalSigns() {
    db::Recordset rs = m_vitalRowsJustRead ? *m_vitalRowsJustRead
                                           : Ferrowin::clsRequest().GetRequests(session::db(), txtId->text(), QStringLiteral("4"));
    m_vitalRowsJustRead.reset();
    if (rs.RecordCount() == 0)
        return;
    rs.MoveLast();
    txtBp->setText(rs.text("BLOOD PRESSURE").trimmed());
    txtATemp->setText(rs.text("Temperature").trimmed());
}

void frmFinal::LoadAccountName() { LoadAccountName(session::db().call(kAccountName, {txtId->text()})); }

void frmFinal::LoadAccountName(const db::Recordset& rs) {
    session::State& s = session::state();
    if (rs.Eof())
        return;
    txtAccountNum->setText(rs.text("AccountNum"));
    txtAccount->setText(rs.text("AccountName"));
    s.ChartKeyValue = rs.text("AccountName");
    HeaderAccountNumber = rs.text("AccountNum");
}

void frmFinal::tabSSTab1_Click(int tab) {
    switch (tab) {
    case 2:
        tabSSTab2->resultsTabShown();
        break;
    case 3:
        Get_VitalSigns();
        mskBloodP->setFocus();
        break;
    case 4:
        LoadPatientProfile();
        break;
    case 5:
        if (session::state().ResultsTabFlags[workspace::kConfinementListFlag]) {
            LoadConfinementList();
            session::state().ResultsTabFlags[workspace::kConfinementListFlag] = false;
        }
        break;
    case 6:
        LoadSummary();
        break;
    default:
        // The requests and results tabs load with their own work.
        break;
    }
}

void frmFinal::Get_VitalSigns() {
    // Read first: a read that fails leaves the grid showing what it held.
    m_vitalRowsJustRead.reset();
    Get_VitalSigns(Ferrowin::clsRequest().GetRequests(session::db(), txtId->text(), QStringLiteral("4")));
}

void frmFinal::Get_VitalSigns(const db::Recordset& rows) {
    m_vitalRowsJustRead = rows;
    ui::FlexGrid& grid = *mshflexProcessed3;
    grid.Clear();
    grid.setCols(7);
    grid.setRows(2);
    grid.setFixedCols(1);
    grid.setFormatString(QLatin1String(kVitalFormat));
    grid.setColWidth(0, 1);
    const int kWidths[7] = {0, 1900, 1200, 1050, 1250, 950, 750};
    for (int col = 1; col < 7; ++col)
        grid.setColWidth(col, grid.ColWidth(0) + kWidths[col]);
    // One row per record, in the order given.
    grid.setRecordset(rows, ui::FlexGrid::Headers::Keep);
    grid.widenColumnsToText();
}

void frmFinal::clearVitalEntries() {
    for (QLineEdit* box : {mskBloodP, mskTemp, txtPulserate, txtRespiratoryrate}) {
        box->clear();
        box->setModified(false);
    }
    m_vitalSetStored.reset();
}

void frmFinal::cmdSaveVitalSign_Click() {
    const workspace::VitalSignEntry entry{mskBloodP->displayText(), mskTemp->displayText(), txtPulserate->text(),
                                          txtRespiratoryrate->text()};
    const workspace::VitalSignFault fault = workspace::checkVitalSigns(entry);
    if (!fault.message.isEmpty()) {
        ui::MsgBox(fault.message, ui::OkOnly);
        QLineEdit* boxes[] = {mskBloodP, mskTemp, txtPulserate, txtRespiratoryrate};
        if (fault.box >= 0)
            boxes[fault.box]->setFocus();
        return;
    }
    bool saved = false;
    ui::runShowingErrors([&] {
        // The employee signed in now writes them.
        const QString employee = session::CurrentEmployeeCode();
        try {
            saved = m_vitalSave->run(
                employee,
                [&] {
                    db::Connection& c = session::db();
                    db::Transaction t(c);
                    session::refuseUnknownStay(c, txtPno->text(), txtId->text(), QStringLiteral("The vital signs"));
                    workspace::writeVitalSigns(c, txtId->text(), entry, employee, m_vitalSetStored);
                    t.commit();
                },
                entry);
        } catch (const session::ChangedElsewhere& e) {
            // The stored set is no longer as it was stored: the list shows it as it is,
            // and the boxes keep what is typed for a set of its own.
            m_vitalSetStored.reset();
            ui::MsgBox(e.message(), ui::IconWarning);
            Get_VitalSigns();
            if (m_patientType != QLatin1String("I")) showSavedVitalSigns();
        }
    });
    if (!saved)
        return;   // the entries stay for another try (or, changed since a save found stored, to change that set)
    clearVitalEntries();
    mskBloodP->setFocus();
    ui::runShowingErrors([this] {
        Get_VitalSigns();
        if (m_patientType != QLatin1String("I"))
            showSavedVitalSigns();
    });
}

void frmFinal::keyPressEvent(QKeyEvent* event) {
    const int code = ui::keyCodeOf(event);
    if (code >= 116 && code <= 122) {
        ui::runShowingErrors([this, code] { Form_KeyDown(code); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmFinal::Form_KeyDown(int keyCode) {
    switch (keyCode) {
    case 116:   // F5: the header again, read afresh
        m_vitalRowsJustRead.reset();
        Timer1->start();
        break;
    case 117:   // F6: medicines, with the right and the pharmacy gate
        if (session::CheckSignedInRight(&session::UserRights::isPHRequest) && pharmacyGate("Okeyph"))
            OpenPharmacyEntry();
        break;
    case 118:   // F7: supplies, with the right and the supply gate
        if (session::CheckSignedInRight(&session::UserRights::isCSRReqeust) && pharmacyGate("Okeycs"))
            OpenCentralSuppliesEntry();
        break;
    case 119:   // F8: the discharge menu on the chart patient, behind the unit's discharge gates
        discharge::showDischargeMenu(this, discharge::LoadDischargePatient(txtPno->text(), txtId->text(), txtPatient->text()));
        break;
    case 120:   // F9: the discharge order, behind the processing sheet's gate
        if (!accountClosed())
            discharge::showDischargeOrder(*this);
        break;
    case 121:   // F10: the diagnosis-code search; what it finds is the nurse's to read
        session::DiagnosisSearchComponent().ValidateICDCode();
        break;
    case 122:   // F11: the statement of account
        printStatement();
        break;
    default:
        break;
    }
}

// The statement of the stay in the header: its own dates, times and bill, never
// those another window or patient left in the session.
void frmFinal::printStatement() {
    session::State& s = session::state();
    const QLocale c = QLocale::c();
    auto time = [&](const QDateTime& at) { return at.isValid() ? c.toString(at.time(), QStringLiteral("hh:mmAP")) : QString(); };
    const QVariantList values{txtId->text(), s.HospitalAddress, txtPatient->text(), s.CurrentAddress, HeaderAccountNumber,
                              s.ChartKeyValue, txtPno->text(), text::serverDate(m_stayAdmitted.date()),
                              text::serverDate(m_stayDischarged.date()), txtRoom->text(), QString(),
                              time(m_stayAdmitted), time(m_stayDischarged)};
    if (!OpenReportBilling(ReportFilePath(QStringLiteral("StatementOfAccountPatientsLedger.rpt")), values))
        return;
    if (!OpenReportBillingSA(QStringLiteral("HospitalBill"), {txtId->text()}))
        return;
    if (!OpenReportBillingSA(QStringLiteral("MedicalFee"), {txtId->text(), s.HospitalBillTotal}))
        return;
    ShowReportViewer(false, QStringLiteral("StatementOfAccountPatientsLedger"), false);
}

// The bill of the stay in txtId is closed: says so.
bool frmFinal::accountClosed() {
    if (!workspace::IsPatientBillingClosed(txtId->text()))
        return false;
    workspace::showClosedAccountMessage();
    return true;
}

bool frmFinal::pharmacyGate(const char* allowanceColumn) {
    if (accountClosed())
        return false;
    const QString id = txtId->text().trimmed();
    // Each gate answers afresh: a stay without its row is refused, not given the last answer.
    DepartmentChargeAllowed = false;
    const bool pharmacy = QLatin1String(allowanceColumn) == QLatin1String("Okeyph");
    const db::Recordset rs = session::db().query(pharmacy ? kOkeyPH : kOkeyCS, {id});
    if (!rs.Eof())
        DepartmentChargeAllowed = flagOf(rs.Fields(0));
    if (DepartmentChargeAllowed || !text::IsNumeric(id))
        return true;
    workspace::showCashBasisMessage();
    return false;
}

bool frmFinal::chargeGate() {
    const QString id = txtId->text().trimmed();
    if (session::IsPersonalAccount(id)) {
        ui::MsgBox(QLatin1String(kPersonalAccount), ui::OkOnly + ui::IconInformation, QStringLiteral("Information"));
        return false;
    }
    DepartmentChargeAllowed = false;
    if (text::IsNumeric(id)) {
        const db::Recordset rs = session::db().query(kOkeyDI, {id});
        if (!rs.Eof())
            DepartmentChargeAllowed = flagOf(rs.Fields(0));
    } else {
        const db::Recordset rs = session::db().query(kVisitBillingDate, {id});
        if (!rs.Eof())
            DepartmentChargeAllowed = rs.isNull("BillingDate");
    }
    if (DepartmentChargeAllowed)
        return true;
    workspace::showCashBasisMessage();
    return false;
}

void frmFinal::cmdNextPatient_Click(int index) {
    session::State& s = session::state();
    switch (index) {
    case 1:
        if (pharmacyGate("Okeyph"))
            OpenPharmacyEntry();
        break;
    case 2:
        if (pharmacyGate("Okeycs"))
            OpenCentralSuppliesEntry();
        break;
    case 3:
        if (!accountClosed())
            discharge::showDischargeOrder(*this);
        break;
    case 4:
        s.ChargeHospNum = txtPno->text();
        s.ChargeIdNum = txtId->text();
        {
            frmAssessmentEntry assessment(this);
            assessment.exec();
        }
        break;
    case 5:
        if (chargeGate())
            OpenChargeEntry();
        break;
    case 6: {
        frmAssessStatus status(this);
        status.exec();
        break;
    }
    case 7:
    case 8:
    {
        s.RequestTypeCode = index == 7 ? QStringLiteral("PH") : QStringLiteral("CS");
        requests::frmPharmacyRequest menu(s.RequestTypeCode, {txtPno->text(), txtId->text()}, this);
        keepHeaderInView(menu);
        menu.exec();
        break;
    }
    default:
        break;
    }
}

// The request windows take the header's patient: the lines go to this workspace's patient.
void frmFinal::OpenPharmacyEntry() {
    requests::frmPHEntry entry({txtPno->text(), txtId->text()}, this);
    keepHeaderInView(entry);
    entry.exec();
}

void frmFinal::OpenCentralSuppliesEntry() {
    requests::frmCSREntry entry({txtPno->text(), txtId->text()}, this);
    keepHeaderInView(entry);
    entry.exec();
}

// A window opened over the workspace (or over a window of it) stands below the
// patient header, so the nurse sees whose request it is; it moves up only as far
// as the screen requires.
void frmFinal::keepHeaderInView(QWidget& window) {
    frmFinal* workspace = nullptr;
    for (QWidget* p = window.parentWidget(); p && !workspace; p = p->parentWidget())
        workspace = qobject_cast<frmFinal*>(p);
    if (!workspace || !workspace->isVisible())
        return;
    const QWidget* header = workspace->findChild<QGroupBox*>(QStringLiteral("fraHeader"));
    const QSize size = window.frameGeometry().size();
    int x = workspace->frameGeometry().center().x() - size.width() / 2;
    int y = header->mapToGlobal(QPoint(0, header->height())).y() + 2;
    if (const QScreen* screen = workspace->screen()) {
        const QRect area = screen->availableGeometry();
        x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
        y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    }
    window.move(x, y);
}

void frmFinal::OpenChargeEntry() {
    session::State& s = session::state();
    s.ChargeHospNum = txtPno->text();
    s.ChargeIdNum = txtId->text();
    if (session::IsPersonalAccount(s.ChargeIdNum)) {
        ui::MsgBox(QLatin1String(kPersonalAccount), ui::OkOnly + ui::IconInformation, QStringLiteral("Information"));
        return;
    }
    // The charge window takes the patient from the header; the workspace goes, and
    // orders and vital signs typed and not saved go with it: named first, No the default.
    if (const QString said = closeWords(); !said.isEmpty() && !ui::askOverWork(said, QStringLiteral("Message")))
        return;
    // The stay's own type and class, as the main window's Post Charge hands over its
    // patient's: the main window's panel may show another patient by now.
    s.CurrentPatientType = m_patientType == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("O");
    s.CurrentRoomClass = m_priceClass;
    auto* charge = new frmCharge(s.CurrentPatientType, s.ChargeIdNum, parentWidget());
    charge->setAttribute(Qt::WA_DeleteOnClose);
    charge->txtPxName->setText(txtPatient->text());
    charge->txtHospNum->setText(s.ChargeHospNum);
    charge->txtIDnum->setText(s.ChargeIdNum);
    if (s.CurrentPatientType == QLatin1String("O"))
        charge->txtRoomid->setText(QStringLiteral("OPD"));
    Unload();
    charge->setModal(false);
    charge->show();
}

// The examination orders not yet sent, then the vital signs typed and not saved.
QString frmFinal::typedWorkNotSaved() const {
    QStringList lost;
    if (const int orders = workspace::orders::lineCount(*mshflexOrders))
        lost << ui::typedLinesNotSaved(orders, QStringLiteral("examination order"));
    if (vitalSignsTyped()) lost << QStringLiteral("The vital signs typed are not saved");
    return lost.join(QStringLiteral(". "));
}

// What the close question says first: the typed work not saved, as lost; over a save
// of it in doubt, what the database says became of that save.
QString frmFinal::closeWords() {
    if (!m_ordersSave->inDoubt() && !m_vitalSave->inDoubt()) return ui::lostOnClose(typedWorkNotSaved());
    const int orders = workspace::orders::lineCount(*mshflexOrders);
    QStringList said;
    for (const QString& words :
         {m_ordersSave->closing(orders ? ui::typedLinesNotSaved(orders, QStringLiteral("examination order")) : QString()),
          m_vitalSave->closing(vitalSignsTyped() ? QStringLiteral("The vital signs typed are not saved") : QString())})
        if (!words.isEmpty()) said << words;
    return said.join(QLatin1Char(' '));
}

bool frmFinal::vitalSignsTyped() const {
    // (A box the load filled with the last saved values holds nothing typed. A masked
    // box's text is made anew at each call: it is read once.)
    for (const QLineEdit* box : {mskBloodP, mskTemp, txtPulserate, txtRespiratoryrate}) {
        const QString typed = box->text();
        if (box->isModified() && std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            return true;
    }
    return false;
}

void frmFinal::cmdExit_Click() {
    // The exit's own question; vital signs typed and not saved are named before it, as lost on Yes.
    const QString cancel = QStringLiteral("Do you want to cancel?");
    if (!ui::askClosing(closeWords(), cancel, ui::YesNo + ui::IconQuestion, QStringLiteral("Message")))
        return;
    // The patient search goes with the workspace.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("frmSearchPatient") && w->isVisible()) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->close();
            else
                w->close();
        }
    Unload();
}

void frmFinal::Unload() {
    m_loaded = false;
    Timer1->stop();
    session::state().RequestsSaved = false;
    if (isVisible())
        done(QDialog::Rejected);   // ends a modal opening too
}

// Closed only through Exit: no close box, and Esc does nothing. A window manager that
// draws a close box all the same (some keep it whatever the window asks) gets Exit's
// road from it, its question first.
void frmFinal::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (isVisible()) cmdExit_Click();
}
void frmFinal::reject() {}
