#pragma once
#include <QDateTime>
#include <QDialog>

#include <array>
#include <optional>

#include "discharge/DischargePatient.h"
#include "session/WindowSave.h"

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

/// "Discharge Menu (Hemodialysis)": how a dialysis patient leaves the unit. The
/// discharge date and time (between the admission and today), the result and the
/// disposition of the stay, the manner, remarks and, for a patient who died, the
/// time of death. Save discharges the patient on the server, stamps the stay's
/// discharge date and writes the audit line, all in one transaction.
namespace discharge {
/// What a save of the discharge sends.
struct DischargeTry {
    QString hospNum, idNum;
    QDateTime admitted;
    std::optional<QString> hemoNum;   ///< the stay's own registration, where the site sends it
    QDateTime discharged;
    QString user;
    QString resultId, dispositionId, mannerCode, remarks, transfer;
    QDateTime died;                   ///< invalid: no date of death
    QString result, disposition, manner;   ///< the codes' names, as the nurse reads them
    /// The values as saveDischarge and changeDischarge take them.
    QVariantList values() const;
};
/// The discharge's boxes as the nurse reads them, for matching a stored save.
session::Tried triedOf(const DischargeTry& sent);
} // namespace discharge

class frmDischargeMenu : public QDialog {
    Q_OBJECT
public:
    /// Closing over typed, unsaved work asks first, however the window is closed.
    void done(int result) override;
    explicit frmDischargeMenu(const discharge::DischargePatient& patient, QWidget* parent = nullptr);

    QTabWidget* SSTab1{};
    QLineEdit* txtAdmDate{};
    QLineEdit* txtADMTime{};
    std::array<QDateTimeEdit*, 2> dtpDCR{};   ///< "dtpDCR(0)" the date, "dtpDCR(1)" the time
    QComboBox* cmbResult{};
    QComboBox* cmbResultID{};
    QComboBox* cmbDisposition{};
    QComboBox* cmbDispositionID{};
    QLineEdit* txtResultID{};          ///< hidden: a copy of the chosen code
    QLineEdit* txtDispositionID{};     ///< hidden: a copy of the chosen code
    QLineEdit* txtTransferID{};
    QGroupBox* Frame7{};               ///< "Expired Details"
    QDateEdit* dtpDOD{};
    QTimeEdit* dtpTOD{};
    std::array<QRadioButton*, 6> OptMDischarge{};
    QLineEdit* txtRemarks{};
    std::array<QPushButton*, 2> cmdOptions{};   ///< "&Save", "&Cancel"

    /// 0 discharges the patient, 1 closes the window.
    void cmdOptions_Click(int index);
    /// True when the date lies from the stay's admission date to the server's date.
    bool Check_Dcr(const QDate& dcr) const;

private:
    void Form_Load();
    void LoadDischargeResults();
    void LoadDisposition();
    void cmbResult_Change();
    void cmbDisposition_Change();
    void showExpiredDetails();
    void DischargePatient();
    bool refuse(const QString& text);
    // A discharge in doubt found stored after it was changed since: the next save
    // changes that discharge (see session::WindowSave::setStoredSince).
    session::WindowSave::StoredSince storedSince(const discharge::DischargeTry& sent);
    discharge::DischargeTry dischargeValues(const QDateTime& discharged, const QString& user) const;

    discharge::DischargePatient m_patient;
    session::SaveOf<discharge::DischargeTry>* m_save{};
    // The stay's discharge as a stored save left it: the next save changes it.
    std::optional<discharge::DischargeTry> m_stored;
};
