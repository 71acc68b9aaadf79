// The patient ledger on the demo unit, signed in as the head nurse: which stay
// it opens on, look-ups by number, the certificate notes, and what View hands
// to the report viewer and the range window.
#include "ledger/frmLedger.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ReportOutput.h"
#include "dialysis/frmHemoSheet.h"
#include "dialysis/frmTreatmentSheet.h"
#include "ledger/StatementOfAccount.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "reports/ReportHelpers.h"
#include "reports/frmReportRange.h"
#include "reports/frmReportviewer.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"
#include "support/ModalAnswers.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

using namespace testsupport;

namespace {

// The senior's billed admission and an outpatient visit of the demo unit.
constexpr auto kAdmission = "238801";
// Names the patient, where kAdmission names one stay. The certificate's row and the range window
// go by this number, so a test that gets the admission number there has found the wrong key.
constexpr auto kAdmissionHospNum = "00018801";
constexpr auto kVisit = "240101B";

// Signs a nurse in on a seeded database and gives the tests helpers that drive the window as a
// user would. The members are made in the order written: db comes first because component is built
// on it, and it is destroyed after component for the same reason.
struct LedgerTest : ::testing::Test {
    SessionDb db;
    ComponentOnTestDb component{db};
    // Receives the PDFs the tests print and is removed with the fixture, so no test reads a page
    // left by another.
    QTemporaryDir dir;

    // The order matters: the demo rows must exist before the sign-in, the sign-in's answers are
    // set before ShowMain, and the employee code and connection are read from the user after it.
    LedgerTest() {
        db.seedDemo();
        SetProgramFolder(QStringLiteral(HEMO_REPORTS_DIR "/.."));
        session::State& s = session::state();
        // The session state outlives a single test, so each one starts with a user object of its
        // own instead of the last test's.
        s.CurrentUser = std::make_unique<LUMORA_User::clsCurrentUser>();
        s.CurrentUser->setPasswordDeptCode(QStringLiteral("9"));
        whenSignIn(QStringLiteral("1001"), QStringLiteral("nurse1"));
        s.CurrentUser->ShowMain();
        s.SignedInEmployeeCode = s.CurrentUser->EmployeeCode();
        s.HemoConnection = s.CurrentUser->SQLConnection();
        // Holds the day at 10 May 2024, 09:00. The certificate test types that date into a sheet,
        // takes it as the other sheet's day and asks the range window for it, so moving the clock
        // means changing those dates too.
        s.HemoConnection->pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        s.HospitalName = QStringLiteral("MERIDIAN GENERAL HOSPITAL");
        s.HospitalAddress = QStringLiteral("1200 Acacia Avenue, Riverside City");
    }

    // Opens on the given stay as the main window's panel would leave it: no
    // main window here, so every opening looks a visit up; an admission is set
    // in the number box and looked up as a user does.
    std::unique_ptr<frmLedger> openOn(const QString& idNum) {
        // The window takes no stay as an argument; it finds the number in the session, which is
        // why this is set before the window is made.
        session::state().CurrentIdNum = idNum;
        auto w = std::make_unique<frmLedger>();
        w->show();
        return w;
    }

    // Index 0 of the list looks the number up as an admission, 1 as an outpatient visit. The kind
    // is set before Enter because the same number is found under one kind and missed under the
    // other.
    static void lookUp(frmLedger& w, int kind, const QString& number) {
        w.cmbPatientCode->setCurrentIndex(kind);
        typeInto(w.txtIDnum, number);
        pressKey(w.txtIDnum, Qt::Key_Return);
    }

    // Leaves the admission shown in a window that opened on a visit, so the session's
    // LedgerIsOutpatient is still true here.
    std::unique_ptr<frmLedger> openOnAdmission() {
        auto w = openOn(QString::fromLatin1(kVisit));
        lookUp(*w, 0, QString::fromLatin1(kAdmission));
        return w;
    }

    // Reads the stored row and not the window, so a test can tell notes that were saved from notes
    // that are merely displayed.
    QString notesOf(const QString& hospNum) {
        return db.scalar("select Remarks from HemoDialysis..tbHemoCertificate where Hospnum = ?", {hospNum}).toString();
    }

    // What the viewer held, copied out before it closes. The values keep the order of the report's
    // parameter fields, and the tests compare them by position.
    struct Viewed {
        QString file, caption;
        QVariantList values;
        QString pdf;   // the text of its pages
    };

    // Presses View and reads the report viewer it brings up, written to PDF.
    Viewed view(frmLedger& w) {
        Viewed seen;
        // The handler has to be in place before View is clicked, since the viewer is modal and is
        // dealt with while that click is still running. That is also why it may hold references to
        // this function's locals. A failed ASSERT leaves just the handler, so the caller then gets
        // an empty Viewed.
        whenModal([&](QWidget* modal) {
            auto* viewer = qobject_cast<frmReportviewer*>(modal);
            ASSERT_TRUE(viewer) << modal->objectName().toStdString();
            const auto report = viewer->CRViewer1->ReportSource();
            seen.file = QFileInfo(report->fileName()).fileName();
            seen.caption = viewer->windowTitle();
            for (auto* field : report->ParameterFields())
                seen.values << field->CurrentValue();
            // Each call writes the same file name again, which is fine because the text is read
            // into the result straight away.
            const QString file = dir.filePath(QStringLiteral("statement.pdf"));
            report->render()->writePdf(file);
            seen.pdf = reporttest::pdfPages(file).join(QLatin1Char('\n'));
            viewer->close();
        });
        click(w.cmdView);
        return seen;
    }

    // Copies of the range window's settings, which stay readable after the window has closed.
    struct Range {
        QString caption, what, idNum;
        int type = 0;
    };

    // Presses View and reads the range window it brings up, closed without printing.
    Range viewRange(frmLedger& w) {
        Range seen;
        whenModal([&seen](QWidget* modal) {
            auto* range = qobject_cast<frmReportRange*>(modal);
            ASSERT_TRUE(range) << modal->objectName().toStdString();
            // Filled by position: three of the four fields are QStrings, so a swap here or in
            // Range would still compile and put the wrong text under each name.
            seen = {range->windowTitle(), range->WhatReport, range->WhatIDnum, range->reportType()};
            range->close();
        });
        click(w.cmdView);
        return seen;
    }
};

} // namespace

// Gives the visit an account of its own before the window opens, so the HMO-001 expected below is
// known to come from that row. The captions are compared with their odd spacing, such as the blank
// at the end of the title and the two blanks after "Complete".
TEST_F(LedgerTest, OpensOnTheCurrentVisitWithItsCaptionsLetterForLetter) {
    db.exec("update Patient_Data..tbOutPatient set AccountNum = 'HMO-001' where IdNum = ?", {kVisit});
    auto w = openOn(QString::fromLatin1(kVisit));
    EXPECT_EQ(w->windowTitle(), "Patient's Ledger");
    EXPECT_EQ(find<QWidget>(w.get(), "lblTitle")->property("text").toString(), "PATIENTS LEDGER ");
    const char* const captions[] = {"Confinement/ Consultation Period Only", "Complete Confinement/Consultation to AR",
                                    "Complete  Patient Hemo Ledger", "Patient Hemo Certificate"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(find<QRadioButton>(w.get(), QStringLiteral("optMode(%1)").arg(i))->text(), captions[i]);
    EXPECT_TRUE(w->optMode[0]->isChecked());
    EXPECT_EQ(w->cmbPatientCode->currentText(), "Outpatient") << "the kind of stay it opens on";

    EXPECT_EQ(w->txtIDnum->text(), kVisit);
    EXPECT_EQ(w->txtHospNum->text(), "00012345");
    EXPECT_EQ(w->txtLastName->text(), "DELOS REYES");
    EXPECT_EQ(w->LedgerIdNum(), kVisit);
    EXPECT_EQ(w->LedgerAccount(), "HMO-001");
    EXPECT_TRUE(w->cmdView->isEnabled());
    const session::State& s = session::state();
    EXPECT_TRUE(s.LedgerIsOutpatient);
    EXPECT_EQ(s.LedgerValue2, "07:30AM");
    EXPECT_EQ(s.LedgerValue1, "") << "the visit has not ended";
    // The notes frame is put out of sight by its position and not by hiding it, so its top edge
    // against the window's height is what tells whether it can be seen.
    EXPECT_GE(w->frmNotes->y(), w->height()) << "below the window's height";
}

// The patient-code list names the kind of stay the ledger opens on, as the main
// window's panel gives it, so Enter in the number box finds the same stay again.
TEST_F(LedgerTest, ThePatientCodeListNamesTheStayItOpensOnAndEnterFindsItAgain) {
    // A bare widget carrying the main window's object name, with the type box inside it. Nothing
    // passes it to the ledger, which has to find both by name.
    QWidget main;
    main.setObjectName(QStringLiteral("frmMain"));
    auto* patInOut = new QLineEdit(&main);
    patInOut->setObjectName(QStringLiteral("txtPatInOut"));
    // The last row leaves the type blank, which must count as an outpatient.
    const struct { const char* type; const char* idNum; const char* hospNum; const char* listed; } kStays[] = {
        {"I", kAdmission, kAdmissionHospNum, "Inpatient"},
        {"O", kVisit, "00012345", "Outpatient"},
        {"", kVisit, "00012345", "Outpatient"},
    };
    for (const auto& stay : kStays) {
        SCOPED_TRACE(stay.type);
        patInOut->setText(QLatin1String(stay.type));
        auto w = openOn(QLatin1String(stay.idNum));
        EXPECT_EQ(w->cmbPatientCode->currentText(), stay.listed);
        EXPECT_EQ(w->txtHospNum->text(), stay.hospNum);
        // Enter is pressed with nothing retyped, so the look-up runs on the kind the list was
        // given at opening. Were 238801 listed as Outpatient, this Enter would lose the stay.
        w->txtIDnum->setFocus();
        pressKey(w->txtIDnum, Qt::Key_Return);
        EXPECT_EQ(w->txtHospNum->text(), stay.hospNum) << "Enter looked the number up as another kind of stay";
        EXPECT_EQ(w->LedgerIdNum(), stay.idNum);
        EXPECT_TRUE(w->cmdView->isEnabled());
    }
}

// Follows one window through a look-up that succeeds, a number edited afterwards, look-ups that
// fail and a return to the outpatient visit; each part starts from the state the one before it
// left.
TEST_F(LedgerTest, LookUpByNumberShowsOnlyAStayItFound) {
    auto w = openOn(QString::fromLatin1(kVisit));
    // Typed in capitals; Enter looks the number up as an admission.
    w->cmbPatientCode->setCurrentIndex(0);
    // Emptied first because typeText adds to what the box holds, as the "x" typed further down
    // shows.
    w->txtIDnum->clear();
    typeText(w->txtIDnum, QStringLiteral("238801"));
    pressKey(w->txtIDnum, Qt::Key_Return);
    EXPECT_EQ(w->txtHospNum->text(), kAdmissionHospNum);
    EXPECT_EQ(w->txtLastName->text(), "BUENAVENTURA");
    EXPECT_EQ(w->txtFirstName->text(), "LEONORA");
    EXPECT_EQ(w->LedgerIdNum(), kAdmission);
    EXPECT_EQ(w->LedgerAccount(), "HMO-001");
    EXPECT_EQ(session::state().LedgerValue2, "08:00AM");
    EXPECT_EQ(session::state().LedgerValue1, "10:00AM");
    EXPECT_TRUE(session::state().LedgerIsOutpatient) << "a look-up does not change it";
    EXPECT_TRUE(w->cmdView->isEnabled());

    // A number typed over the stay shown is not that stay until Enter.
    typeText(w->txtIDnum, QStringLiteral("x"));
    // The box turns the letter into a capital. The stay's number no longer matches the box, so
    // View stays off until Enter settles what is shown.
    EXPECT_EQ(w->txtIDnum->text(), "238801X");
    EXPECT_FALSE(w->cmdView->isEnabled());

    // Numbers that find nothing, hostile ones among them, leave no stay shown.
    const char* const kMissing[] = {"999999", "238801' OR '1'='1", "%", "_38801", "PEÑA"};
    // The second number would match a row if it were pasted into the SQL text. "%" and "_38801"
    // would match 238801 if the look-up used LIKE, the underscore taking the place of the 2.
    // Compared as plain values, none of them finds a stay.
    for (const char* number : kMissing) {
        SCOPED_TRACE(number);
        lookUp(*w, 0, QString::fromUtf8(number));
        EXPECT_EQ(w->txtIDnum->text(), QString::fromUtf8(number)) << "kept as typed";
        EXPECT_EQ(w->txtHospNum->text(), "");
        EXPECT_EQ(w->txtLastName->text(), "");
        EXPECT_FALSE(w->cmdView->isEnabled());
        click(w->optMode[3]);
        EXPECT_FALSE(w->cmdView->isEnabled()) << "the certificate needs a stay too";
        // Back to the first mode, so that the next number starts with the certificate not chosen.
        click(w->optMode[0]);
    }

    // "o" chooses outpatients and goes on to the number.
    w->cmbPatientCode->setFocus();
    // A single key in the list selects the entry; the list's index then decides how the number
    // below is looked up.
    typeText(w->cmbPatientCode, QStringLiteral("o"));
    EXPECT_EQ(w->cmbPatientCode->currentIndex(), 1);
    typeInto(w->txtIDnum, QString::fromLatin1(kVisit));
    pressKey(w->txtIDnum, Qt::Key_Return);
    EXPECT_EQ(w->txtHospNum->text(), "00012345");
    EXPECT_TRUE(w->cmdView->isEnabled());
}

// The inner block destroys the first window, but the session it wrote to lives on. The second
// opening finds no stay and must not show the admission from before.
TEST_F(LedgerTest, AnOpeningThatFindsNothingCarriesNoEarlierStay) {
    {
        auto first = openOnAdmission();
        ASSERT_EQ(first->LedgerIdNum(), kAdmission);
    }
    // Set before the window is made, because the pick list comes up while the ledger is opening
    // and would otherwise wait for an answer.
    whenModal([](QWidget* pickList) { pickList->close(); });   // the visit pick list, left without a pick
    auto w = openOn(QStringLiteral("NOSUCH"));
    EXPECT_EQ(w->LedgerIdNum(), "");
    EXPECT_EQ(w->LedgerAccount(), "");
    EXPECT_FALSE(w->cmdView->isEnabled());
    click(w->optMode[3]);
    EXPECT_FALSE(w->cmdView->isEnabled());
}

// The notes belong to the patient and not to the stay, so each look-up made in certificate mode
// has to replace the box's text, even when the new patient has no row.
TEST_F(LedgerTest, CertificateNotesAreThePatientsOwnAndKeptAsTyped) {
    auto w = openOnAdmission();
    click(w->optMode[3]);
    EXPECT_LE(w->frmNotes->geometry().bottom(), w->height()) << "the notes come into view";
    EXPECT_EQ(w->txtNotes->toPlainText(), "Senior citizen on maintenance hemodialysis three times a week.");

    // Another patient looked up in this mode: his notes, never the last one's.
    lookUp(*w, 1, QString::fromLatin1(kVisit));
    EXPECT_EQ(w->txtNotes->toPlainText(),
              "Patient is on maintenance hemodialysis three times a week and is fit to travel between sessions.");
    db.exec("delete from HemoDialysis..tbHemoCertificate where Hospnum = '00012345'");
    // Goes by way of the admission so that the box holds another patient's notes first. The empty
    // box afterwards then proves it was cleared, and not just that nothing was loaded.
    lookUp(*w, 0, QString::fromLatin1(kAdmission));
    lookUp(*w, 1, QString::fromLatin1(kVisit));
    EXPECT_EQ(w->txtNotes->toPlainText(), "") << "a patient without notes starts empty";

    // Choosing another mode empties the box; choosing the certificate again with no row keeps what is typed.
    w->txtNotes->setPlainText(QStringLiteral("draft"));
    // The certificate is already the chosen mode here and the patient's row was deleted above, so
    // there is nothing stored to put over the draft.
    click(w->optMode[3]);
    EXPECT_EQ(w->txtNotes->toPlainText(), "draft");
    click(w->optMode[1]);
    EXPECT_EQ(w->txtNotes->toPlainText(), "");
    EXPECT_GE(w->frmNotes->y(), w->height());
}

// Notes typed and not saved are named before the window closes, by Close, the title
// bar or Escape; No keeps them. The stored notes the window shows are no typing.
TEST_F(LedgerTest, ClosingOverCertificateNotesTypedAsksFirst) {
    auto w = openOnAdmission();
    w->show();
    click(w->optMode[3]);
    // From here the question comes up as a real window, whose text and No button the answers below
    // can find.
    testsupport::RealMessageBoxes real;
    {
        testsupport::ModalAnswers none;   // the stored notes alone: closes at once
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
    }
    // Closing did not destroy the window, which the test still owns, so the same one can be shown
    // again and its notes brought back.
    w->show();
    click(w->optMode[3]);
    QTest::mouseClick(w->txtNotes, Qt::LeftButton);
    QTest::keyClicks(w->txtNotes, " Fit to travel.");
    // Taken from the box and not written out, because where the click put the cursor decides where
    // the new words land among the stored ones.
    const QString typed = w->txtNotes->toPlainText();
    // The second way goes through a timer, so close() runs from the event loop, as a title bar's
    // close does, and not inside this call. The question then appears only once the wait below
    // lets events run.
    const std::function<void()> kWays[] = {
        [&] { QTest::mouseClick(w->cmdClose, Qt::LeftButton); },
        [&] { QTimer::singleShot(0, w.get(), [&] { w->close(); }); },
        [&] { QTest::keyClick(w->txtNotes, Qt::Key_Escape); },
    };
    for (const auto& way : kWays) {
        // A fresh set of answers for each way, so every one of the three has to ask for itself;
        // one question cannot serve them all.
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("The certificate notes typed are not saved and will be lost."), QStringLiteral("No"));
        way();
        // Needed for the close sent through the timer, which has not started when way() returns.
        // The wait gives up after ten seconds and the failure lists what was answered.
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->txtNotes->toPlainText(), typed);
    }
}

// View in certificate mode does two things, storing the notes and then opening the range window.
// Each round checks both, then reads the notes again through a new window.
TEST_F(LedgerTest, CertificateSavesTheNotesThenOpensTheRangeOnTheHospitalNumber) {
    // Texts that a save could damage: quotes that end an SQL string, LIKE wildcards, letters
    // outside ASCII and length. The last is 32 characters repeated 320 times, 10,240 in all, and
    // ends in a blank, which is why the checks below compare with the trimmed text.
    const struct { const char* why; QString notes; } kNotes[] = {
        {"quotes", QStringLiteral("Patient's \"dry weight\" is 52 kg; O'BRIEN's cousin.")},
        {"wildcards", QStringLiteral("100% compliant; use_the_left_arm")},
        {"Ñ", QString::fromUtf8("Referred by DR. PEÑA, Niño Jesus clinic.")},
        {"10 kB", QStringLiteral("Fit to travel between sessions. ").repeated(320)},
    };
    for (const auto& c : kNotes) {
        SCOPED_TRACE(c.why);
        auto w = openOnAdmission();
        click(w->optMode[3]);
        w->txtNotes->setPlainText(c.notes);
        const Range range = viewRange(*w);
        EXPECT_EQ(range.caption, "Hemo Patient Certificate");
        EXPECT_EQ(range.what, "E");
        EXPECT_EQ(range.idNum, kAdmissionHospNum) << "the hospital number, not the admission";
        EXPECT_EQ(range.type, 7);
        EXPECT_FALSE(w->isVisible()) << "View closes the ledger";
        EXPECT_EQ(notesOf(kAdmissionHospNum), c.notes.trimmed());
        // The demo data already holds notes for this patient and each round saves again, so a
        // count of 1 shows that a save replaces the row and does not add one.
        EXPECT_EQ(db.scalar("select count(*) from HemoDialysis..tbHemoCertificate where Hospnum = ?",
                            {kAdmissionHospNum}).toInt(), 1);

        // A second window has none of the typed text in it, so what it shows must have come from
        // the database.
        auto again = openOnAdmission();
        click(again->optMode[3]);
        EXPECT_EQ(again->txtNotes->toPlainText(), c.notes.trimmed()) << "read back as typed";
    }
}

// The range window is shared with the certificate and gets the same patient and type. The caption
// and the letter, D here and E there, are what set the two apart.
TEST_F(LedgerTest, HemoLedgerOpensTheRangeOnTheHospitalNumber) {
    auto w = openOnAdmission();
    click(w->optMode[2]);
    const Range range = viewRange(*w);
    EXPECT_EQ(range.caption, "Hemo Patient Ledger");
    EXPECT_EQ(range.what, "D");
    EXPECT_EQ(range.idNum, kAdmissionHospNum);
    EXPECT_EQ(range.type, 7);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(LedgerTest, BothStatementsPrintTheStayShownWithItsSixteenValues) {
    // The values in the order the reports take them. The first two, the stay and the account, are
    // filled in for each case below. The times carry a blank before AM, unlike the session's
    // "08:00AM" that the look-up leaves.
    const QVariantList heading{"", "", "1200 Acacia Avenue, Riverside City", "BUENAVENTURA, LEONORA QUIAMBAO",
                               "41 Kamagong Street, San Roque Riverside City, Riverside",
                               "PACIFIC CROSS HEALTH CARE", kAdmissionHospNum, "04/20/2024", "04/26/2024", "202-S",
                               "1,500.00", "08:00 AM", "10:00 AM", session::state().CurrentUser->EmployeeName(),
                               "04/26/2024", "09:30 AM"};
    // The complete statement prints the account of the statement information, the other the look-up's.
    db.exec("update Hemodialysis..tbHemoMaster set AccountNum = 'HMO-002' where IdNum = ?", {kAdmission});
    // The two reports must agree on the balance though they group the charges differently:
    // 14,325.00 of hospital charges and 8,000.00 of fees in the second make the 22,325.00 of the
    // first. The differing account numbers show which source each one used.
    const struct { int mode; const char* file; const char* account; const char* lines[6]; } kCases[] = {
        {0, "StatementOfAccountPatientsLedgerByDepartment.rpt", "HMO-001",
         {"MERIDIAN GENERAL HOSPITAL", "STATEMENT OF ACCOUNT", "HD - HEMODIALYSIS", "TOTAL CHARGES 22,325.00",
          "BALANCE DUE 10,825.00", "Total HEMODIALYSIS 10,950.00"}},
        {1, "SOACompleteDetailed.rpt", "HMO-002",
         {"MERIDIAN GENERAL HOSPITAL", "STATEMENT OF ACCOUNT (COMPLETE)", "CS - CENTRAL SUPPLY",
          "TOTAL HOSPITAL CHARGES 14,325.00", "BALANCE DUE 10,825.00", "TOTAL PROFESSIONAL FEES 8,000.00"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        auto w = openOnAdmission();
        click(w->optMode[size_t(c.mode)]);
        const Viewed seen = view(*w);
        EXPECT_EQ(seen.file, c.file);
        EXPECT_EQ(seen.caption, "Patient Ledger");
        QVariantList expected = heading;
        expected[0] = kAdmission;
        expected[1] = c.account;
        // Stops the test here if the count is off, because the loop below would otherwise index
        // past the end of the list.
        ASSERT_EQ(seen.values.size(), 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(seen.values[i].toString(), expected[i].toString()) << "value " << i + 1;
        for (const char* line : c.lines)
            EXPECT_TRUE(reporttest::hasLine(seen.pdf, QLatin1String(line))) << line << "\n" << seen.pdf.toStdString();
        EXPECT_FALSE(w->isVisible());
    }
}

// Checks the printed page itself, where the netting shows: a line carries what is left of an item,
// such as 3.00 needles for 255.00, or 85.00 each. The two doctors' 5,000.00 and 3,000.00 add up to
// the 8,000.00 of fees.
TEST_F(LedgerTest, CompleteStatementNetsCancellationsAndReturnsAndListsFeesByDoctor) {
    auto w = openOnAdmission();
    click(w->optMode[1]);
    const QString pdf = view(*w).pdf;
    for (const char* line : {"04/20/2024 C0088001 AV FISTULA NEEDLE 16G 3.00 255.00",
                             "04/21/2024 C0088004 COMPLETE BLOOD COUNT 1.00 350.00",
                             "Total PHARMACY 760.00", "HMO-001 DR. MIGUEL SANTOS 5,000.00",
                             "HMO-001 DR. ROBERTO TAN 3,000.00", "Less: payments 10,000.00"})
        EXPECT_TRUE(reporttest::hasLine(pdf, QLatin1String(line))) << line << "\n" << pdf.toStdString();
    // An item whose charges and cancellations come to nothing must have no line at all, not one
    // reading 0.00.
    EXPECT_FALSE(pdf.contains("CREATININE")) << "cancelled in full";
    EXPECT_FALSE(pdf.contains("EPOETIN")) << "cancelled in full";
}

TEST_F(LedgerTest, TheLedgerOpenedWithoutWaitingIsOneWindowGoneWhenClosed) {
    session::state().CurrentIdNum = QString::fromLatin1(kVisit);
    // Counts hidden windows as well, so a ledger that was closed but not yet destroyed would still
    // show up.
    const auto openLedgers = [] {
        int n = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            n += qobject_cast<frmLedger*>(top) != nullptr;
        return n;
    };
    ledger::showLedger(nullptr, false);
    // The second call must come back to the window already open; two ledgers would make the count
    // below 2.
    ledger::showLedger(nullptr, false);
    ASSERT_EQ(openLedgers(), 1);
    findWindow<frmLedger>(QStringLiteral("frmLedger"))->close();
    // A window that deletes itself on closing is destroyed by a posted event, and no event loop
    // runs here to deliver it. Without this line the closed ledger would still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openLedgers(), 0);
}

// The sixteen values from the statement information: the address joins its
// second line only when it is not Null; no row leaves every value empty.
TEST(StatementValues, AddressAndMissingRow) {
    // Uses the database without LedgerTest's sign-in, which is why the employee's name, v[13], is
    // expected to be empty.
    testsupport::SessionDb db;
    session::state().HospitalAddress = QStringLiteral("1200 Acacia Avenue");
    // The row below gives its fourteen values in this order, so a column added or moved here needs
    // the same change there.
    const QStringList columns{"AccountNum", "PatientName", "Address1", "Address2", "Company", "HospNum", "AdmDate",
                              "DcrDate", "RoomID", "RoomRate", "AdmTime", "DcrTime", "BillDate", "billTime"};
    const auto row = [&columns](const QVariant& address2) {
        return db::Recordset(columns, {"HMO-001", "CRUZ, ANA", "5 Molave St", address2, "MEDICARD", "00000001",
                                       "01/02/2024", "", "202-S", "1,500.00", "08:00 AM", "", "01/03/2024", "09:00 AM"});
    };
    // Null and empty differ on purpose: Null leaves "5 Molave St", while an empty text is still
    // joined and leaves the blank after it. With no row the list keeps its sixteen places, and the
    // first three are still filled from the arguments and the session.
    const struct { const char* why; db::Recordset rs; const char* address; const char* patient; } kCases[] = {
        {"second line", row("Riverside City"), "5 Molave St Riverside City", "CRUZ, ANA"},
        {"Null second line", row(QVariant()), "5 Molave St", "CRUZ, ANA"},
        {"empty second line", row(QString("")), "5 Molave St ", "CRUZ, ANA"},
        {"no row", db::Recordset(columns, {}), "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const QVariantList v = ledger::StatementValues("238801", "HMO-001", ledger::StatementInfoFrom(c.rs));
        ASSERT_EQ(v.size(), 16);
        EXPECT_EQ(v[0].toString(), "238801");
        EXPECT_EQ(v[1].toString(), "HMO-001");
        EXPECT_EQ(v[2].toString(), "1200 Acacia Avenue");
        EXPECT_EQ(v[3].toString(), c.patient);
        EXPECT_EQ(v[4].toString(), c.address);
        EXPECT_EQ(v[13].toString(), "") << "nobody signed in";
    }
}

// Three saves must leave two rows: " 00018801 " and "00018801" are the same patient once the
// blanks are dropped, and the second text replaces the first. Empty notes still make a row, but a
// blank hospital number is refused.
TEST(PatientCertificate, OneRowPerPatientReplacedBySave) {
    testsupport::SessionDb db;
    db->call("HemoDialysis..sp_Hemo_PatientCertificate", {" 00018801 ", "first"});
    db->call("HemoDialysis..sp_Hemo_PatientCertificate", {"00018801", "it's 100%_done"});
    db->call("HemoDialysis..sp_Hemo_PatientCertificate", {"00018802", ""});
    const auto rs = db->query("select Hospnum, Remarks from HemoDialysis..tbHemoCertificate order by Hospnum");
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.value(0, "Remarks").toString(), "it's 100%_done");
    EXPECT_EQ(rs.value(1, "Remarks").toString(), "");
    EXPECT_THROW(db->call("HemoDialysis..sp_Hemo_PatientCertificate", {" ", "notes"}), db::Error);
}

// The certificate prints the sessions the unit's sheets saved, whichever sheet
// saved them: the hemodialysis sheet's dialyzer and weights and the treatment
// sheet's, each typed into its window, read back from the printed page.
TEST_F(LedgerTest, TheCertificatePrintsTheSessionsOfEitherSheet) {
    ui::MsgBoxScript answers;
    // The hemodialysis sheet is given no patient when it is made; it works from this shared
    // object, so these values have to be set before it is constructed.
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    hemo.setDialysis(true);
    hemo.setStrGlobalPatientType("O");
    hemo.setStrGlobalHospnum("00012345");
    hemo.setStrGlobalIdnum(kVisit);
    hemo.setStrRequestNumber("KS9101");
    {
        frmHemoSheet sheet;
        // The session is today's, the visit's day the date box's first value.
        sheet.show();
        sheet.activateWindow();
        // Typed keys reach a date box only in an active window, so the test waits for that before
        // it clicks and types.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QWidget* date = find<QWidget>(&sheet, "dtpDate(0)");
        testsupport::clickInPart(date, 1);
        // The digits are month, day and year, 05 10 2024, so the click above has to leave the
        // cursor in the month for them to fall into place.
        QTest::keyClicks(date, QStringLiteral("05102024"));
        // These four values differ from the ones given to the treatment sheet, so a printed line
        // that mixed the two sessions would not match either expected text.
        typeInto(find<QLineEdit>(&sheet, "txtPreDialysis(39)"), "1101");
        typeInto(find<QLineEdit>(&sheet, "txtHemodialysis(17)"), "F8 HPS");
        typeInto(find<QLineEdit>(&sheet, "txtHemodialysis(3)"), "57.5");
        typeInto(find<QLineEdit>(&sheet, "txtHemodialysis(4)"), "55.3");
        click(find<QPushButton>(&sheet, "cmdDialysis(1)"));
    }
    {
        frmTreatmentSheet sheet;
        // This sheet is handed its visit and a request number of its own, KS9102 against KS9101,
        // so its save stands as a second session beside the first.
        sheet.openNew(db->call("Hemodialysis..spGetHemoAdmDetails", {kVisit}), "KS9102", "HD001");
        typeInto(sheet.txtDialysisNo, "1102");
        typeInto(sheet.txtMachineNo, "HD-2");
        typeInto(sheet.txtDialyzer, "FX60");
        typeInto(sheet.txtWT_Pre, "58.1");
        typeInto(sheet.txtWT_Post, "56.0");
        click(sheet.cmdSave);
    }
    EXPECT_EQ(prompts(answers), QStringList{"Successfully Saved..."});   // the treatment sheet closes without one

    auto w = openOn(QString::fromLatin1(kVisit));
    click(w->optMode[3]);
    QString printed;
    // Two modal windows are nested here. The outer handler deals with the range window, and sets
    // the inner one for the report viewer just before clicking the button that brings the viewer
    // up.
    whenModal([&](QWidget* modal) {
        auto* range = qobject_cast<frmReportRange*>(modal);
        ASSERT_TRUE(range) << modal->objectName().toStdString();
        // Both ends are the day of the two sessions, so the period is a single day and still has
        // to include them.
        range->dtpStartDate->setDate(QDate(2024, 5, 10));
        range->dtpEndDate->setDate(QDate(2024, 5, 10));
        whenModal([&](QWidget* shown) {
            auto* viewer = qobject_cast<frmReportviewer*>(shown);
            ASSERT_TRUE(viewer) << shown->objectName().toStdString();
            const QString file = dir.filePath(QStringLiteral("certificate.pdf"));
            viewer->CRViewer1->ReportSource()->render()->writePdf(file);
            printed = reporttest::lines(reporttest::pdfPages(file).join(QLatin1Char('\n'))).join(QLatin1Char('\n'));
            viewer->close();
        });
        click(range->cmdView);
        // Closing the viewer returns to the range window, which is still open; the click on the
        // ledger's View does not end until this one closes too.
        range->close();
    });
    click(w->cmdView);
    // The count proves that the certificate gathers the sessions from both sheets; the two lines
    // after it prove that each kept its own figures.
    EXPECT_TRUE(printed.contains("underwent 2 hemodialysis")) << printed.toStdString();
    // Each dated by its session: the sheet's date, the treatment sheet's day.
    EXPECT_TRUE(printed.contains("05/10/2024 240101B 1101 F8 HPS 57.5 55.3")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("05/10/2024 240101B 1102 HD-2 FX60 58.1 56.0")) << printed.toStdString();
}
