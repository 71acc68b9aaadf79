// The clinical summary tab of the workspace: the chart patient's particulars,
// the list of his stays, and the written summary of the stay chosen.
#include "frmFinal.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>

#include "platform/components/Ferrowin_clsConfinement.h"
#include "platform/components/Ferrowin_clsConfinementResults.h"
#include "platform/components/clsPatientSearch.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/SharedComponents.h"

namespace {

// One heading per grid column, split by bars. The first is a single blank because column 0 is the
// fixed column and carries no stay data; stays fill columns 1 to 4.
constexpr auto kClinFormat = " |<Admision No. |<Admision Date/Time     |<Discharged Date/Time |<Room No.";
constexpr auto kCRLF = "\r\n";

// Colours as the system keeps them: blue-green-red, so pure blue is 0xFF0000.
constexpr long kBlue = 0xFF0000;
constexpr long kBlack = 0;

// The look of one run of summary text. The presets below are passed to add(), so a change to one
// alters every run written with it.
struct Style {
    const char* font;
    int size;
    long colour;
    bool bold;
};
constexpr Style kBigBlank{"Arial", 14, kBlue, false};
constexpr Style kBigBlankBold{"Arial", 14, kBlue, true};
constexpr Style kRule{"Arial", 14, kBlack, false};
constexpr Style kTitle{"Monotype Corsiva", 14, kBlue, false};
constexpr Style kLetterhead{"Courier New", 10, kBlack, false};
constexpr Style kFieldLabel{"Courier New", 10, kBlue, false};
constexpr Style kFieldValue{"Courier New", 10, kBlack, false};
constexpr Style kDetailLabel{"Courier New", 10, kBlue, true};
constexpr Style kDetailValue{"Arial", 8, kBlack, false};
constexpr Style kSectionHeading{"Arial", 10, kBlue, true};
constexpr Style kTable{"Courier New", 8, kBlack, false};
constexpr Style kExamLine{"Arial", 8, kBlue, false};
constexpr Style kExamText{"Arial", 8, kBlack, false};

// Caption label, its caption and the value label beside it.
const struct { int caption; const char* text; int value; } kPersonal[] = {
    {1, "ADDRESS :", 9},   {2, "BIRTH PLACE :", 12}, {3, "NATIONALITY :", 13}, {4, "RELIGION :", 14},
    {5, "CIVIL STATUS :", 15}, {6, "SPOUSE :", 16}, {7, "FATHER :", 17},      {8, "MOTHER :", 18},
};

// A negative count becomes zero, which centred() relies on for text longer than 80 characters.
QString spaces(int n) { return QString(std::max(n, 0), QLatin1Char(' ')); }
QString pad(const QString& text, int width) { return PadLeft(text, width, 1); }
// Takes off trailing blanks only; leading blanks and other white space stay, unlike with
// trimmed().
QString rtrim(QString t) {
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// A line centred on column 40 of the letterhead: half the text's length, a half
// going to the even neighbour.
QString centred(const QString& value) {
    // The indent is 40 minus half the trimmed length. 20 characters give 30 blanks; 21 give 29.5,
    // rounded to 30; 23 give 28.5, rounded to 28. At 90 characters the result is -5, which
    // spaces() turns into no indent.
    const QString trimmed = value.trimmed();
    return spaces(int(std::lrint(40.0 - trimmed.size() / 2.0))) + trimmed + QLatin1String(kCRLF);
}

// "Male" and "Female" for the two codes the master file keeps; anything else is
// not known, and the summary says nothing rather than guess.
QString sexText(const QString& code) {
    // The match is exact, so a lower-case or padded code also yields an empty text.
    if (code == QLatin1String("M"))
        return QStringLiteral("Male");
    if (code == QLatin1String("F"))
        return QStringLiteral("Female");
    return {};
}

// A reading of the stays and patients of its own: the summary of another stay
// must not re-point the patient search that the header and the gates rely on.
LUMORA_User::clsPatientSearch ownSearch() {
    return LUMORA_User::clsPatientSearch([] { return &session::db(); });
}

} // namespace

// Has to run before LoadConfinementList, which uses the grid, the View button and the value labels
// made here without testing them for null.
void frmFinal::buildClinical(QWidget* tab) {
    QFont arial(QStringLiteral("Arial"));
    // The index serves both as part of the object name and as the key in lblClinHEad, where the
    // load later finds the value labels. The label is returned so that the caller can set its font
    // or wrapping.
    auto label = [&](int index, const char* text, int left, int top, int width) {
        auto* l = ui::make<QLabel>(tab, QStringLiteral("lblClinHEad(%1)").arg(index), left, top, width, 255);
        l->setText(QLatin1String(text));
        l->setFont(arial);
        lblClinHEad[index] = l;
        return l;
    };
    QFont bold = arial;
    bold.setBold(true);
    label(0, "PERSONAL INFORMATION", 120, 120, 4000)->setFont(bold);
    auto* line = new QFrame(tab);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(ui::twipsRect(120, 390, 5500, 30));
    Line1 = line;
    // The values take what the captions leave, and the summary's box gives up a
    // little of its width, so that an address of a town and a province reads whole.
    for (int i = 0; i < 8; ++i) {
        const auto& p = kPersonal[i];
        // Rows are 300 twips apart: the first is at 480 and the eighth at 480 + 7 * 300 = 2580,
        // above the grid at 2940. Captions end at 1440, values start at 1500 and end at 6100, just
        // short of the summary's column at 6160.
        label(p.caption, p.text, 120, 480 + i * 300, 1320);
        label(p.value, "", 1500, 480 + i * 300, 4600)->setWordWrap(false);
    }

    mshflexClin = new ui::FlexGrid(tab);
    mshflexClin->setObjectName(QStringLiteral("mshflexClin"));
    mshflexClin->setGeometry(ui::twipsRect(120, 2940, 5500, 2160));
    mshflexClin->setSelectionMode(ui::flexSelectionByRow);
    // A double-click goes straight to the summary without passing through cmdClinical_Click, so
    // the test for a row without a stay sits in WriteClinicalSummary itself.
    connect(mshflexClin, &ui::FlexGrid::DblClick, this, [this] { ui::runShowingErrors([this] { WriteClinicalSummary(); }); });

    auto* view = ui::make<QPushButton>(tab, QStringLiteral("cmdClinical(0)"), 120, 5160, 1300, 400);
    view->setText(QStringLiteral("&View"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // View.
    view->setAutoDefault(false);
    cmdClinical[0] = view;
    cmdClinical[1] = ui::makePictureButton(tab, QStringLiteral("cmdClinical(1)"), QStyle::SP_DialogCloseButton,
                                           QStringLiteral("Exit"), 1500, 5160, 1300, 400);
    // The index is captured by value, since the loop variable is gone by the time a button is
    // clicked.
    for (int i : {0, 1})
        connect(cmdClinical[i], &QPushButton::clicked, this, [this, i] { ui::runShowingErrors([this, i] { cmdClinical_Click(i); }); });

    label(10, "Clinical Summary", 6160, 120, 7340)->setFont(bold);
    rtbClinical = ui::make<QTextEdit>(tab, QStringLiteral("rtbClinical"), 6160, 420, 7340, 4740);
    rtbClinical->setLineWrapMode(QTextEdit::NoWrap);
    // The nurse reads the summary as it was written; a stray key must not alter it.
    rtbClinical->setReadOnly(true);
    // Must follow setReadOnly, which sets the interaction flags itself; in the other order,
    // selecting by keyboard would be lost.
    rtbClinical->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ProgressBarMeter = new QProgressBar(tab);
    ProgressBarMeter->setObjectName(QStringLiteral("ProgressBarMeter"));
    ProgressBarMeter->setGeometry(ui::twipsRect(6160, 5220, 7340, 300));
    // Progress is written as a whole percentage, by the list's load and by the results' writer
    // alike.
    ProgressBarMeter->setRange(0, 100);
}

void frmFinal::cmdClinical_Click(int index) {
    if (index == 0)
        WriteClinicalSummary();
    else
        cmdExit_Click();
}

// The order of the statements is a contract with LoadConfinementList. For a visit, the person is
// at index 1; for a numeric number the person moves to index 0 and the admission's statements
// follow.
QList<db::Statement> frmFinal::confinementReads() const {
    const QString idNum = txtId->text().trimmed();
    const QString hospNum = txtPno->text().trimmed();
    // The visit and its person; for an admission, the person and the admission.
    QList<db::Statement> reads = LUMORA_User::clsPatientSearch::OutPatientVisit::Queries(idNum, hospNum);
    // The person's statement is picked out of the visit's list before that list is replaced, so
    // the visit's own statement is dropped for an admission.
    if (text::IsNumeric(idNum)) reads = QList<db::Statement>{reads[1]} + LUMORA_User::clsPatientSearch::AdmissionQueries(idNum);
    return reads;
}

void frmFinal::LoadConfinementList() { LoadConfinementList(session::db().queryAll(confinementReads())); }

// Expects the answers in the order of confinementReads(). The admission or visit branch is chosen
// again from txtId, so that box must not change between building the statements and this call.
void frmFinal::LoadConfinementList(const QList<db::Recordset>& read) {
    rtbClinical->clear();
    ui::FlexGrid& grid = *mshflexClin;
    grid.Clear();
    grid.setCols(5);
    // One heading row and one blank row; the first stay is written into the blank one.
    grid.setRows(2);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.setFormatString(QLatin1String(kClinFormat));
    const int kWidths[5] = {1, 2500, 4000, 4000, 1000};
    for (int col = 0; col < 5; ++col)
        grid.setColWidth(col, kWidths[col]);
    // Clear first: a patient not found leaves no other patient's particulars.
    for (const auto& p : kPersonal)
        lblClinHEad[p.value]->clear();

    // The chart's own patient and stay, read here, not whatever the shared search holds.
    LUMORA_User::clsPatientSearch chart = ownSearch();
    const QString idNum = txtId->text().trimmed();
    const QString hospNum = txtPno->text().trimmed();
    auto& visit = chart.PatientClass.clsOutPatient;
    // A reference into the visit, so whichever branch below finds the person, the particulars are
    // read from the same object.
    auto& person = visit.Patient;
    // A visit brings its person with it; an admission's person is read by hospital number.
    QDateTime admitted;
    bool found = false;
    // The same test as in confinementReads(); if the two differed, the recordsets would be read at
    // the wrong positions.
    if (text::IsNumeric(idNum)) {
        found = person.LoadPatient(read[0]);
        // mid(1) skips the person's recordset and leaves the admission's. When the admission is
        // not validated, the date stays null, yet the person's particulars can still be shown.
        if (chart.ValidateAdmission(read.mid(1)))
            admitted = chart.Admission.AdmissionDate;
    } else if (visit.OpenOutPatient(read)) {
        admitted = visit.AdmissionDate;
        // The visit can open without its person, so finding the one is not taken as finding the
        // other.
        found = visit.PatientFound;
    } else {
        // No visit was opened, but the person's own recordset may still supply the particulars.
        found = person.LoadPatient(read[1]);
    }
    if (found) {
        // Must keep the order of kPersonal, as value and label are paired by position: the address
        // goes to label 9, the birth place to 12 and so on up to the mother in 18.
        const QString values[8] = {person.Address.CompleteAddress.trimmed(), person.BirthPlace,
                                   person.Nationality.Description, person.Religion.Description,
                                   person.CivilStatus.Description, person.Spouse.SpouseName,
                                   person.Father.FatherName, person.Mother.MotherName};
        for (int i = 0; i < 8; ++i)
            lblClinHEad[kPersonal[i].value]->setText(values[i]);
    }

    // Asked by hospital number even when the person was not found, and with a null date when no
    // stay was read.
    db::Recordset rs = session::NurseConfinementComponent().GetConfinementPeriod(session::db(), hospNum, admitted);
    const bool any = rs.RecordCount() > 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        // Integer percentage of the records reached: at position 2 of 4 it is (2 + 1) * 100 / 4 =
        // 75. The division is by a nonzero count, since an empty recordset never enters the loop.
        ProgressBarMeter->setValue((rs.AbsolutePosition() + 1) * 100 / rs.RecordCount());
        int row = 1;
        // An empty number in row 1 means the blank row is still free. Once it is filled, a row is
        // added: two rows become three, and the stay goes to row 2.
        if (!grid.TextMatrix(1, 1).isEmpty()) {
            grid.setRows(grid.Rows() + 1);
            row = grid.Rows() - 1;
        }
        grid.setTextMatrix(row, 1, rs.text("Admision No."));
        grid.setTextMatrix(row, 2, rs.text("Admision Date/Time"));
        grid.setTextMatrix(row, 3, rs.text("Discharged Date/Time"));
        grid.setTextMatrix(row, 4, rs.text("Room"));
    }
    if (!any) {
        grid.setFormatString(QLatin1String(kClinFormat));
        grid.setRows(2);
    }
    // WriteClinicalSummary works on the grid's current row, so the first stay is chosen in advance
    // and View works without a click in the list. With no stays, both the grid and View are
    // disabled.
    grid.setRow(1);
    grid.setEnabled(any);
    cmdClinical[0]->setEnabled(any);
}

namespace {

// AddClinicalText takes the size before the font name, the reverse of the order in Style.
void add(QTextEdit* box, const QString& text, const Style& s) {
    AddClinicalText(box, text, s.size, QLatin1String(s.font), s.colour, s.bold, false);
}

} // namespace

void frmFinal::WriteClinicalSummary() {
    rtbClinical->clear();
    const int row = mshflexClin->Row();
    const QString idNum = mshflexClin->TextMatrix(row, 1).trimmed();
    // A row without a number is no stay: there is nothing to summarise.
    if (row < 1 || idNum.isEmpty())
        return;
    const session::State& s = session::state();
    add(rtbClinical, QLatin1String(kCRLF), kBigBlank);
    add(rtbClinical, centred(s.HospitalCompanyName), kLetterhead);
    add(rtbClinical, centred(s.EcgReportHeader), kLetterhead);
    // Placed by a fixed indent of 62 blanks instead of centred(), which puts it to the right of
    // the letterhead lines.
    add(rtbClinical, spaces(62) + QStringLiteral("Clinical Summary") + QLatin1String(kCRLF), kTitle);
    add(rtbClinical, QLatin1String(kCRLF), kBigBlank);
    writeConfinementPatient(idNum);
    writeConfinementResults(idNum);
}

// The patient block of the chosen stay, read on a search of its own so that the
// header, the gates and the windows opened from here keep the chart's stay.
void frmFinal::writeConfinementPatient(const QString& idNum) {
    LUMORA_User::clsPatientSearch stay = ownSearch();
    // Here the kind of stay is told by a final capital B, not by whether the number is numeric as
    // in LoadConfinementList.
    const bool visit = idNum.endsWith(QLatin1Char('B'));
    // Points into the local search object, so it must not outlive this method. Null means that
    // neither branch found the stay.
    const LUMORA_User::clsPatientSearch::PatientRecord* p = nullptr;
    QString age, number, hospNum, room;
    if (!visit && stay.ValidateAdmission(idNum)) {
        const auto& a = stay.Admission;
        p = &a.Patient;
        age = a.Age;
        number = a.IDNumber;
        hospNum = a.HospitalNumber;
        room = a.Room.RoomID;
    } else if (visit && stay.PatientClass.clsOutPatient.OpenOutPatient(idNum, txtPno->text())) {
        const auto& o = stay.PatientClass.clsOutPatient;
        p = &o.Patient;
        age = o.Patient.Age;
        number = o.IDNumber;
        hospNum = o.HospitalNumber;
        room = QStringLiteral("ER/OPD");
    }
    if (!p)
        return;   // a stay that is not found has no patient block
    const QString crlf = QLatin1String(kCRLF);
    // Writes three label and value pairs as one line. The first two values are padded to 15 and 10
    // so that the labels after them line up in the fixed-pitch font; the third ends the line and
    // needs no padding.
    auto line = [&](const char* label1, const QString& value1, const char* label2, const QString& value2,
                    const char* label3, const QString& value3) {
        add(rtbClinical, QLatin1String(label1), kFieldLabel);
        add(rtbClinical, QStringLiteral(" ") + pad(value1, 15), kFieldValue);
        add(rtbClinical, QStringLiteral(" ") + QLatin1String(label2), kFieldLabel);
        add(rtbClinical, QStringLiteral(" ") + pad(value2, 10), kFieldValue);
        add(rtbClinical, QStringLiteral(" ") + QLatin1String(label3), kFieldLabel);
        add(rtbClinical, QStringLiteral(" ") + value3 + crlf, kFieldValue);
    };
    line("Lastname   :", p->LastName, "Age         :", age, "Admission Number :", number);
    line("Firstname  :", p->FirstName, "Sex         :", sexText(p->Sex), "Hospital Number  :", hospNum);
    line("Middlename :", p->MiddleName, "Civil Status:", p->CivilStatus.Description, "Room/Ward Number :", room);
    add(rtbClinical, QStringLiteral("Birthdate  :"), kFieldLabel);
    add(rtbClinical, QStringLiteral(" ") + rtrim(p->BirthDate) + crlf, kFieldValue);
    add(rtbClinical, QString(57, QLatin1Char('_')) + crlf, kRule);
    add(rtbClinical, crlf, kBigBlank);

    // Unlike line(), writes a single pair per line, with the value unpadded in a proportional
    // font.
    auto detail = [&](const char* label, const QString& value) {
        add(rtbClinical, QLatin1String(label), kDetailLabel);
        add(rtbClinical, spaces(5) + value + crlf, kDetailValue);
    };
    // The two dates are taken from the chosen grid row, not from the stay just read, so they agree
    // with the list beside the summary.
    const int row = mshflexClin->Row();
    detail("Date Admitted        :", text::Format(mshflexClin->TextMatrix(row, 2), QStringLiteral("mm/dd/yyyy")));
    detail("Date Discharged      :", text::Format(mshflexClin->TextMatrix(row, 3), QStringLiteral("mm/dd/yyyy")));
    if (!visit) {
        const auto& a = stay.Admission;
        detail("Attending Physician  :", a.AttendingDoctor1.completename);
        detail("Admitting Doctor     :", a.AdmittingDoctor.completename);
        detail("Admitting Diagnosis  :", a.History.AdmittingDiagnosis);
        detail("Chief Complaints     :", a.History.ChiefComplaint);
        detail("Final Diagnosis      :", a.History.FinalDiagnosis);
    } else {
        const auto& o = stay.PatientClass.clsOutPatient;
        detail("Attending Physician  :", o.doctor1.completename);
        // The two labels are written without a value so that a visit's block shows the same
        // headings as an admission's.
        detail("Admitting Doctor     :", QString());
        detail("Admitting Diagnosis  :", QString());
        detail("Chief Complaints     :", o.OPDHistory.ChiefComplaint);
        // Written without its line end; the line break after this branch closes it. For an
        // admission that break leaves a blank line instead.
        add(rtbClinical, QStringLiteral("Final Diagnosis      :"), kDetailLabel);
    }
    add(rtbClinical, crlf, kBigBlankBold);
}

// Runs even when the patient block was left out, since it needs nothing but the stay's number.
// Medicines come first, then the three kinds of examination.
void frmFinal::writeConfinementResults(const QString& idNum) {
    Ferrowin::clsConfinementResults& results = session::NurseConfinementResultsComponent();
    const QString crlf = QLatin1String(kCRLF);
    // Called inside the record loops only, where the count cannot be zero. The bar starts over for
    // each recordset that has rows.
    auto progress = [this](const db::Recordset& rs) {
        ProgressBarMeter->setValue((rs.AbsolutePosition() + 1) * 100 / rs.RecordCount());
    };

    db::Recordset meds = results.GetConfinementResults(session::db(), idNum, QLatin1String(Ferrowin::clsConfinementResults::kMedicines));
    if (meds.RecordCount() > 0) {
        add(rtbClinical, QStringLiteral("Medications :") + crlf, kSectionHeading);
        // Each heading's width is that of its value plus the gap after it in the rows below: 10 +
        // 3 = 13, 30 + 5 = 35, 20 + 5 = 25 and 3 + 2 = 5.
        add(rtbClinical, spaces(7) + pad(QStringLiteral("Rx Date"), 13) + pad(QStringLiteral("Brand Name"), 35) +
                             pad(QStringLiteral("Dosage"), 25) + pad(QStringLiteral("Qty"), 5) + crlf,
            kTable);
    }
    for (; !meds.Eof(); meds.MoveNext()) {
        progress(meds);
        const QString given = meds.text("TransDate");
        // A medicine without a date is left out of the table. The bar has already moved for it, so
        // it still reaches 100 at the last record.
        if (given.isEmpty())
            continue;
        add(rtbClinical, pad(given, 10) + spaces(3) + pad(meds.text("Drug Name"), 30) + spaces(5) +
                             pad(meds.text("Dosage"), 20) + spaces(5) + pad(meds.text("Quantity"), 3) + spaces(2) + crlf,
            kTable);
    }
    // Written whether or not there were medicines, which keeps the examinations apart from what
    // stands above.
    add(rtbClinical, crlf, kBigBlankBold);

    const struct { const char* kind; const char* heading; } kExams[] = {
        {Ferrowin::clsConfinementResults::kXray, "Xray Examinations :"},
        {Ferrowin::clsConfinementResults::kUltrasound, "Ultrasound Examinations :"},
        {Ferrowin::clsConfinementResults::kCTScan, "CT-Scan Examinations :"},
    };
    for (const auto& e : kExams) {
        db::Recordset rs = results.GetConfinementResults(session::db(), idNum, QLatin1String(e.kind));
        // A kind without records gets no heading, though the blank line after it is still written
        // for the first two kinds.
        if (rs.RecordCount() > 0)
            add(rtbClinical, QLatin1String(e.heading) + crlf, kSectionHeading);
        for (; !rs.Eof(); rs.MoveNext()) {
            progress(rs);
            add(rtbClinical, spaces(10) + rs.text("Examination") + QLatin1Char(' ') + rs.text("Exam. Date") + crlf,
                kExamLine);
            add(rtbClinical, rs.text("INTERPRETATION") + crlf, kExamText);
            add(rtbClinical, crlf, kExamText);
        }
        // No blank line follows the last kind. The comparison is of pointers, not of text, so the
        // table must hold the component's own constants.
        if (e.kind != Ferrowin::clsConfinementResults::kCTScan)
            add(rtbClinical, crlf, kBigBlankBold);
    }
}
