/*
 * Shows one patient's master data above a list of that patient's consultations. Each exec() runs
 * Form_Load before the dialog appears, which fills the boxes and then the grid, both from the
 * session's CurrentHospNum as it stands at that moment. One window object can therefore be shown
 * again for another patient; m_consultationsOf remembers whose rows the grid holds between
 * showings.
 */
#include "frmClinicalInfo.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

namespace {
constexpr auto kMasterSearch = "Patient_Data..sp_Adm_MasterPatientSearch";
constexpr auto kConsultations = "Patient_data..sp_AOPD_LoadConsultation";
// One width in twips for each grid column; the array's length also sets the number of columns, so
// adding an entry adds a column. The first, 1 twip wide, is practically invisible.
constexpr int kConsultationWidths[] = {1, 1000, 2000, 2000, 2000, 3000};

QString fieldText(const db::Recordset& rs, const char* field) {
    return rs.text(QString::fromLatin1(field));
}
} // namespace

frmClinicalInfo::frmClinicalInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmClinicalInfo"));
    setWindowTitle(QStringLiteral("Clinical Information"));
    setFixedSize(ui::twips(11040), ui::twips(6960));

    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 60, 10800, 1560);
    // Each row carries the address of a member pointer, through which the loop stores the box it
    // makes. The label takes the row's top and the box sits 240 lower: for "BirthDate" the label
    // is at 900 and the box at 1140.
    const struct { const char* label; QLineEdit** box; const char* name; int left, top, width; } kBoxes[] = {
        {"Last Name", &txtLastName, "txtLastName", 120, 240, 3000},
        {"First Name", &txtFirstName, "txtFirstName", 3240, 240, 3000},
        {"Middle Name", &txtMiddleName, "txtMiddleName", 6360, 240, 3000},
        {"BirthDate", &txtBirthDate, "txtBirthDate", 120, 900, 1800},
        {"Age", &txtAge, "txtAge", 2040, 900, 900},
        {"HospNum", &txtHospNum, "txtHospNum", 3240, 900, 1800},
    };
    for (const auto& b : kBoxes) {
        // Dropping the three letters "txt" gives the label's name: "txtLastName" makes
        // "lblLastName".
        auto* label = ui::make<QLabel>(Frame1, QStringLiteral("lbl") + QString::fromLatin1(b.name).mid(3),
                                       b.left, b.top, b.width, 240);
        label->setText(QString::fromLatin1(b.label));
        *b.box = ui::make<QLineEdit>(Frame1, QString::fromLatin1(b.name), b.left, b.top + 240, b.width, 330);
        (*b.box)->setReadOnly(true);
    }

    Frame2 = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 120, 1740, 10800, 5100);
    Frame2->setTitle(QStringLiteral("List of Consultation"));
    grdConsultation = ui::make<ui::FlexGrid>(Frame2, QStringLiteral("grdConsultation"), 120, 300, 10560, 4680);
    grdConsultation->setSelectionMode(ui::flexSelectionByRow);
    grdConsultation->setFixedRows(1);
    grdConsultation->setFixedCols(0);
}

// The reading hangs on exec(); a window opened with show() would stay unfilled.
int frmClinicalInfo::exec() {
    Form_Load();
    return QDialog::exec();
}

void frmClinicalInfo::Form_Load() {
    // A failed read gives a message and the window still opens. A failure in the first read skips
    // the second.
    try {
        LoadMasterFile();
        LoadCosultation();
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    }
    // Outside the try, so the number is shown even when a read has failed.
    txtHospNum->setText(session::state().CurrentHospNum);
}

// An empty hospital number names nobody; the master search would list everyone.
void frmClinicalInfo::LoadMasterFile() {
    // Emptied before the early returns and the read, so that no earlier patient's data remain when
    // nothing is found or the call throws.
    for (QLineEdit* box : {txtLastName, txtFirstName, txtMiddleName, txtBirthDate, txtAge})
        box->clear();
    const QString hospNum = session::state().CurrentHospNum.trimmed();
    if (hospNum.isEmpty())
        return;
    const QString none;
    // The arguments go by position: of the eight, only the fifth, the hospital number, is filled.
    // Only the first row of the result is used.
    const db::Recordset rs =
        session::db().call(QString::fromLatin1(kMasterSearch), {none, none, none, none, hospNum, none, none, none});
    if (rs.Eof())
        return;
    txtLastName->setText(fieldText(rs, "Last Name"));
    txtFirstName->setText(fieldText(rs, "First Name"));
    txtMiddleName->setText(fieldText(rs, "Middle Name"));
    // A null birth date leaves the box empty and is never passed to the date conversion.
    const QVariant& born = rs.Fields(QStringLiteral("birth Date"));
    txtBirthDate->setText(born.isNull() ? QString() : text::Format(db::toDate(born), QStringLiteral("Short Date")));
    txtAge->setText(fieldText(rs, "Age"));
}

void frmClinicalInfo::LoadCosultation() {
    const QString hospNum = session::state().CurrentHospNum.trimmed();
    // Leaves just the heading row and sets the column count and widths anew after the grid's
    // Clear().
    const auto clear = [this] {
        grdConsultation->Clear();
        grdConsultation->setRows(1);
        grdConsultation->setCols(int(std::size(kConsultationWidths)));
        for (int col = 0; col < int(std::size(kConsultationWidths)); ++col)
            grdConsultation->setColWidth(col, kConsultationWidths[col]);
    };
    // Another person's consultations never stay under this one, even when the read
    // fails; the same person's are read first and stay when the read fails.
    if (hospNum != m_consultationsOf) {
        // The mark goes with the rows. Say the list shows 100 and 200 is now current: if the read
        // for 200 throws, the mark stays empty, and a return to 100 does not take the emptied grid
        // for 100's list.
        m_consultationsOf.clear();
        clear();
    }
    const db::Recordset rs = session::db().call(QString::fromLatin1(kConsultations), {hospNum});
    clear();
    // Set only once the read has succeeded; a result without rows still counts as this patient's
    // list, showing the heading row alone.
    m_consultationsOf = hospNum;
    if (rs.RecordCount() > 0)
        grdConsultation->setRecordset(db::withDateTimes(rs, {QStringLiteral("Date")}));
}
