// Keys as people press them, in every window that takes typing: one table per
// window, one sweep over all of them on the demo unit.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QShortcut>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QWindow>
#include <QAbstractSpinBox>
#include <QAbstractButton>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "AllWindows.h"
#include "platform/db/Connection.h"
#include "platform/ui/CloseBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/AltLetters.h"
#include "support/KeySweep.h"
#include "support/ModalAnswers.h"
#include "support/WidgetDriver.h"

using testsupport::EnterKey;
using testsupport::EscapeKey;
using testsupport::KeyBox;
using testsupport::KeyWindow;

namespace {

constexpr auto MovesOn = EnterKey::MovesOn;
constexpr auto Closes = EscapeKey::Closes;
constexpr auto AsksFirst = EscapeKey::AsksFirst;

// A click on a tab of the window's tab strip (and of the strips it lies in).
std::function<void(QWidget*)> tab(const char* strip, int index) {
    return [strip, index](QWidget* window) {
        QTabBar* bar = testsupport::find<QTabWidget>(window, QLatin1String(strip))->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    };
}

std::function<void(QWidget*)> tabs(std::initializer_list<std::pair<const char*, int>> path) {
    std::vector<std::pair<const char*, int>> steps(path);
    return [steps](QWidget* window) {
        for (const auto& [strip, index] : steps) tab(strip, index)(window);
    };
}

// The boxes of a control array, first to last, each typed the same.
std::vector<KeyBox> array(const char* name, int first, int last, const char* typed) {
    std::vector<KeyBox> out;
    for (int i = first; i <= last; ++i) out.push_back({QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i), typed});
    return out;
}

// The boxes of a control array in the order Tab takes them, each typed the same.
std::vector<KeyBox> array(const char* name, std::initializer_list<int> tabOrder, const char* typed) {
    std::vector<KeyBox> out;
    for (int i : tabOrder) out.push_back({QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i), typed});
    return out;
}

// A clinical number whose half is no reading ("130" of "130/80"): the save's check,
// as the box is left, refuses half of it, so the box is left with all of it.
KeyBox reading(const char* box, const char* typed) { return KeyBox{box, typed}.checkedOnLeaving(); }
KeyBox bloodPressure(const char* box, const char* typed) { return reading(box, typed).refusing("12080"); }

std::vector<KeyBox> join(std::initializer_list<std::vector<KeyBox>> parts) {
    std::vector<KeyBox> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

QStringList storedRow(const char* sql) {
    const db::Recordset rs = session::db().query(QLatin1String(sql));
    QStringList out;
    if (rs.Eof()) return out;
    for (int i = 0; i < rs.FieldCount(); ++i) out << rs.Fields(i).toString();
    return out;
}

// A save's questions answered as the nurse answers them (the words of each, and
// its answer); every other box with its default button.
class Answers {
public:
    explicit Answers(std::vector<std::pair<QString, int>> answers)
        : m_previous(ui::setMsgBoxPresenter([answers](const QString& prompt, int buttons, const QString&) {
              for (const auto& [words, answer] : answers)
                  if (prompt.contains(words)) return answer;
              return ui::msgBoxDefault(buttons);
          })) {}
    ~Answers() { ui::setMsgBoxPresenter(m_previous); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

private:
    ui::MsgBoxPresenter m_previous;
};

QStringList entries(QWidget* window, const char* list) {
    QStringList out;
    auto* box = testsupport::find<QComboBox>(window, QLatin1String(list));
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

db::Recordset storedRecord(const char* sql, const QString& key) { return session::db().query(QLatin1String(sql), {key}); }

QString dateOf(const QDateTime& at) { return at.date().toString(QStringLiteral("MM/dd/yyyy")); }
QString timeOf(const QDateTime& at) { return QLocale::c().toString(at.time(), QStringLiteral("hh:mm:ss AP")); }

// The edited registration saved: what the patient's rows and the registration then hold.
QHash<QString, QString> savedRegistration(QWidget* window, const std::function<void()>& pressSave) {
    const QStringList civil = entries(window, "cboCivilStatus");
    Answers answers({{QStringLiteral("Verify the Admission Time"), ui::AnswerYes}});
    {
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1001"), QStringLiteral("nurse1"));
        pressSave();
    }
    const QString hospNum = QStringLiteral("00012349"), idNum = QStringLiteral("245001");
    QHash<QString, QString> out;
    const db::Recordset m = storedRecord(
        "select LastName, FirstName, MiddleName, HouseStreet, Barangay, ZipCode, BirthDate, CivilStatus, Occupation, "
        "Cellnum, Telnum, Email from Patient_Data..tbMaster where HospNum = ?", hospNum);
    const db::Recordset m2 = storedRecord(
        "select BirthPlace, NationalityID, ReligionID from Patient_Data..tbMaster2 where HospNum = ?", hospNum);
    const db::Recordset r = storedRecord(
        "select AdmDate, DoctorID, ChiefComplaints from Hemodialysis..tbHemoMaster where IdNum = ? "
        "and coalesce(OpdStatus, '') <> 'R' order by AdmDate desc", idNum);
    if (m.Eof() || m2.Eof() || r.Eof()) return {{QStringLiteral("the registration"), QStringLiteral("no row")}};
    const std::pair<const char*, const char*> texts[] = {
        {"txtLastName", "LastName"}, {"txtFirstName", "FirstName"}, {"txtMiddleName", "MiddleName"},
        {"txtHouseStreet", "HouseStreet"}, {"txtBarangay", "Barangay"}, {"txtZipCode", "ZipCode"},
        {"txtOccupation", "Occupation"}, {"txtMobile", "Cellnum"}, {"txtTelNum", "Telnum"}, {"txtEmail", "Email"}};
    for (const auto& [box, column] : texts) out.insert(QLatin1String(box), m.text(QLatin1String(column)));
    out.insert(QStringLiteral("txtBirthDate"), dateOf(m.dateTime(QStringLiteral("BirthDate"))));
    const int civilCode = m.text(QStringLiteral("CivilStatus")).toInt();
    out.insert(QStringLiteral("cboCivilStatus"), civil.value(civilCode, m.text(QStringLiteral("CivilStatus"))));
    out.insert(QStringLiteral("txtBirthPlace"), m2.text(QStringLiteral("BirthPlace")));
    out.insert(QStringLiteral("txtNationalityID"), m2.text(QStringLiteral("NationalityID")));
    out.insert(QStringLiteral("txtReligionID"), m2.text(QStringLiteral("ReligionID")));
    out.insert(QStringLiteral("txtDoctorID"), r.text(QStringLiteral("DoctorID")));
    out.insert(QStringLiteral("txtChiefComplain"), r.text(QStringLiteral("ChiefComplaints")));
    out.insert(QStringLiteral("dtAdmDate"), dateOf(r.dateTime(QStringLiteral("AdmDate"))));
    out.insert(QStringLiteral("txtTimeManual"), timeOf(r.dateTime(QStringLiteral("AdmDate"))));
    return out;
}

// The discharge saved: what the stay's registration then holds, its codes read as the lists' entries.
QHash<QString, QString> savedDischarge(QWidget* window, const std::function<void()>& pressSave) {
    const QStringList results = entries(window, "cmbResult"), resultIds = entries(window, "cmbResultID");
    const QStringList dispositions = entries(window, "cmbDisposition"), dispositionIds = entries(window, "cmbDispositionID");
    Answers answers({{QStringLiteral("about to be discharged"), ui::AnswerYes}});
    {
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1001"), QStringLiteral("nurse1"));
        pressSave();
    }
    const db::Recordset r = storedRecord(
        "select DcrDate, ResultID, DispositionID, DischargeRemarks from Hemodialysis..tbHemoMaster where IdNum = ? "
        "and coalesce(OpdStatus, '') <> 'R' order by AdmDate desc", QStringLiteral("240103B"));
    if (r.Eof() || !r.dateTime(QStringLiteral("DcrDate")).isValid())
        return {{QStringLiteral("the discharge"), QStringLiteral("not stored")}};
    const QString result = r.text(QStringLiteral("ResultID")), disposition = r.text(QStringLiteral("DispositionID"));
    return {{QStringLiteral("dtpDCR(0)"), dateOf(r.dateTime(QStringLiteral("DcrDate")))},
            {QStringLiteral("dtpDCR(1)"), timeOf(r.dateTime(QStringLiteral("DcrDate")))},
            {QStringLiteral("cmbResult"), results.value(resultIds.indexOf(result), result)},
            {QStringLiteral("cmbResultID"), result},
            {QStringLiteral("cmbDisposition"), dispositions.value(dispositionIds.indexOf(disposition), disposition)},
            {QStringLiteral("cmbDispositionID"), disposition},
            {QStringLiteral("txtRemarks"), r.text(QStringLiteral("DischargeRemarks"))}};
}

// The cash assessment saved (its validation answered): what its line then holds, in the table's order.
QStringList savedAssessment(QWidget* window) {
    ui::MsgBoxScript said;
    {
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1001"), QStringLiteral("nurse1"))
            .drive(QStringLiteral("Charge Slip"), [](QWidget* slip) { testsupport::modalAs<QDialog>(slip)->accept(); });
        testsupport::click(testsupport::find<QPushButton>(window, "cmdSave"));
    }
    const db::Recordset r = storedRecord(
        "select DoctorID, DoctorName, RevenueID, ItemID, Quantity, Remarks from Billing..tbCashAssessment "
        "where IdNum = ? order by AssessmentID desc", QStringLiteral("240101B"));
    if (r.Eof()) {
        QStringList out{QStringLiteral("no line stored")};
        for (const auto& shown : said.shown()) out << shown.prompt;
        return out;
    }
    return {r.text(QStringLiteral("DoctorID")), r.text(QStringLiteral("DoctorName")), r.text(QStringLiteral("RevenueID")),
            r.text(QStringLiteral("ItemID")), QString::number(r.number(QStringLiteral("Quantity"))),
            r.text(QStringLiteral("Remarks"))};
}

KeyWindow savedByAltKey(KeyWindow table, QKeySequence key,
                        std::function<QHash<QString, QString>(QWidget*, const std::function<void()>&)> saved,
                        std::function<void(QWidget*)> before = {}) {
    table.saveKey = key;
    table.saveFromList = std::move(saved);
    table.beforeSave = std::move(before);
    return table;
}

// The table in parts, each built by a function of its own: one function holding
// every row's temporaries took the checked build's compiler longer than the
// rest of this folder's tests together (its register allocation grows faster
// than the function).
std::vector<KeyWindow> entryWindows() {
    return {
        // The patient list in the main window: Enter searches.
        {"frmMain", {{"txtSearch(0)", "DELA"}, {"txtSearch(1)", "JUAN"}, {"txtSearch(2)", "245001"}}},
        // One criterion at a time: entering a search box empties the others.
        {"frmSearchPatient", {{"txtSearch(0)", "DELA"}, {"txtSearch(1)", "JUAN"}, {"txtSearch(2)", "245001"}},
         EscapeKey::Stays, {}, {}, true},
        // The date registered, once its box is ticked.
        {"frmPreviousPatient",
         {{"txtSearch(0)", "DELA"}, {"txtSearch(1)", "JUAN"}, {"txtSearch(2)", "SANTOS"}, {"dtpDateRegistered", "05102024"}},
         Closes, [](QWidget* w) { testsupport::click(testsupport::find<QCheckBox>(w, "chkAdmDate")); }, {}, true},
        // Leaving a code box looks the code up and, when found, moves on as Enter does;
        // leaving the birth date or the mobile number checks it.
        {"frmRegistration",
         {{"txtHistory", "CKD 5 YEARS"}, {"txtPE", "PALE"}, {"txtDiagnosis", "CKD STAGE 5"}, {"txtMedication", "EPO"}},
         EscapeKey::Stays, tab("SSTab1", 1)},
        savedByAltKey({"frmRegistration",
         {
             {"txtLastName", "santos", "SANTOS", MovesOn},
             {"txtFirstName", "ana", "ANA", MovesOn},
             {"txtMiddleName", "cruz", "CRUZ"},
             KeyBox{"txtBirthDate", "07211968", "07/21/1968"}.entersTo("txtBirthPlace").checkedOnLeaving(),
             {"dtAdmDate", "05102024"},
             {"txtTimeManual", "0930"},
             {"txtBirthPlace", "manila", "MANILA", MovesOn},
             {"txtHouseStreet", "12 rizal st", "12 RIZAL ST", MovesOn},
             {"txtBarangay", "san roque", "SAN ROQUE", MovesOn},
             KeyBox{"txtZipCode", "1401"}.checkedOnLeaving(),
             // A list: what is typed chooses its entry.
             KeyBox{"cboCivilStatus", "widow", "Widow"}.entersTo("txtDoctorID").checkedOnLeaving(),
             {"txtOccupation", "clerk", "CLERK", MovesOn},
             KeyBox{"txtNationalityID", "01"}.checkedOnLeaving("txtEmail"),
             KeyBox{"txtReligionID", "01"}.checkedOnLeaving("txtChiefComplain"),
             {"txtEmail", "ana@mail.ph", "", MovesOn},
             KeyBox{"txtMobile", "09171234567"}.checkedOnLeaving(),
             {"txtTelNum", "5551234"},
             {"txtDoctorID", "D0101"},
             {"txtChiefComplain", "weakness", "WEAKNESS"},
         },
         EscapeKey::Stays, tab("SSTab1", 0)},
                      QKeySequence(Qt::ALT | Qt::Key_S), savedRegistration),
        // Post Charge: the doctors, then a line typed into the entry grid.
        {"frmCharge",
         {
             {"txtDoctorID", "D0101"},
             {"txtDoctorID2", "D0102"},
             {"mshflexEntry", "cs", "CS", MovesOn, 1, 1},
             KeyBox{"mshflexEntry", "21004", "", MovesOn, 1, 2}.refusing("99999"),
             {"mshflexEntry", "", "", MovesOn, 1, 4},   // no dosage for a supply
             KeyBox{"mshflexEntry", "2", "", MovesOn, 1, 5}.refusing("AB"),
         },
         EscapeKey::Stays, {}, {}, false, QKeySequence(Qt::ALT | Qt::Key_S)},
        // A doctor's line on the next row: the doctor by code, then the fee, typed where the
        // caret stands (Dosage), is the line's Unit Price and Amount.
        {"frmCharge",
         {{"mshflexEntry", "md", "MD", MovesOn, 2, 1},
          {"mshflexEntry", "D0101", "", MovesOn, 2, 2},
          KeyBox{"mshflexEntry", "1500", "", MovesOn, 2, 4}.entering({{6, "1500"}, {7, "1500"}})}},
        {"frmPostReceivable",
         {{"txtPxName", "245001"},
          {"txtDoctorID", "D0101"},
          {"mshflexEntry", "cs", "CS", MovesOn, 1, 1},
          KeyBox{"mshflexEntry", "21004", "", MovesOn, 1, 2}.refusing("99999"),
          {"mshflexEntry", "", "", MovesOn, 1, 4},
          KeyBox{"mshflexEntry", "2", "", MovesOn, 1, 5}.refusing("AB")},
         EscapeKey::Stays, {}, {}, false, QKeySequence(Qt::ALT | Qt::Key_S)},
    };
}

std::vector<KeyWindow> requestAndDischargeWindows() {
    return {
        // The supply and pharmacy requests, and the exam orders: a line in the entry grid.
        {"frmCSREntry",
         {KeyBox{"mshflexEntry", "21004", "", MovesOn, 1, 1}.refusing("99999"),
          KeyBox{"mshflexEntry", "2", "", MovesOn, 1, 4}.refusing("AB"),
          {"mshflexEntry", "stat", "STAT", MovesOn, 1, 6}}},
        // The dosage's look-up fills the quantity, which the first key replaces.
        {"frmPHEntry",
         {KeyBox{"mshflexEntry", "20002", "", MovesOn, 1, 1}.refusing("99999"),
          {"mshflexEntry", "bid", "BID", MovesOn, 1, 3},
          KeyBox{"mshflexEntry", "3", "", MovesOn, 1, 4}.refusing("AB"),
          {"mshflexEntry", "after meals", "AFTER MEALS", MovesOn, 1, 6}}},
        // A free-text medicine ("00") over the same line: its description is typed.
        {"frmPHEntry",
         {{"mshflexEntry", "00", "", MovesOn, 1, 1}, {"mshflexEntry", "insulin pen", "INSULIN PEN", MovesOn, 1, 2}}},
        {"frmRequest",
         {// (Enter in these goes on only on a row that holds an exam.)
          {"mshflexEntry", "y", "Y", EnterKey::Acts, 1, 6},
          {"mshflexEntry", "fasting", "FASTING", EnterKey::Acts, 1, 7},
          {"mshflexEntry", "lab", "LAB", MovesOn, 1, 1}}},
        // Returns: Escape in the grid goes to Close and asks there.
        // A code is only picked, and a quantity is checked against the picked line.
        {"frmReturn",
         {{"flexMSEntry", "", "", EnterKey::Acts, 1, 1},
          {"flexMSEntry", "1", "", EnterKey::Acts, 1, 4},
          {"flexMSEntry", "damaged", "DAMAGED", EnterKey::Acts, 1, 7}},
         Closes},
        // The cash assessment: the doctor, a supply's line through the entry grid, the
        // remarks; saved and read back.
        {"frmAssessmentEntry",
         {{"txtDoctorID", "D0101"},
          {"txtDoctor", "DR. REYES"},
          KeyBox{"grdTable", "cs", "CS", MovesOn, 1, 1}.refusing("CSCSCS"),
          KeyBox{"grdTable", "21004", "", MovesOn, 1, 2}.refusing("99999"),
          KeyBox{"grdTable", "2", "", MovesOn, 1, 5}.refusing("AB"),
          {"txtRemarks", "FOLLOW UP"}},
         EscapeKey::Stays,
         // The doctor chosen first, as the grid takes lines only then.
         [](QWidget* w) {
             auto* doctor = testsupport::find<QLineEdit>(w, "txtDoctorID");
             QTest::mouseClick(doctor, Qt::LeftButton);
             QTest::keyClicks(doctor, QStringLiteral("D0101"));
             QTest::keyClick(doctor, Qt::Key_Return);
         },
         savedAssessment, false, QKeySequence(Qt::ALT | Qt::Key_S)},
        {"frmBuildMachine", {{"txtSearch", "FRES"}, {"txtDescription", "FRESENIUS 5008"}}},
        {"frmClearPatient", {{"txtSname", "BAUTISTA"}}},
        {"frmHBPS",
         {
             {"dtpOrder", "05102024", "05/10/2024"},
             {"dtpOrderTime", "0930"},
             {"dtpBill", "05102024", "05/10/2024"},
             {"dtpOperation", "05102024", "05/10/2024"},
             {"dtpOperTime", "1015"},
             {"txtOperation", "AV FISTULA"},
             {"txtMedDiagnosis", "CKD STAGE 5"},
             {"txtMedicalFees", "5000"},
             {"txtRemarks", "DISCHARGED WELL"},
         }},
        // A patient who died: the date and time of death show.
        {"frmDischargeMenu",
         {KeyBox{"cmbResult", "died", "Died"}.checkedOnLeaving("cmbResultID").filling({"cmbResultID", "txtResultID"}),
          {"dtpDOD", "05092024"}, {"dtpTOD", "0130P"}}},
        // Saved with the caret in the disposition list; a time of day that cannot be
        // in the future (midnight) first, so that the save takes it.
        savedByAltKey(
            {"frmDischargeMenu",
             {{"dtpDCR(0)", "05102024"}, {"dtpDCR(1)", "0930"},
              // Each code list follows its description list.
              KeyBox{"cmbResult", "improved", "Improved"}.checkedOnLeaving().filling({"cmbResultID", "txtResultID"}),
              {"cmbResultID", "2"},
              KeyBox{"cmbDisposition", "discharged", "Discharged"}.checkedOnLeaving().filling({"cmbDispositionID", "txtDispositionID"}),
              {"cmbDispositionID", "1"}, {"txtRemarks", "HOME WELL"}}},
            QKeySequence(Qt::ALT | Qt::Key_S), savedDischarge,
            [](QWidget* w) {
                auto* time = testsupport::find<QDateTimeEdit>(w, "dtpDCR(1)");
                QTest::mouseClick(time->findChild<QLineEdit*>(), Qt::LeftButton);
                QTest::keyClick(time, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(time, QStringLiteral("120000A"));
            }),
    };
}

std::vector<KeyWindow> receivableAndSheetWindows() {
    return {
        {"frmReceivable", {{"txtSname", "RAMOS"}}},
        {"frmReceivableEntry", {{"txtSearch", "RAMOS"}, {"txtSearchbyIdnum", "245001"}}},
        {"frmPendingList", {{"txtSearch", "RAMOS"}}},
        {"frmPostDiet", {{"txtNewDiet", "LOW SALT"}, {"txtRemarks", "NO ADDED SALT"}}},
        // The vital signs: Enter moves on from every box, whatever its mask holds, and
        // the save stores what the boxes show.
        {"frmFinal",
         {
             {"mskBloodP", "13080", "130/80 ", MovesOn},
             {"mskTemp", "368", "36.8 ", MovesOn},
             KeyBox{"txtRespiratoryrate", "18", "", MovesOn}.refusing("AB"),
             {"txtPulserate", "76", "", MovesOn},
         },
         EscapeKey::Stays, tab("tabSSTab1", 3),
         [](QWidget* w) {
             testsupport::click(testsupport::find<QPushButton>(w, "cmdSaveVitalSign"));
             return storedRow("select BloodPressure, Temperature, RespiratoryRate, PulseRate "
                              "from Station..tbNurseVitalSigns where IdNum = '245001' order by TransDate desc");
         }},
        // The nurse's profile of the patient, once "Edit" opens it.
        {"frmFinal",
         {{"txtBriefHistory", "CKD"}, {"txtSkin", "DRY"}, {"txtHeadNeck", "NORMAL"}, {"txtThorax", "CLEAR"},
          {"txtAbdomen", "SOFT"}, {"txtExtremeties", "NO EDEMA"}, {"txtLympNodes", "NONE"}, {"txtGenitalia", "NORMAL"},
          {"txtRectal", "DEFERRED"}, {"txtNeurological", "INTACT"}, {"txtAllergyOthers", "NONE"}, {"txtFMOthers", "NONE"}},
         EscapeKey::Stays,
         [](QWidget* w) {
             tab("tabSSTab1", 4)(w);
             testsupport::click(testsupport::find<QPushButton>(w, "cmdEdit"));
         }},
        // The summary of medicines: a line typed into its grid.
        {"frmFinal", {{"flxSummary", "paracetamol", "", MovesOn, 1, 2}}, EscapeKey::Stays, tab("tabSSTab1", 6)},
        // The dialysis sheet: its header, then each page of its tabs.
        {"frmHemoSheet",
         join({{{"dtpDate(0)", "05102024"}, {"txtPreDialysis(39)", "12"},
                KeyBox{"txtPreDialysis(38)", "3"}.reachedByTab()},   // the machine's code, under its name
               // The dialysis data: Tab runs along each row of the frame.
               array("txtHemodialysis", {0, 6, 11, 1, 7, 12, 2, 8, 13, 17, 3, 9, 14, 18, 4, 10, 15, 19, 5, 16}, "12"),
               {{"txtHemodialysis(20)", "HD 4 HOURS"}, {"txtHemodialysis(21)", "STABLE"},
                // (a reading the save would refuse is refused as its cell is left)
                KeyBox{"flxDialysis", "250", "", MovesOn, 1, 1}.refusing("AB"), {"flxDialysis", "120", "", MovesOn, 1, 2},
                KeyBox{"flxDialysis1", "09:30 AM", "", MovesOn, 1, 0}.refusing("AB"),   // a time in the form kept
                KeyBox{"flxDialysis1", "120/80", "", MovesOn, 1, 1}.refusing("12080")}}),
         AsksFirst, tab("SSTab1", 0)},
        {"frmHemoSheet", array("txtPreDialysis", 0, 30, "NA"), AsksFirst, tab("SSTab1", 1)},
        {"frmHemoSheet", join({{{"flxDialysis2", "1000", "", MovesOn, 1, 1}}, array("txtPreDialysis", 31, 37, "NA")}),
         AsksFirst, tab("SSTab1", 2)},
        // The treatment sheet, page by page; each list takes one of its entries.
        {"frmTreatmentSheet",
         {KeyBox{"txtWT_Pre", "61.5"}.refusing("AB"), {"txtDryWt_Pre", "60"}, bloodPressure("txtBP_Standing_Pre", "130/80"), bloodPressure("txtBP_Sitting_Pre", "120/80"),
          reading("txtPR_Standing_Pre", "80"), reading("txtPR_Sitting_Pre", "78"), reading("txtSPO2_Pre", "98"), {"txtComplaints", "NONE"},
          {"txtPallor", "NONE"}, {"txtCyanosis", "NONE"}, KeyBox{"cmbCardiac_Pre", "regular pulse", "Regular Pulse"}.checkedOnLeaving(),
          KeyBox{"cmbRespiratory_Pre", "clear bs", "Clear BS"}.checkedOnLeaving(), KeyBox{"cmbMental_Pre", "alert", "Alert"}.checkedOnLeaving(), reading("txtGCS_Pre", "15"), KeyBox{"cmbGI_Pre", "nausea", "Nausea"}.checkedOnLeaving(),
          KeyBox{"cmbFluid_Pre", "normal limit", "Normal Limit"}.checkedOnLeaving(), KeyBox{"cmbAccess_Pre", "avf", "AVF"}.checkedOnLeaving(), KeyBox{"cmbAccess2_Pre", "normal", "Normal"}.checkedOnLeaving()},
         AsksFirst, tab("sstabTreatment", 0)},
        {"frmTreatmentSheet",
         {{"txtWT_Post", "60.2"}, bloodPressure("txtBP_Standing_Post", "120/80"), bloodPressure("txtBP_Sitting_Post", "110/70"),
          reading("txtPR_Standing_Post", "76"), reading("txtPR_Sitting_Post", "74"), reading("txtSPO2_Post", "99"),
          KeyBox{"cmbCardiac_Post", "regular pulse", "Regular Pulse"}.checkedOnLeaving(), KeyBox{"cmbRespiratory_Post", "clear bs", "Clear BS"}.checkedOnLeaving(), KeyBox{"cmbMental_Post", "alert", "Alert"}.checkedOnLeaving(),
          reading("txtGCS_Post", "15"), KeyBox{"cmbFluid_Post", "no edema", "No Edema"}.checkedOnLeaving(), KeyBox{"cmbAccess_Post", "normal", "Normal"}.checkedOnLeaving()},
         AsksFirst, tab("sstabTreatment", 1)},
        {"frmTreatmentSheet",
         {{"txtUFG", "2.5"}, {"txtDialysisNo", "12"}, {"txtDuration", "4"}, {"txtMachineNo", "3"},
          {"txtTimeOn", "0930", "09:30"}, KeyBox{"cmbTimeOn", "AM", "am"}.checkedOnLeaving(), {"txtTimeOff", "0130", "01:30"}, KeyBox{"cmbTimeOff", "PM", "pm"}.checkedOnLeaving(),
          reading("txtConductivity", "14"), {"txtTemp", "36.5"}, {"txtBath", "BIC"}, {"txtIncorporation", "NONE"},
          {"txtDialyzer", "F8"}, {"txtReUse", "2"}, KeyBox{"cmbHeparin", "lmwh", "LMWH"}.checkedOnLeaving()},
         AsksFirst, tab("sstabTreatment", 2)},
        {"frmTreatmentSheet",
         {KeyBox{"flxDialysis", "09:30 AM", "", MovesOn, 1, 0}.refusing("AB"),
          KeyBox{"flxDialysis", "120/80", "", MovesOn, 1, 1}.refusing("12080")},   // a BP the save would refuse
         AsksFirst, tabs({{"sstabTreatment", 3}, {"SSTab1", 0}})},
        {"frmTreatmentSheet", {{"txtNurseNotes", "PATIENT STABLE"}}, AsksFirst,
         tabs({{"sstabTreatment", 3}, {"SSTab1", 1}})},
        {"frmTreatmentSheet", {{"txtRemarks", "CONTINUE HD"}}, AsksFirst, tab("sstabTreatment", 4)},
        {"frmTreatmentSheet",
         {{"txtHGB", "11"}, reading("txtHCT", "33"), {"txtAntiHCV", "NEG"}, {"txtHbSAg", "NEG"}, {"txtAntiHBS", "POS"},
          {"txtPrimed", "reyes", "REYES"}, {"txtInitiated", "cruz", "CRUZ"}, {"txtProcessed", "reyes", "REYES"},
          {"txtTerminated", "cruz", "CRUZ"}, KeyBox{"cmbPaymentMode", "cashout", "CASHOUT"}.checkedOnLeaving(), KeyBox{"cmbTreatmentMode", "hemodialysis", "HEMODIALYSIS"}.checkedOnLeaving()},
         AsksFirst, tab("sstabTreatment", 5)},
    };
}

std::vector<KeyWindow> pickListsAndSignIns() {
    return {
        // Pick lists, search lists, sign-ins and questions: Escape is their cancel.
        // A slip number takes digits: any other key checks it.
        {"frmChargeSlipVerification", {{"txtChargeSlip", "9001"}, {"txtEmployeeID", "1001"}}, Closes},
        {"frmReprint",
         {{"txtIDnum", "245001"}, {"txtHospNum", "00012349"}, {"txtLastName", "RAMOS"}, {"txtFirstName", "PEDRO"},
          {"txtMiddleName", "GARCIA"}},
         Closes},
        {"frmSpecimenEntry", {{"txtSpecimen", "URINE"}}, Closes},
        {"frmAssessStatus", {{"txtEntry", "240101B"}}, Closes},
        {"frmHemoResultEntry", {{"txtSearch", "RAMOS"}}, Closes},
        {"frmHemoResultEntry_ver1", {{"txtSearch", "RAMOS"}}, Closes},
        {"frmLedger", {{"txtIDnum", "245001"}}, Closes},
        {"frmARPatients", {{"txtSearch", "RAMOS"}}, Closes},
        {"frmMasterSearch",
         {{"txtName(0)", "DELA CRUZ"}, {"txtName(1)", "JUAN"}, {"txtName(2)", "SANTOS"}, {"txtBirthYear", "1968"},
          KeyBox{"cboBirthMonth", "07"}.keepsTypedText(), KeyBox{"cboBirthDay", "21"}.keepsTypedText(), {"txtHospNum", "00012349"}},
         Closes},
        {"frmRegisteredOPD", {{"txtSearch", "RAMOS"}}, Closes},
        {"frmSearch", {{"txtSearchStr", "RAMOS"}}, Closes},
        {"frmSearcher", {{"txtSearchStr", "RAMOS"}}, Closes},
        {"frmReportRange", {{"dtpStartDate", "05012024"}, {"dtpEndDate", "05312024"}}, Closes},
        {"frmProcedures", {{"txtSearch", "HEMO"}}, Closes},
        {"frmCancelList", {{"txtSearch", "RAMOS"}}, Closes},
        // The dialog opens with the focus on "Enter", which takes Routine and no remarks.
        {.window = "frmRemarks", .boxes = {{"txtReason", "PATIENT REFUSED"}, {"txtRemarks", "WILL RETURN"}}, .escape = Closes,
         .opensOn = "Command1"},
        {"frmTrails", {{"txtUserID", "1001"}, {"dptStart", "05012024"}, {"dptEnd", "05312024"}}, Closes},
        {"frmUserSetting", {{"txtSeach", "1001"}}, Closes},
        {"frmUserSearching", {{"txtSearchID", "1001"}, {"txtSearchName", "REYES"}}, Closes},
        {"frmDeletePassword", {{"txtPassword", "secret"}}, Closes},
        {"frmUserValidation", {{"txtUserID", "1001"}, {"txtAccessCode", "nurse1"}}, Closes},
        {"frmTransaction_UserValidation", {{"txtUserID", "1001"}, {"txtAccessCode", "nurse1"}}, Closes},
        {"SignInDialog", {{"txtEmployeeCode", "1001"}, {"txtAccessCode", "nurse1"}}, Closes},
        {"frmICDCodeSearch", {{"txtSearch", "N18"}}, Closes},
        // The file to print into, and the pages.
        {"PrintDialog", {{"txtFile", "census.pdf"}, {"txtFrom", "1"}, {"txtTo", "2"}}, Closes},
    };
}

// Every window that takes typing, its boxes in tab order. Entry windows keep what
// was typed on Escape (their own buttons close them; the dialysis sheets ask first
// when something is not saved); a pick list, a search list, a sign-in or a question
// closes on Escape, its cancel.
const std::vector<KeyWindow>& tables() {
    static const std::vector<KeyWindow> kTables = [] {
        std::vector<KeyWindow> all;
        for (const auto& part : {entryWindows, requestAndDischargeWindows, receivableAndSheetWindows, pickListsAndSignIns})
            for (KeyWindow& window : part()) all.push_back(std::move(window));
        return all;
    }();
    return kTables;
}

// Faults being mended now, each a pattern of the sweep's fault: reported, without
// failing the sweep. Empty this list as the mends land.
const QStringList kKnownFaults = {};

bool known(const QString& fault) {
    return std::any_of(kKnownFaults.begin(), kKnownFaults.end(),
                       [&](const QString& k) { return QRegularExpression(k).match(fault).hasMatch(); });
}

// Takes the known faults out of `faults`, naming them.
void setKnownAside(QStringList& faults) {
    QStringList knownMet;
    for (qsizetype i = faults.size(); i-- > 0;)
        if (known(faults[i])) knownMet.prepend(faults.takeAt(i));
    if (!knownMet.isEmpty())
        std::cout << knownMet.size() << " known faults (being mended):\n" << knownMet.join('\n').toStdString() << '\n';
}

// Keys typed while a window opens, ahead of its first paint: each goes from the
// event loop to what holds the focus when it comes, and all of them must reach
// the box the window opens with the caret in.
class TypedAhead : public QObject {
public:
    TypedAhead(const char* window, std::vector<const KeyWindow*> tables)
        : m_window(QLatin1String(window)), m_tables(std::move(tables)) {
        for (const KeyWindow* t : m_tables)
            if (!t->opensOn.isEmpty()) m_opensOn = t->opensOn;
        qApp->installEventFilter(this);
    }
    ~TypedAhead() override { qApp->removeEventFilter(this); }
    TypedAhead(const TypedAhead&) = delete;
    TypedAhead& operator=(const TypedAhead&) = delete;

    // Where the keys went, once the window has settled: empty when they reached the box
    // holding the caret (they are then taken back with Backspace for the sweep), or when
    // the window opens on a choice (options, tabs, a list), where typed keys choose.
    QString landed(QWidget* window) {
        // Every key typed is delivered now, and none comes later into the sweep.
        m_armed = false;
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
        if (!m_typed) return {};   // (the main window, open before; the sign-in, active before it is named)
        QWidget* focus = QApplication::focusWidget();
        if (m_opensOnDesign && focus && focus->objectName() == m_opensOn) return {};
        QWidget* box = focus;
        if (focus && focus->parentWidget() &&
            (qobject_cast<QComboBox*>(focus->parentWidget()) || qobject_cast<QAbstractSpinBox*>(focus->parentWidget())))
            box = focus->parentWidget();
        const bool inWindow = focus && window->isAncestorOf(focus);
        if (inWindow && (qobject_cast<QAbstractButton*>(box) && !qobject_cast<QPushButton*>(box))) return {};
        if (inWindow && (qobject_cast<QTabBar*>(box) || qobject_cast<QListView*>(box) ||
                         (qobject_cast<QComboBox*>(box) && !static_cast<QComboBox*>(box)->isEditable())))
            return {};
        const QString shows = inWindow ? testsupport::shownText(box) : QString();
        if (!inWindow || !lettersAndDigits(shows).contains(lettersAndDigits(m_keys)))
            return QStringLiteral("%1 \"%2\" typed ahead of its first paint: %3 holds the caret and shows \"%4\"")
                .arg(m_window, m_keys, focus ? focus->objectName() : QStringLiteral("nothing"), shows);
        if (qobject_cast<QLineEdit*>(focus))
            for (qsizetype i = 0; i < m_keys.size(); ++i) QTest::keyClick(focus, Qt::Key_Backspace);
        return {};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // (From the moment it is the active window: keys pressed before, the window
        // system gives to the window that was active.)
        if (m_armed && !m_typed && event->type() == QEvent::WindowActivate && watched->objectName() == m_window && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            m_typed = true;
            // The keys are the table's value for the box the window puts the caret in.
            QMetaObject::invokeMethod(this, [this] {
                QWidget* focus = QApplication::focusWidget();
                // (A window that opens on a button by design takes no keys there.)
                m_opensOnDesign = focus && !m_opensOn.isEmpty() && focus->objectName() == m_opensOn;
                if (m_opensOnDesign) return;
                m_keys = keysFor(focus);
                testsupport::typeAhead(m_keys);
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // What the table types in the box that will hold the caret (else in its first box).
    QString keysFor(QWidget* focus) const {
        for (QWidget* w = focus; w; w = w->parentWidget())
            for (const KeyWindow* t : m_tables)
                for (const KeyBox& b : t->boxes)
                    if (b.box == w->objectName() && !b.typed.isEmpty()) return b.typed;
        return m_tables.front()->boxes.front().typed;
    }
    static QString lettersAndDigits(const QString& text) {
        QString out;
        for (const QChar c : text)
            if (c.isLetterOrNumber()) out += c.toUpper();
        return out;
    }

    QString m_window, m_keys, m_opensOn;
    std::vector<const KeyWindow*> m_tables;
    bool m_armed = true, m_typed = false, m_opensOnDesign = false;
};

TEST(KeySweep, EveryBoxOfEveryWindowTakesKeysAsPeopleType) {
    allwindows::DemoUnit unit;
    std::map<std::string, std::vector<const KeyWindow*>> byName;
    for (const KeyWindow& t : tables()) byName[t.window.toStdString()].push_back(&t);
    std::set<std::string> swept;
    QStringList faults;
    for (const allwindows::Window& w : allwindows::windows()) {
        const auto it = byName.find(w.name);
        if (it == byName.end()) {
            // A window without a table takes no typing.
            w.open(unit, [&](QWidget* window) {
                if (const QStringList boxes = testsupport::boxesTakingTyping(window); !boxes.isEmpty())
                    faults << QStringLiteral("%1 has no table, but takes typing in %2")
                                  .arg(QLatin1String(w.name), boxes.join(QStringLiteral(", ")));
            });
            continue;
        }
        if (swept.count(w.name)) continue;
        // What the last window's closing left for later is done with first: a window
        // opened on a closed one (the procedure list on the report range) gets a live one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A value of its table typed ahead while it opens.
        TypedAhead ahead(w.name, it->second);
        w.open(unit, [&](QWidget* window) {
            if (!swept.insert(w.name).second) return;
            if (const QString lost = ahead.landed(window); !lost.isEmpty()) faults << lost;
            // Every box and cell the window offers for typing has a row in one of its tables.
            QStringList seen, rows;
            for (const KeyWindow* t : it->second) {
                faults << testsupport::sweep(window, *t, &seen);
                for (const KeyBox& b : t->boxes)
                    rows << (b.row >= 0 ? QStringLiteral("%1 (%2, %3)").arg(b.box).arg(b.row).arg(b.col) : b.box);
            }
            seen.removeDuplicates();
            for (const QString& box : std::as_const(seen))
                if (!rows.contains(box))
                    faults << QStringLiteral("%1 takes typing in %2, which has no row in its table").arg(QLatin1String(w.name), box);
        });
    }
    EXPECT_EQ(swept.size(), byName.size());
    setKnownAside(faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join('\n').toStdString();
}

// A window that ignores every close asked of it.
class KeepsOpen : public QDialog {
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

// A window that ignores the program's closes and opens a window of its own after the
// window system's, as the lock opens its sign-in.
class OpensAtTheWindowSystemsClose : public QDialog {
protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (e->spontaneous())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QDialog signIn(this);
                    signIn.exec();
                },
                Qt::QueuedConnection);
    }
};

// The checks of the Alt letters and of the close box: each fault they must find, in a
// window of its own, and windows that have none.
TEST(AltLetters, FindEachKindOfFault) {
    using Build = std::function<void(QDialog&)>;
    const auto label = [](QDialog& d, const char* name, int top, const char* caption) {
        ui::make<QLabel>(&d, QLatin1String(name), 120, top, 1500, 255)->setText(QLatin1String(caption));
    };
    const auto box = [](QDialog& d, const char* name, int top) { ui::make<QLineEdit>(&d, QLatin1String(name), 1700, top, 1500, 285); };
    const auto keepsOpen = []() -> std::unique_ptr<QDialog> { return std::make_unique<KeepsOpen>(); };
    const auto button = [](QWidget* parent, const char* name, int left, const char* caption) {
        ui::make<QPushButton>(parent, QLatin1String(name), left, 2400, 1300, 375)->setText(QLatin1String(caption));
    };
    const struct {
        const char* why;
        Build build;
        const char* fault;   // "" for none
        std::function<std::unique_ptr<QDialog>()> make = [] { return std::make_unique<QDialog>(); };
    } kCases[] = {
        {"a label before its box", [&](QDialog& d) { label(d, "lblName", 120, "&Name :"); box(d, "txtName", 120); }, ""},
        {"two labels, each before its box",
         [&](QDialog& d) {
             label(d, "lblName", 120, "&Name :");
             box(d, "txtName", 120);
             label(d, "lblNumber", 480, "&Number :");
             box(d, "txtNumber", 480);
         },
         ""},
        {"a label before nothing that takes the caret",
         [&](QDialog& d) { label(d, "lblTotal", 120, "&Total :"); label(d, "lblAmount", 480, "1,500.00"); },
         "w: lblTotal \"&Total :\" shows its &"},
        {"a label naming a control that takes no caret",
         [&](QDialog& d) {
             auto* caption = ui::make<QLabel>(&d, QStringLiteral("lblTotal"), 120, 120, 1500, 255);
             caption->setText(QStringLiteral("&Total :"));
             caption->setBuddy(ui::make<QLabel>(&d, QStringLiteral("lblAmount"), 1700, 120, 1500, 255));
         },
         "w: lblTotal \"&Total :\" gives its letter to lblAmount"},
        {"a group with nothing for its letter",
         [&](QDialog& d) {
             auto* group = ui::make<QGroupBox>(&d, QStringLiteral("fraTotals"), 120, 120, 3000, 900);
             group->setTitle(QStringLiteral("&Totals"));
             ui::make<QLabel>(group, QStringLiteral("lblAmount"), 120, 300, 1500, 255)->setText(QStringLiteral("1,500.00"));
         },
         "w: fraTotals \"&Totals\" has no control for its letter"},
        {"a group and a button of one letter: the button runs",
         [&](QDialog& d) {
             auto* group = ui::make<QGroupBox>(&d, QStringLiteral("Frame1"), 120, 120, 3000, 900);
             group->setTitle(QStringLiteral("&Search Patient"));
             ui::make<QLineEdit>(group, QStringLiteral("txtSearch"), 120, 300, 1500, 285);
             button(&d, "cmdPending", 120, "&Save and Print");
         },
         ""},
        {"two buttons side by side of one letter: the first after the caret runs",
         [&](QDialog& d) {
             box(d, "txtName", 120);
             button(&d, "cmdSave", 120, "&Save");
             button(&d, "cmdSearch", 1500, "&Search");
         },
         ""},
        {"a list whose typing search would take a letter no control shows",
         [&](QDialog& d) {
             auto* paper = ui::make<QComboBox>(&d, QStringLiteral("cboPaper"), 120, 120, 2500, 315);
             paper->addItems({QStringLiteral("Letter"), QStringLiteral("Custom (5in x 13in)")});
         },
         ""},
        {"a key of the window's own that no control shows",
         [&](QDialog& d) {
             auto* paper = ui::make<QComboBox>(&d, QStringLiteral("cboPaper"), 120, 120, 2500, 315);
             paper->addItems({QStringLiteral("Letter"), QStringLiteral("Custom (5in x 13in)")});
             auto* hidden = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), &d);
             QObject::connect(hidden, &QShortcut::activated, paper, [paper] { paper->setCurrentIndex(1); });
         },
         "w: Alt+C in cboPaper did what no control shows"},
        {"a close box whose close is ignored", [](QDialog&) {}, "w: its title bar shows a close box, and the close is ignored",
         keepsOpen},
        {"no close box, and every close ignored", [](QDialog& d) { ui::withoutCloseBox(&d); },
         "w: its title bar shows a close box, and the close is ignored", keepsOpen},
        {"no close box, and a window of its own opened after the window system's close",
         [](QDialog& d) { ui::withoutCloseBox(&d); }, "", [] { return std::make_unique<OpensAtTheWindowSystemsClose>(); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        std::unique_ptr<QDialog> d = c.make();
        d->resize(ui::twips(4000), ui::twips(3000));
        c.build(*d);
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        QStringList faults = testsupport::altLetterFaults(d.get(), QStringLiteral("w"));
        faults << testsupport::strayAltLetterFaults(d.get(), QStringLiteral("w"));
        faults << testsupport::closeBoxFaults(d.get(), QStringLiteral("w"));
        if (QLatin1String(c.fault).isEmpty()) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        } else {
            ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
            EXPECT_TRUE(faults.first().startsWith(QLatin1String(c.fault))) << faults.first().toStdString();
        }
    }
}

// Alt with a letter that a group's title and a button share runs the button, from the
// caret anywhere, each press once (the group only moves the caret); a label's letter
// takes the caret to the box after it; Alt with a letter no control shows chooses no
// entry of the list holding the caret.
TEST(AltLetters, TheButtonRunsOnTheLetterItSharesWithAGroup) {
    QDialog d;
    d.resize(ui::twips(4000), ui::twips(3000));
    auto* group = ui::make<QGroupBox>(&d, QStringLiteral("Frame1"), 120, 120, 3600, 900);
    group->setTitle(QStringLiteral("&Search Patient"));
    ui::make<QLabel>(group, QStringLiteral("Label2"), 120, 330, 1200, 255)->setText(QStringLiteral("&Last Name :"));
    auto* search = ui::make<QLineEdit>(group, QStringLiteral("txtSearch"), 1320, 300, 1500, 315);
    auto* paper = ui::make<QComboBox>(&d, QStringLiteral("cboPaper"), 120, 1200, 2500, 315);
    paper->addItems({QStringLiteral("Letter"), QStringLiteral("Custom (5in x 13in)")});
    auto* save = ui::make<QPushButton>(&d, QStringLiteral("cmdPending_0"), 120, 2400, 1400, 375);
    save->setText(QStringLiteral("&Save and Print"));
    int saved = 0;
    QObject::connect(save, &QPushButton::clicked, &d, [&saved] { ++saved; });
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    paper->setFocus();
    QTest::keyClick(paper, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), search) << "the label's letter reaches its box";
    for (int press = 1; press <= 2; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(saved, press);
        EXPECT_EQ(QApplication::focusWidget(), search) << "the caret stays where it was";
    }
    paper->setFocus();
    QTest::keyClick(paper, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(paper->currentText(), QStringLiteral("Letter"));
}

// Every window of the program, each page of its tabs: its Alt letters reach their
// controls, none shows its "&", a letter no control shows does nothing, and a close box
// it shows acts.
TEST(AltLetters, EveryWindowsLettersReachTheirControlsAndItsCloseBoxActs) {
    allwindows::DemoUnit unit;
    QStringList faults;
    QStringList looked, closeLooked;
    for (const allwindows::Window& w : allwindows::windows()) {
        SCOPED_TRACE(w.name);
        const QString name = QLatin1String(w.name);
        w.open(unit, [&](QWidget* window) {
            looked << name;
            const auto check = [&] {
                faults << testsupport::altLetterFaults(window, name);
                faults << testsupport::strayAltLetterFaults(window, name);
            };
            check();
            for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
                if (!tabs->isVisible()) continue;
                const int shown = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    if (i == shown || !tabs->isTabEnabled(i)) continue;
                    tabs->setCurrentIndex(i);
                    check();
                }
                tabs->setCurrentIndex(shown);
            }
            // (Once, as it opens: a later look may show it already closing, as the wait stopped.)
            if (!closeLooked.contains(name)) faults << testsupport::closeBoxFaults(window, name);
            closeLooked << name;
        });
    }
    faults.removeDuplicates();
    EXPECT_GE(looked.size(), int(allwindows::windows().size()));
    setKnownAside(faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join('\n').toStdString();
}

// What the window manager lets the nurse do with a window, as it tells it on the
// window (_NET_WM_ALLOWED_ACTIONS), once it has taken the window in; empty while not.
QString windowProperty(const QWidget* window, const char* property) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), QLatin1String(property)});
    xprop.waitForFinished(5000);
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}
QString allowedActions(const QWidget* window) {
    const QString said = windowProperty(window, "_NET_WM_ALLOWED_ACTIONS");
    return said.contains(QLatin1String("_NET_WM_ACTION_")) ? said : QString();
}

// A window made without a control box asks the window manager for no close box on a
// real display, modal and of a fixed size as the workspace and the lock are (Qt's own
// hints would offer every function, the close among them); one made as usual does not.
TEST(AltLetters, AWindowWithoutACloseBoxAsksForNoneOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display or no xprop";
        GTEST_SKIP() << "a real display and xprop";
    }
    for (const bool without : {true, false}) {
        SCOPED_TRACE(without ? "made without a close box" : "made as usual");
        QDialog d;
        d.setWindowTitle(QStringLiteral("Clinical Procedures"));
        if (without) ui::withoutCloseBox(&d);
        d.setFixedSize(ui::twips(4000), ui::twips(3000));
        d.setModal(true);
        d.show();
        QString actions;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(actions = allowedActions(&d)).isEmpty(); }, 10000))
            << "the window manager never took the window in";
        // Asked of the window manager with move alone (no close); openbox keeps a close box
        // whatever a window asks, other window managers draw none.
        const QString hints = windowProperty(&d, "_MOTIF_WM_HINTS");
        EXPECT_EQ(hints.contains(QLatin1String("= 0x3, 0x4,")), without) << hints.toStdString();
        d.hide();
    }
}

// A window that leaves by its own button runs it at the window system's close, once the
// close has been delivered, unless a window has gone modal over it meanwhile; the
// program's own close runs nothing.
TEST(CloseBox, TheWindowSystemsCloseRunsTheWindowsButtonAfterItIsDelivered) {
    enum class Close { Programs, WindowSystems, WindowSystemsThenAModalOver };
    const struct {
        const char* why;
        Close close;
        int clicks;
    } kCases[] = {
        {"the program's own close", Close::Programs, 0},
        {"the window system's close", Close::WindowSystems, 1},
        {"the window system's close, a window modal over it before the click", Close::WindowSystemsThenAModalOver, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        KeepsOpen d;
        ui::withoutCloseBox(&d);
        auto* exit = new QPushButton(QStringLiteral("&Exit"), &d);
        int clicks = 0;
        QObject::connect(exit, &QPushButton::clicked, &d, [&clicks] { ++clicks; });
        ui::closeBoxClicks(&d, exit);
        d.show();
        QCloseEvent close;
        if (c.close != Close::Programs) QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(&d, &close);   // the window system's close as it comes (spontaneous) or the program's
        EXPECT_EQ(clicks, 0) << "clicked inside the close's delivery";
        QDialog over(&d);
        if (c.close == Close::WindowSystemsThenAModalOver) {
            over.setModal(true);
            over.show();
        }
        QCoreApplication::sendPostedEvents(&d, QEvent::MetaCall);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_TRUE(d.isVisible());
    }
}

// The close box a window manager draws on the workspace all the same runs Exit's road:
// its question, then the workspace goes.
TEST(AltLetters, TheWorkspacesCloseFromTheWindowSystemIsItsExit) {
    allwindows::DemoUnit unit;
    bool looked = false;
    for (const allwindows::Window& w : allwindows::windows()) {
        if (QLatin1String(w.name) != QLatin1String("frmFinal")) continue;
        w.open(unit, [&](QWidget* window) {
            if (looked) return;
            looked = true;
            ui::MsgBoxScript said{ui::AnswerYes};
            window->windowHandle()->close();   // as the window manager's close box asks it
            EXPECT_EQ(testsupport::prompts(said), QStringList{QStringLiteral("Do you want to cancel?")});
            EXPECT_FALSE(window->isVisible());
        });
    }
    EXPECT_TRUE(looked);
}

} // namespace
