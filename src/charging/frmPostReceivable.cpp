#include "frmPostReceivable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "charging/ChargeEntryGrid.h"
#include "charging/ChargePosting.h"
#include "charging/PackagePicker.h"
#include "charging/Receivable.h"
#include "charging/SlipSave.h"
#include "hospitaldb/procedures/Reads.h"
#include "patients/frmARPatients.h"
#include "platform/components/Pimbrel_KeyPress.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/AuditTrail.h"
#include "session/Session.h"
#include "session/WindowSave.h"
#include "session/clsUserLogs.h"

namespace {

// The slip of a posting, a package's slip, and the copy of a package line's slip.
const QString kSlips[] = {QStringLiteral("Chargeslip.RPT"), QStringLiteral("ChargeSlipPKWDT.RPT"),
                          QStringLiteral("ChargeslipReprint.RPT")};

} // namespace

frmPostReceivable::frmPostReceivable(QWidget* parent)
    : frmCharge(charging::receivableLayout(), charging::PriceRule::Receivable, parent) {
    setObjectName(QStringLiteral("frmPostReceivable"));
    setWindowTitle(QStringLiteral("Receivable Entry"));
    m_printSaveRemark = QStringLiteral("Click Print/Save Button On Receivable Entry;");

    // The longer caption takes room from the name box.
    auto* nameLabel = findChild<QLabel*>(QStringLiteral("Label1"));
    nameLabel->setText(QStringLiteral("Patient Name/Adm. # : "));
    nameLabel->resize(ui::twips(1760), nameLabel->height());
    txtPxName->setGeometry(ui::twipsRect(1900, 120, 3740, 315));
    findChild<QLabel*>(QStringLiteral("Label4"))->setText(QStringLiteral("Requesting Doctor: "));
    findChild<QLabel*>(QStringLiteral("Label7"))->setText(QStringLiteral("Requesting Doctor 2: "));
    txtPxName->setReadOnly(false);
    // The second doctor is kept for the charging rows but never shown.
    for (QWidget* w : std::initializer_list<QWidget*>{findChild<QLabel*>(QStringLiteral("Label7")), txtDoctorID2,
                                                       cmdDoctor2, txtDoctor2})
        w->hide();

    auto* typeLabel = ui::make<QLabel>(this, QStringLiteral("Label6"), 10300, 150, 1150, 255);
    typeLabel->setText(QStringLiteral("Patient Type: "));
    optType[0] = ui::make<QRadioButton>(this, QStringLiteral("optType(0)"), 11450, 130, 1400, 285);
    optType[0]->setText(QStringLiteral("Out Patient"));
    optType[1] = ui::make<QRadioButton>(this, QStringLiteral("optType(1)"), 12900, 130, 1400, 285);
    optType[1]->setText(QStringLiteral("In Patient"));

    vkCommand1[1] = ui::make<QPushButton>(this, QStringLiteral("vkCommand1(1)"), 14300, 6040, 1935, 495);
    vkCommand1[1]->setText(QStringLiteral("&Clear"));
    vkCommand1[1]->setAutoDefault(false);

    ui::routeBoxKeys(txtPxName, {}, [this](int& key) { txtPxName_KeyPress(key); });
    ui::setNotWork(txtPxName);   // the search for a stay, no part of the charges
    connect(vkCommand1[1], &QPushButton::clicked, this, ui::guarded(this, &frmPostReceivable::cmdClear_Click));
    connect(mshflexPackage, &ui::FlexGrid::Click, this, ui::guarded(this, &frmPostReceivable::mshflexPackage_Picked));
    connect(mshflexPackageList, &ui::FlexGrid::Click, this, ui::guarded(this, &frmPostReceivable::mshflexPackageList_Picked));

    Form_Load();
}

// The load step's own part; it runs again after every posting, which keeps the
// patient, and with him the kind of stay he was found as: the next search by name
// goes on among the same kind.
void frmPostReceivable::loadPatient() {
    txtEntry->clear();
    const bool stayShown = !txtIDnum->text().trimmed().isEmpty() && !m_patientTypeChoice.isEmpty();
    for (QRadioButton* o : optType) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
    if (stayShown) optType[m_patientTypeChoice == QLatin1String("O") ? 0 : 1]->setChecked(true);
}

QList<hospitaldb::Read> frmPostReceivable::patientReads() const { return {}; }
void frmPostReceivable::showPatient(const QList<db::Recordset>&) {}

bool frmPostReceivable::pricedAsInpatient() const {
    return charging::patientTypeOf(txtIDnum->text()) == QLatin1String("I");
}

QString frmPostReceivable::formularyIdNum() const { return txtIDnum->text(); }

charging::PickerCaller frmPostReceivable::pickerCaller() const { return charging::PickerCaller::Receivable; }

charging::ChargeContext frmPostReceivable::context() const {
    charging::ChargeContext c = frmCharge::context();
    charging::setReceivableMode(c);
    return c;
}

// The name or number is typed whatever the kind; the kind is asked for when Enter
// would search. (A message box at every key would take the keys typed after it: the
// number would end in the box, and the Enter typed after it would close the box unread.)
void frmPostReceivable::txtPxName_KeyPress(int& keyAscii) {
    keyAscii = components::KeyPressHelper().AllUppers(keyAscii);
    if (keyAscii != 13) return;   // Enter
    keyAscii = 0;
    if (!optType[0]->isChecked() && !optType[1]->isChecked()) {
        ui::MsgBox(QStringLiteral("Select Patient Type option first."), ui::IconInformation);
        txtPxName->setFocus();
        return;
    }
    m_patientTypeChoice = optType[0]->isChecked() ? QStringLiteral("O") : QStringLiteral("I");

    frmARPatients picker(this);
    picker.setSearchText(txtPxName->text());
    picker.setPatientType(m_patientTypeChoice);
    picker.exec();
    // A closed picker chose nothing: nothing is checked or loaded.
    if (!picker.Valid() || !charging::takesLateCharges(picker.IdNum())) return;
    // Another stay, the lines typed kept for it: the road of the last one's saves
    // ends here, and what a save of it stored is never posted again to this one.
    saveRoad().endRoad();
    m_chosenIdNum = picker.IdNum();
    LoadReceivablePatient();
}

// The chosen stay's patient, and its room (none for a visit): a posting never
// carries the room of the stay chosen before.
void frmPostReceivable::LoadReceivablePatient() {
    const auto rs = charging::readChosenStay(m_patientTypeChoice == QLatin1String("O"), m_chosenIdNum);
    if (rs.Eof()) return;
    QString name = rs.text("LastName");
    if (!rs.isNull("FirstName")) name += QLatin1Char(',') + rs.text("FirstName");
    if (!rs.isNull("MiddleName")) name += QLatin1Char(' ') + rs.text("MiddleName");
    txtPxName->setText(name);
    txtIDnum->setText(rs.text("IdNum"));
    txtHospNum->setText(rs.text("HospNum"));
    txtRoomid->clear();
    if (text::IsNumeric(txtIDnum->text())) LoadPatientRoom(txtIDnum->text());
    // The lists follow the chosen stay: no line of another stay is left there to reprint or cancel.
    loadEnteredCharges();
}

void frmPostReceivable::printPostedSlip() {
    const session::State& s = session::state();
    const QString package = txtPackageID->text();
    QString file;
    if (package.isEmpty()) file = kSlips[0];
    else if (text::IsNumeric(package)) file = kSlips[1];
    else return;   // no slip is chosen for another kind of package identifier
    // A slip unread after its save is told as stored, and where it prints again.
    printSlip(file, QStringLiteral("ChargeSlip Number : ") + s.PostingReferenceNum, s.PostingReferenceNum,
              QStringLiteral("ORIGINAL COPY"), QStringLiteral("Print ChargeSlip"),
              charging::slipNotReadMessage(s.PostingReferenceNum));
}

// The slip of the line shown chosen: on the Individual Charges tab, its line's slip as
// Post Charge prints it; on the Package Charges tab, a package line's slip (the package
// lines grid) or a package's own slip.
void frmPostReceivable::reprintSlip(const charging::ListedCharge& line) {
    if (!line.fromPackageList || (txtPackRefNum->text().isEmpty() && !text::IsNumeric(txtPackageID->text())))
        return frmCharge::reprintSlip(line);
    QString file, first, slip;
    if (!txtPackRefNum->text().isEmpty()) {
        slip = txtPackRefNum->text().trimmed();
        file = kSlips[2];
        first = QStringLiteral("Hemodialysis Slip No.: ") + slip;
    } else {
        slip = line.slip.trimmed();
        file = kSlips[1];
        first = QStringLiteral("Hemodialysis Slip No.: ") + mshflexPackage->TextMatrix(mshflexPackage->Row(), 1).trimmed();
    }
    session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), session::CurrentEmployeeCode(),
                                        QStringLiteral("Re-Print Chargeslip : ") + slip);
    printSlip(file, first, slip, QStringLiteral("REPRINT COPY"), QStringLiteral("RE-Print ChargeSlip"));
    txtTotal->clear();
}

void frmPostReceivable::mshflexPackage_Picked() {
    txtPackageID->setText(mshflexPackage->TextMatrix(mshflexPackage->Row(), 1));
    txtPackRefNum->clear();
}

void frmPostReceivable::mshflexPackageList_Picked() {
    txtPackRefNum->setText(mshflexPackageList->TextMatrix(mshflexPackageList->Row(), 6));
    txtPackageID->clear();
}

void frmPostReceivable::cmdClear_Click() {
    session::State& s = session::state();
    // The line typed goes: named first, No the default.
    if (entry().rowShowsEntries(mshflexEntry->Row()) &&
        !ui::closeOverUnsaved(QStringLiteral("1 charge line typed is not saved"), windowTitle(),
                              QStringLiteral("Clear it anyway?")))
        return backToTheCaret();
    entry().DeleteRow(mshflexEntry->Row());
    entry().renumber();
    entry().ComputeGrandTotal();
    txtEntry->setFocus();
    session::UpdateLoginRemarks(s.SignedInEmployeeCode, QStringLiteral("Click Clear Button On Charge-Entry;"));
}

void frmPostReceivable::focusAtOpen() { txtPxName->setFocus(); }

// Lines are typed for a chosen stay only; the posting refuses them otherwise.
void frmPostReceivable::txtEntry_Click() {
    if (txtPxName->text().isEmpty() || txtIDnum->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Patient Name is Empty. Search for a patient to proceed."), ui::IconInformation);
        return;
    }
    frmCharge::txtEntry_Click();
}
