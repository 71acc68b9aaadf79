#pragma once
#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace session { template <class Sent> class SaveOf; }

/// "Clear Patient": one discharge notice in full. An open notice can be cleared
/// for discharge by a validated user with remarks; a cleared one is shown
/// read-only.
class frmClearPatient : public QDialog {
    Q_OBJECT
public:
    /// Closing over typed, unsaved work asks first, however the window is closed.
    void done(int result) override;
    /// The notice of the admission number given.
    explicit frmClearPatient(const QString& idNum, QWidget* parent = nullptr);

    QString IdNum;

    QLineEdit *txtHospNo{}, *txtAdmNo{}, *txtAdmDate{}, *txtRoomNo{}, *txtDoctor{};
    QLineEdit *txtSname{}, *txtFname{}, *txtMname{};
    QLineEdit *txtNoticeDate{}, *txtOrderDate{}, *txtDischargeNurse{};
    QPlainTextEdit* txtRemarks{};
    QLineEdit *txtClearDate{}, *txtClearedBy{};
    QPlainTextEdit* txtClearRemarks{};
    QPushButton* cmdSave{};
    QPushButton* cmdIgnore{};

    void cmdSave_Click();
    void cmdIgnore_Click() { reject(); }

private:
    void Form_Load();
    void ClearPatientForDischarge();

    session::SaveOf<QString>* m_save{};   ///< the clearing's save, under a key of its own
};
