#pragma once
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <array>

#include "session/SavedRows.h"
#include "session/WindowSave.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class frmFinal;

namespace discharge {

/// The chart patient the discharge order is written for, as the workspace header
/// shows it when the order opens.
struct DischargeOrderPatient {
    QString IdNum;
    QString HospNum;
    QString PatientName;
    QString CivilStatus;
    QString PatientType;   ///< "I" an admission, "O" an outpatient visit
};

/// The discharge order on the workspace's chart patient, modal.
void showDischargeOrder(frmFinal& workspace);

/// What a send of the discharge order sends: the order as typed, sent at `sentAt`
/// by the validated user, open ("S") or final ("F").
struct DischargeOrderSend {
    QString idNum, patientName, user;
    QDateTime sentAt;
    QDateTime orderedAt, billUpTo, operationAt;   ///< invalid: the box left blank
    QString diagnosis, operation, medicalFees, remarks;
    QString status;
    /// The values as sendDischargeOrder takes them.
    QVariantList values() const;
};
/// The order's boxes as the nurse reads them, for matching a stored send.
session::Tried triedOf(const DischargeOrderSend& order);

} // namespace discharge

/// "Discharge Order": the processing sheet the nurse sends to Billing for the
/// chart patient: ordered date and time, the date the bill runs up to, the
/// operation, the diagnosis, the doctors' fees and remarks. Save sends it as
/// still open ("S"), Final Printing as final ("F", then printed); a final order
/// can no longer be sent.
class frmHBPS : public QDialog {
    Q_OBJECT
public:
    /// Closing over typed, unsaved work asks first, however the window is closed.
    void done(int result) override;
    explicit frmHBPS(const discharge::DischargeOrderPatient& patient, QWidget* parent = nullptr);

    QGroupBox* Frame1{};
    QLineEdit* dtpOrder{};
    QLineEdit* dtpOrderTime{};
    QLineEdit* dtpBill{};
    QGroupBox* Frame2{};
    QLineEdit* dtpOperation{};
    QLineEdit* dtpOperTime{};
    QPlainTextEdit* txtOperation{};
    QGroupBox* Frame3{};
    QPlainTextEdit* txtMedDiagnosis{};
    QGroupBox* Frame4{};
    QLabel* lblMed{};
    QPlainTextEdit* txtMedicalFees{};
    QGroupBox* Frame5{};
    QPlainTextEdit* txtRemarks{};
    std::array<QPushButton*, 3> Command1{};   ///< "Save", "Final Printing", close

    /// The notice's status as the last Check_Notice read it; emptied at the end of loading.
    QString NoticeRecordStatus;

    /// Reads the stay's notice into the window; true when there is one.
    bool Check_Notice();
    /// 0 Save, 1 Final Printing, any other the close button.
    void SendDischargeOrder(int index);
    /// The print values again after a final send.
    void ReloadDischargeOrder();
    /// The order printed from the print values (hbps.rpt) in the report window.
    void PrintDischargeOrder();

    /// A date box that holds only its prompt characters.
    static bool isBlank(const QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void loadAdmissionFields(bool fromBoxes);
    void loadOutpatientFields();
    bool checkDates();
    bool checkTimes();
    bool send(const QString& status);
    void dateKeyCheck(QLineEdit* box);
    void timeKeyPress(int& keyAscii);

    discharge::DischargeOrderPatient m_patient;
    session::SavedRows m_opened;   ///< the order as this window read it
    discharge::DischargeOrderSend typedOrder(const QDateTime& now, const QString& status) const;
    session::WindowSave::StoredSince storedSince(const discharge::DischargeOrderSend& sent) const;
    // The order a stored send holds, changed or removed on another workstation since: refused in words.
    void refuseChangedElsewhere() const;
    session::SaveOf<discharge::DischargeOrderSend>* m_save{};   ///< the order's send, known by its own key
    bool m_dropAgreed = false;   ///< the close question was answered: close without asking again
};
