#pragma once
#include <QDialog>
#include <QString>

#include "session/CommandStrings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui { class FlexGrid; }

/// "Registered Outpatients": the pick list of outpatient registrations by last
/// name or visit number. The caller sets PatientRecord, shows it with exec() and
/// reads Valid and ResultCode (the visit number) after it has closed. Each
/// showing starts afresh: no result, current registrations only, by last name.
class frmRegisteredOPD : public QDialog {
    Q_OBJECT
public:
    explicit frmRegisteredOPD(QWidget* parent = nullptr);

    void setPatientRecord(const QString& text) { m_patientRecord = text; }
    bool Valid() const { return m_valid; }
    QString ResultCode() const { return m_resultCode; }

    /// The list's procedure call: current registrations only or all, by last
    /// name (0) or visit number (1), the text as a value.
    static session::ProcedureCall spOutpatient(bool currentOnly, int searchBy, const QString& text);

    int exec() override;

    QLabel*        lblSearch{};
    QComboBox*     cmbSearch{};
    QLineEdit*     txtSearch{};
    QCheckBox*     chkCurrent{};
    QGroupBox*     fraList{};
    ui::FlexGrid*  grdTable{};
    QPushButton*   cmdSelect{};
    QPushButton*   cmdClose{};

public slots:
    void reject() override;   // Esc is Close

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void LoadRegisteredOutpatients();
    void FormatOutpatientGrid();
    void txtSearch_KeyDown(int& keyCode, int shift);
    void grdTable_DblClick();
    void grdTable_KeyPress(int& keyAscii);
    void cmdSelect_Click();
    void cmdClose_Click();

    QString m_patientRecord;
    QString m_resultCode;
    bool m_valid = false;
};
