#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace requests {

/// "Request Cancellation Entry": one charged request with its patient; Cancel
/// Request cancels it and reverses its charge once, for a validated user who may
/// cancel charges.
class frmCancellation : public QDialog {
    Q_OBJECT
public:
    /// requestNum: the request the cancellation list handed back.
    explicit frmCancellation(const QString& requestNum, QWidget* parent = nullptr);

    QLineEdit *txtAdmNo{}, *txtHospNo{}, *txtRoomNo{};
    QLineEdit *txtSname{}, *txtFname{}, *txtMname{};
    QLineEdit *txtRefNum{}, *txtExam{}, *txtAmount{};
    QPushButton* cmdSave{};
    QPushButton* cmdClose{};

    /// Cancels the request; true when it was cancelled (the window then closes).
    bool cmdSave_Click();

protected:
    void done(int result) override;

private:
    void Form_Load();

    QString m_requestNum;
    QString m_patientType;
    QString m_revenueID;
    QString m_itemID;
    QString m_quantity;
    bool m_loaded = false;
};

} // namespace requests
