// Every window of the program's own list (the one the keyboard and legibility sweeps
// walk) that has a button which saves or posts what was typed: its save is on the one
// save road (session::WindowSave). On a shared server a network away each is then
// driven with its first commit's answer lost, and its button pressed again: the rows
// read back once, and the words are the road's. A window found writing that is not
// on the road, or that has no way to be driven, fails.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <iostream>
#include <optional>
#include <set>

#include "AllWindows.h"
#include "app/Openers.h"
#include "assessment/frmAssessmentEntry.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/frmCharge.h"
#include "charging/frmChargeSlipVerification.h"
#include "charging/frmPostReceivable.h"
#include "dialysis/frmBuildMachine.h"
#include "dialysis/frmTreatmentSheet.h"
#include "discharge/frmClearPatient.h"
#include "discharge/frmDischargeMenu.h"
#include "discharge/frmHBPS.h"
#include "ledger/frmReceivable.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Error.h"
#include "platform/ui/FlexGrid.h"
#include "patients/frmRegistration.h"
#include "patients/frmSearchPatient.h"
#include "platform/ui/MsgBox.h"
#include "requests/frmPendingList.h"
#include "requests/frmRequestEntry.h"
#include "requests/frmReturn.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "session/Tirranel_clshemomain.h"
#include "session/UserRights.h"
#include "session/frmUserSetting.h"
#include "workspace/frmFinal.h"
#include "workspace/frmPostDiet.h"
#include "session/WindowSave.h"
#include "support/ModalAnswers.h"
#include "support/KeySweep.h"
#include "support/SessionOverRelay.h"
#include "support/WidgetDriver.h"

namespace saveroadsweep {

using testsupport::ModalAnswers;

// A button that writes the window's work: its caption (shown, or a picture's) saves,
// posts, sends or updates ("&Save", "Save/&Print", "Post &Diet", "&Send", "&Update"),
// wherever it lies in the window (on a tab not shown too).
bool writes(const QAbstractButton* b) {
    static const QRegularExpression kWrites(QStringLiteral("\\b(save|post|send|update)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString caption = b->text().isEmpty() ? b->accessibleName() : b->text();
    caption.remove(QLatin1Char('&'));
    return !b->isHidden() && !b->isCheckable() && kWrites.match(caption).hasMatch();
}

QStringList writingButtons(const QWidget* window) {
    QStringList names;
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window && writes(b)) names << b->objectName();
    names.sort();
    return names;
}

// Its saves go by the road: it holds a session::WindowSave (found by its C++ type).
bool onTheRoad(const QWidget* window) {
    for (QObject* child : window->findChildren<QObject*>())
        if (dynamic_cast<session::WindowSave*>(child)) return true;
    return false;
}

// Buttons whose caption says post or save and which only open another window of the
// list, whose own save is swept there, or hand a choice to the window that opened
// theirs, which saves it: the window, the button, the window that saves.
struct Opener {
    const char* window;
    const char* button;
    const char* opens;
};
const Opener kOpeners[] = {
    {"frmMain", "cmdPostCharge", "frmCharge"},
    {"frmFinal", "cmdPostDiet", "frmPostDiet"},
    {"frmPharmacyRequest", "cmdRequest(1)", "frmReturn"},
    {"frmUserSearching", "cmdSelect", "frmUserSetting"},
};

bool opens(const QString& window, const QString& button) {
    return std::any_of(std::begin(kOpeners), std::end(kOpeners), [&](const Opener& o) {
        return window == QLatin1String(o.window) && button == QLatin1String(o.button);
    });
}

// The windows of the list that write, each with its writing buttons (those that only
// open another window left out), as the list opens them.
// A window that takes typing and shows no name of its own is listed in `unnamed`.
std::map<QString, QStringList> windowsThatWrite(allwindows::DemoUnit& unit, QStringList& offTheRoad, QStringList& unnamed) {
    std::map<QString, QStringList> found;
    for (const allwindows::Window& w : allwindows::windows()) {
        w.open(unit, [&](QWidget* window) {
            const QString name = QLatin1String(w.name);
            if (ui::windowNamed(window).isEmpty() && !testsupport::boxesTakingTyping(window).isEmpty()) unnamed << name;
            QStringList buttons;
            for (const QString& b : writingButtons(window))
                if (!opens(name, b)) buttons << b;
            if (buttons.isEmpty()) return;
            found[name] << buttons;
            found[name].removeDuplicates();
            if (!onTheRoad(window)) offTheRoad << QStringLiteral("%1 (%2)").arg(name, buttons.join(QLatin1String(", ")));
        });
    }
    return found;
}

// Every window that writes is on the road, on either engine; and every window that
// takes typing has a name a question over its work can name it by.
TEST(SaveRoadSweep, EveryWindowThatWritesTakesTheOneSaveRoad) {
    allwindows::DemoUnit unit;
    QStringList offTheRoad, unnamed;
    const auto found = windowsThatWrite(unit, offTheRoad, unnamed);
    EXPECT_TRUE(unnamed.isEmpty()) << "no name for a question to name it by: " << unnamed.join(", ").toStdString();
    QStringList table;
    for (const auto& [name, buttons] : found) table << name + QStringLiteral(": ") + buttons.join(QLatin1String(", "));
    std::cout << "Windows that write:\n  " << table.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(offTheRoad.isEmpty()) << "not on the save road:\n" << offTheRoad.join('\n').toStdString();
    // The list still has each window an opener's button opens.
    for (const Opener& o : kOpeners)
        EXPECT_TRUE(std::any_of(allwindows::windows().begin(), allwindows::windows().end(),
                                [&o](const allwindows::Window& w) { return QLatin1String(w.name) == QLatin1String(o.opens); }))
            << o.opens;
}

// A window with no title of its own (the patient search, a child of the main window)
// holding typed work is named by what it is in the question that closes it.
TEST(SaveRoadSweep, AWindowWithoutATitleIsNamedByWhatItIs) {
    allwindows::DemoUnit unit;
    app::showSearchPatient(unit.main());
    allwindows::settle();
    frmSearchPatient* search = frmSearchPatient::existing();
    ASSERT_TRUE(search);
    testsupport::typeText(search->txtSearch[0], QStringLiteral("BAUTISTA"));
    const QList<QPointer<QWidget>> open = session::OpenPatientForms();
    EXPECT_TRUE(session::WindowsWithTypedWork(open).contains(QStringLiteral("the patient search")))
        << session::WindowsWithTypedWork(open).join(", ").toStdString();
    EXPECT_TRUE(session::WorkClosedWith(open).contains(
        QStringLiteral("The work typed in the patient search is not saved and will be lost.")))
        << session::WorkClosedWith(open).toStdString();
    ui::dropTypedWork(search);
    app::closeSearchPatient(unit.main());
    allwindows::settle();
}

// ---------------------------------------------------------------------------
// Each window that writes, driven on a shared server a network away: its work typed,
// its button pressed with the first commit's answer lost while the server cannot be
// asked ("may or may not"), then pressed again with the server back: the earlier try
// is found stored, and the rows read back hold it once.

// How a window of the list is driven: its work typed as the nurse types it, the button
// pressed, what it asks before its save (an access validation), what it shows after
// it, and the rows its save writes (with the money they hold).
struct Drive {
    const char* button;
    const char* validation;   // the access validation's window, or none
    std::function<void(QWidget* window)> type;
    std::function<void(ModalAnswers&)> after;
    std::function<std::pair<int, QString>(testsupport::TestDb& db, QWidget* window)> rows;
    // The demo unit made ready before the list opens the window (none: as it is).
    std::function<void(testsupport::TestDb& db)> prepare = {};
    // What it asks before its access validation (none: nothing).
    std::function<void(ModalAnswers&)> before = {};
    // What is typed in the access validation besides the codes (a reason), none: nothing.
    std::function<void(QWidget* validation)> alsoTyped = {};
};

// A stay picked in the picker of the receivable entries, by its number.
void pickStay(QLineEdit* search, QAbstractButton* kind, const QString& idNum) {
    testsupport::RealMessageBoxes real;
    ModalAnswers picked;
    picked.drive(QStringLiteral("frmARPatients"),
                 [](QWidget* picker) { testsupport::click(testsupport::find<QPushButton>(picker, "cmdSelect")); });
    testsupport::click(kind);
    search->setText(idNum);
    testsupport::pressKey(search, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&picked] { return picked.done(); }, 20000));
}

// A request's line typed in its grid, the unit's settings for requests set (the form not printed).
void typeRequestLine(QWidget* window, const QStringList& line) {
    session::State& s = session::state();
    s.UnitStationID = QStringLiteral("HD");
    s.RequestRevenueID = QStringLiteral("HD");
    s.AllowZeroOnHand = QStringLiteral("True");
    s.AllowPrintRequestForm = false;
    ui::FlexGrid* g = static_cast<requests::frmRequestEntry*>(window)->mshflexEntry;
    for (int c = 0; c < line.size(); ++c) g->setTextMatrix(1, c + 1, line[c]);
}

std::pair<int, QString> requestLines(testsupport::TestDb& db, const char* revenue) {
    const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Quantity), 0) as Units from "
                                      "Hemodialysis..tbhemodialysisLogbook where RevenueID = ? and Remarks = 'SWEPT'",
                                      {QLatin1String(revenue)});
    return {int(rs.integer("N")), QString::number(rs.number("Units"))};
}

void requestSaved(ModalAnswers& a) { a.click(QStringLiteral("Successfully Saved..."), QStringLiteral("OK")); }

// The slips of a stay and what its charge lines hold.
std::pair<int, QString> chargesOf(testsupport::TestDb& db, const QString& idNum) {
    const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Amount), 0) as Total from "
                                      "Hemodialysis..tbKidneyCharges where IdNum = ?", {idNum});
    return {int(rs.integer("N")), QString::number(rs.number("Total"), 'f', 2)};
}

void slipViewerClosed(ModalAnswers& a) {
    a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
}

const std::map<QString, Drive>& drives() {
    static const std::map<QString, Drive> kDrives = {
        {QStringLiteral("frmCharge"),
         {"vkCommand1(5)", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmCharge*>(window);
              charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD001", "1", "3500", "3500", "N")});
          },
          slipViewerClosed,
          [](testsupport::TestDb& db, QWidget* window) {
              return chargesOf(db, static_cast<frmCharge*>(window)->txtIDnum->text());
          }}},
        {QStringLiteral("frmPostReceivable"),
         {"vkCommand1(5)", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmPostReceivable*>(window);
              pickStay(w->txtPxName, w->optType[0], QStringLiteral("246004B"));
              w->txtDoctorID->setText(QStringLiteral("D0101"));
              charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD001", "1", "3500", "3500", "N")});
          },
          slipViewerClosed, [](testsupport::TestDb& db, QWidget*) { return chargesOf(db, QStringLiteral("246004B")); }}},
        {QStringLiteral("frmReceivable"),
         {"cmdSave", "frmTransaction_UserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmReceivable*>(window);
              pickStay(w->txtSname, w->optType[1], QStringLiteral("246001"));
              charging::appendLines(*w->grdTable, {chargetest::line("HD", "HD001", "1", "3500", "3500")},
                                    w->entry().columns());
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Record Saved!"), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) { return chargesOf(db, QStringLiteral("246001")); }}},
        // The notice the list opens, open again for its clearing.
        {QStringLiteral("frmClearPatient"),
         {"cmdSave", "frmUserValidation",
          [](QWidget* window) {
              testsupport::typeText(static_cast<frmClearPatient*>(window)->txtClearRemarks, QStringLiteral("NO BALANCE"));
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Patient has been cleared for discharge."), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              const db::Recordset rs = db.query("select count(*) as N, max(ClearRemarks) as Remarks from "
                                                "Hemodialysis..tbKidneyDischargeNotice where IdNum = '240102B' and "
                                                "ClearDate is not null");
              return std::pair{int(rs.integer("N")), rs.text("Remarks")};
          },
          [](testsupport::TestDb& db) {
              db.exec("update Hemodialysis..tbKidneyDischargeNotice set ClearDate = null, UserId = null, "
                      "ClearRemarks = null where IdNum = '240102B'");
          }}},
        // The first request line not charged yet, of any patient.
        {QStringLiteral("frmPendingList"),
         {"cmdPending_0", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<requests::frmPendingList*>(window);
              w->cmdSearch_Click();
              ASSERT_GT(w->grdPendingList->Rows(), 1) << "a request line to charge";
              w->grdPendingList->setRow(1);
          },
          slipViewerClosed,
          [](testsupport::TestDb& db, QWidget*) {
              const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Amount), 0) as Total from "
                                                "Hemodialysis..tbKidneyCharges where RevenueID = 'HD'");
              return std::pair{int(rs.integer("N")), QString::number(rs.number("Total"), 'f', 2)};
          }}},
        // An employee's rights: one box changed.
        {QStringLiteral("frmUserSetting"),
         {"cmdSave", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmUserSetting*>(window);
              testsupport::RealMessageBoxes real;
              ModalAnswers search;
              search.drive(QStringLiteral("frmUserSearching"), [](QWidget* dialog) {
                  testsupport::click(testsupport::find<QPushButton>(dialog, "cmdSelect"));
              });
              testsupport::typeText(w->txtSeach, QStringLiteral("1003"));
              testsupport::pressKey(w->txtSeach, Qt::Key_Return);
              EXPECT_TRUE(QTest::qWaitFor([&search] { return search.done(); }, 10000));
              testsupport::click(w->chkReports);
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("User Settings Successfully Saved! "), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{
                  db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks like 'User Setting : 1003 %'").toInt(),
                  db.scalar("select isReports from Hemodialysis..tbHemoUserSetting where EmpID = '1003'").toString()};
          }}},
        // The workspace: a set of vital signs.
        {QStringLiteral("frmFinal"),
         {"cmdSaveVitalSign", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmFinal*>(window);
              for (const auto& [box, typed] : {std::pair{w->mskBloodP, "130080"}, std::pair{w->mskTemp, "3710"}}) {
                  box->setFocus();
                  QTest::keyClicks(box, QLatin1String(typed));
              }
          },
          [](ModalAnswers&) {},
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = ? and "
                                         "BloodPressure = '130/080'", {session::state().CurrentIdNum}).toInt(),
                               QString()};
          }}},
        // A supply request and a medicine request, one line each.
        {QStringLiteral("frmCSREntry"),
         {"vkCmdSave", "frmUserValidation",
          [](QWidget* window) {
              typeRequestLine(window, {"21003", "AV FISTULA NEEDLE 16G", "", "2", "160", "SWEPT"});
          },
          requestSaved, [](testsupport::TestDb& db, QWidget*) { return requestLines(db, "CS"); },
          [](testsupport::TestDb& db) {
              db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
          }}},
        {QStringLiteral("frmPHEntry"),
         {"vkCommand1", "frmUserValidation",
          [](QWidget* window) {
              typeRequestLine(window, {"20001", "HEPARIN SODIUM", "BID", "2", "700", "SWEPT", "0"});
          },
          requestSaved, [](testsupport::TestDb& db, QWidget*) { return requestLines(db, "PH"); }}},
        // A cash assessment of one laboratory line, its doctor chosen.
        {QStringLiteral("frmAssessmentEntry"),
         {"cmdSave", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmAssessmentEntry*>(window);
              session::state().AllowZeroOnHand = QStringLiteral("False");
              w->Timer1->stop();
              w->txtDoctorID->setText(QStringLiteral("D0101"));
              w->cmdDoctor_Click();
              // A code that names one entry takes it.
              const auto picker = Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return 0; });
              for (const char* typed : {"LB", "LB20", "1"}) {
                  w->txtEntry->setText(QLatin1String(typed));
                  int enter = 13;
                  w->entry().keyDown(enter);
              }
              Brenmark::clsCodeSearch::setPicker(picker);
          },
          [](ModalAnswers& a) { a.drive(QStringLiteral("frmChargeSlipNo"), [](QWidget* slip) { slip->close(); }); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(distinct RefNum) from Billing..tbCashAssessment where IdNum = "
                                         "'240101B'").toInt(),
                               QString()};
          },
          [](testsupport::TestDb& db) {
              db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
          }}},
        // The discharge order of the admission the list opens it on, its remarks typed.
        {QStringLiteral("frmHBPS"),
         {"Command1(0)", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmHBPS*>(window);
              w->txtRemarks->setFocus();
              w->txtRemarks->selectAll();
              QTest::keyClicks(w->txtRemarks, QStringLiteral("FOR HOME CARE"));
          },
          [](ModalAnswers&) {},
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = "
                                         "'Send Discharge Notice / Order to Patient : RAMOS ,PEDRO GARCIA'").toInt(),
                               db.scalar("select Remarks from Hemodialysis..tbKidneyDischargeNotice where IdNum = '245001'")
                                   .toString()};
          }}},
        // A new diet, picked by its code.
        {QStringLiteral("frmPostDiet"),
         {"Command1(0)", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmPostDiet*>(window);
              const auto picker = Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return 0; });
              w->txtNewDiet->setFocus();
              w->txtNewDiet->selectAll();
              QTest::keyClicks(w->txtNewDiet, QStringLiteral("DT02"));
              QTest::keyClick(w->txtNewDiet, Qt::Key_Return);
              Brenmark::clsCodeSearch::setPicker(picker);
          },
          [](ModalAnswers&) {},
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Station..tbNurseDiet where IdNum = ? and DietID = 'DT02'",
                                         {session::state().CurrentIdNum}).toInt(),
                               QString()};
          }}},
        // The discharge of the stay the list opens it on.
        {QStringLiteral("frmDischargeMenu"),
         {"cmdOptions(0)", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmDischargeMenu*>(window);
              w->cmbResult->setCurrentIndex(w->cmbResult->findText(QStringLiteral("Recovered")));
              w->cmbDisposition->setCurrentIndex(w->cmbDisposition->findText(QStringLiteral("Discharged")));
              QTest::keyClicks(w->txtRemarks, QStringLiteral("HOME WITH FAMILY"));
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Patient Successfully Discharged !"), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks like "
                                         "'Discharge Patient : 240103B%'").toInt(),
                               db.scalar("select DcrDate from Patient_Data..tbOutPatient where IdNum = '240103B'").toString()};
          },
          {},
          [](ModalAnswers& a) {
              a.click(QStringLiteral("The Patient is about to be discharged. Do you want to proceed?"), QStringLiteral("Yes"));
          }}},
        // The hemodialysis sheet of a session waiting in the log book, its weights typed.
        {QStringLiteral("frmHemoSheet"),
         {"cmdDialysis(1)", nullptr,
          [](QWidget* window) {
              testsupport::typeInto(testsupport::find<QLineEdit>(window, "txtHemodialysis(3)"), QStringLiteral("57.5"));
              testsupport::typeInto(testsupport::find<QLineEdit>(window, "txtHemodialysis(4)"), QStringLiteral("55.3"));
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Successfully Saved..."), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Hemodialysis..tbHemodialysisResultEntry where RequestNum = "
                                         "'KS1999'").toInt(),
                               QString()};
          },
          [](testsupport::TestDb& db) {
              db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, TransDate, RoomID, "
                      "DoctorID, RecordStatus) values ('00012346', '240102B', 'KS1999', ?, 'OPD', 'D0102', '')",
                      {QDateTime(QDate(2026, 12, 12), QTime(8, 0))});
              // The session the sheet opens on, as the result entry hands it over.
              Tirranel::clshemomain& hemo = session::HemoSessionObject();
              hemo.setDialysis(true);
              hemo.setStrGlobalPatientType(QStringLiteral("O"));
              hemo.setStrGlobalHospnum(QStringLiteral("00012346"));
              hemo.setStrGlobalIdnum(QStringLiteral("240102B"));
              hemo.setStrRequestNumber(QStringLiteral("KS1999"));
          }}},
        // A new machine of the unit.
        {QStringLiteral("frmBuildMachine"),
         {"cmdSave", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmBuildMachine*>(window);
              testsupport::click(w->cmdAdd);
              testsupport::typeInto(w->txtDescription, QStringLiteral("NIPRO SURDIAL X"));
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Data successfully save..."), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{
                  db.scalar("select count(*) from Hemodialysis..tbHemoMachine where Description = 'NIPRO SURDIAL X'").toInt(),
                  QString()};
          }}},
        // The sheet of a session waiting in the log book, its weight before typed.
        {QStringLiteral("frmTreatmentSheet"),
         {"cmdSave", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmTreatmentSheet*>(window);
              session::HemoSessionObject().setStrGlobalPatientType(QStringLiteral("O"));
              w->openNew(session::db().call("Hemodialysis..spGetHemoAdmDetails", {QStringLiteral("240102B")}),
                         QStringLiteral("KS1899"), QStringLiteral("HD001"));
              testsupport::typeInto(w->txtWT_Pre, QStringLiteral("64"));
          },
          [](ModalAnswers&) {},
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{
                  db.scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet where RefNum = 'KS1899'").toInt(),
                  QString()};
          },
          [](testsupport::TestDb& db) {
              db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, ItemID, TransDate, RoomID, "
                      "DoctorID, RecordStatus) values ('00012346', '240102B', 'KS1899', 'HD001', ?, 'OPD', 'D0102', '')",
                      {QDateTime(QDate(2026, 12, 12), QTime(8, 0))});
          }}},
        // The return of one unit of a medicine issued to the admission the list opens it on.
        {QStringLiteral("frmReturn"),
         {"cmdPrintSave", "frmTransaction_UserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmReturn*>(window);
              ui::FlexGrid* g = w->flexMSEntry;
              g->setTextMatrix(1, 0, QStringLiteral("K000201"));
              g->setRow(1);
              g->setCol(1);
              g->editor()->setText(QStringLiteral("20005"));
              w->Pick();
              g->setCol(4);
              g->editor()->setText(QStringLiteral("1"));
              w->Commit();
              ASSERT_TRUE(w->cmdPrintSave->isEnabled()) << "a line to send";
          },
          [](ModalAnswers& a) {
              a.click(QStringLiteral("The returned items were sent under credit memo"), QStringLiteral("OK"));
          },
          [](testsupport::TestDb& db, QWidget*) {
              const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Quantity), 0) as Units from "
                                                "Inventory..tbPharmaCommunication where IdNum = '245001' and "
                                                "Reason = 'SWEPT RETURN'");
              return std::pair{int(rs.integer("N")), QString::number(rs.number("Units"))};
          },
          // The employee who validates the sweep's saves may post returns.
          [](testsupport::TestDb& db) {
              db.exec("update Hemodialysis..tbHemoUserSetting set isAllowReturnPostMedicineSupplies = 1 where EmpID = '1002'");
          },
          {},
          [](QWidget* validation) {
              testsupport::find<QPlainTextEdit>(validation, "txtRemarks")->setPlainText(QStringLiteral("SWEPT RETURN"));
          }}},
        // The registration the list opens for its edit: the address changed, the time given.
        {QStringLiteral("frmRegistration"),
         {"vkCmdSave", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmRegistration*>(window);
              w->txtTimeManual->setText(QStringLiteral("08:00"));
              w->txtHouseStreet->setText(QStringLiteral("7 SWEPT STREET"));
          },
          [](ModalAnswers& a) {
              a.click(QStringLiteral("Successfully registered as Hemodialysis patient."), QStringLiteral("OK"));
          },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{
                  db.scalar("select count(*) from Hemodialysis..tbHemoMaster where HospNum = '00012349'").toInt() +
                      db.scalar("select count(*) from Hemodialysis..tbHemoMasterHistory where HospNum = '00012349'")
                          .toInt(),
                  db.scalar("select HouseStreet from Patient_Data..tbMaster where HospNum = '00012349'").toString()};
          },
          {},
          [](ModalAnswers& a) {
              a.click(QStringLiteral("Verify the Admission Time of the Patient."), QStringLiteral("Yes"));
          }}},
        // A slip number some way past the unit's counter, made the next one.
        {QStringLiteral("frmChargeSlipVerification"),
         {"lblExit(1)", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmChargeSlipVerification*>(window);
              const int next = session::db().scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip "
                                                    "where CounterID = 'UNIT'").toInt();
              w->txtEmployeeID->setText(QStringLiteral("1001"));
              w->txtChargeSlip->setText(QString::number(next + 50));
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Available Charge Slip Number"), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'")
                                   .toInt(),
                               QString()};
          }}},
    };
    return kDrives;
}

// One press of the window's button, its windows answered: the access validation
// (once typed, the save's commit is cut as `arm` says), then `then`. The texts answered.
QStringList press(QWidget* window, const Drive& d, const std::function<void()>& arm,
                  const std::function<void(ModalAnswers&)>& then) {
    testsupport::RealMessageBoxes real;
    ModalAnswers answers(20000);
    if (d.before) d.before(answers);
    if (d.validation)
        answers.drive(QLatin1String(d.validation), [arm, &d](QWidget* dialog) {
            using testsupport::find;
            auto* id = find<QLineEdit>(dialog, "txtUserID");
            testsupport::typeText(id, QStringLiteral("1002"));
            testsupport::pressKey(id, Qt::Key_Return);
            auto* access = find<QLineEdit>(dialog, "txtAccessCode");
            testsupport::typeText(access, QStringLiteral("nurse2"));
            if (d.alsoTyped) d.alsoTyped(dialog);
            arm();
            testsupport::pressKey(access, Qt::Key_Return);
        });
    else
        arm();
    then(answers);
    QTest::mouseClick(window->findChild<QAbstractButton*>(QLatin1String(d.button)), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 30000)) << answers.answered().join(" | ").toStdString();
    return answers.answered();
}

TEST(SaveRoadSweep, EveryWindowThatWritesStoresOnceWhenItsAnswerWasLostAndItsButtonIsPressedAgain) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    allwindows::DemoUnit unit;
    testsupport::SessionOverRelay network(unit.db());
    testsupport::Relay& relay = network.relay();
    QStringList table, notDriven, offTheRoad;
    std::set<QString> done;
    for (const allwindows::Window& w : allwindows::windows()) {
        const QString name = QLatin1String(w.name);
        if (done.count(name)) continue;   // one pass per window
        if (const auto it = drives().find(name); it != drives().end() && it->second.prepare) it->second.prepare(unit.db());
        w.open(unit, [&](QWidget* window) {
            QStringList buttons;
            for (const QString& b : writingButtons(window))
                if (!opens(name, b)) buttons << b;
            if (buttons.isEmpty() || done.count(name)) return;
            done.insert(name);
            SCOPED_TRACE(name.toStdString());
            const auto it = drives().find(name);
            if (it == drives().end()) {
                notDriven << name;
                return;
            }
            const Drive& d = it->second;
            d.type(window);
            if (::testing::Test::HasFatalFailure()) return;
            const auto before = d.rows(unit.db(), window);
            const QStringList first = press(
                window, d,
                [&relay] {
                    relay.cutAtNextCommit(testsupport::Relay::Cut::AfterCommit);
                    relay.holdOff();
                },
                [](ModalAnswers& a) { a.click(db::outcomeUnknownMessage(), QStringLiteral("OK")); });
            relay.letIn();
            const auto between = d.rows(unit.db(), window);
            const QStringList again = press(window, d, [] {}, [&d](ModalAnswers& a) {
                a.click(db::earlierSaveStoredMessage(), QStringLiteral("OK"));
                d.after(a);
            });
            const auto after = d.rows(unit.db(), window);
            EXPECT_EQ(between, after) << "Save again wrote nothing more";
            EXPECT_NE(after, before) << "the lost answer's save is stored";
            table << QStringLiteral("%1 | %2 -> %3 rows (%4 -> %5) | %6 || %7")
                         .arg(name)
                         .arg(before.first)
                         .arg(after.first)
                         .arg(before.second, after.second, first.join(QLatin1String(" / ")),
                              again.join(QLatin1String(" / ")));
        });
    }
    std::cout << "Window | rows before -> after a lost answer and the button again (money) | words\n  "
              << table.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(notDriven.isEmpty()) << "windows that write with no drive: " << notDriven.join(", ").toStdString();
}

} // namespace saveroadsweep
