#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui { class FlexGrid; }

/// "Search Patient": the receivable entries' pick of the admission or visit to
/// which late charges go. The caller sets SearchText and PatientType ("I" or
/// "O"), shows it with exec() and reads Valid and IdNum after it has closed.
/// Each showing starts with no pick and an empty list; only a listed row can
/// be selected.
class frmARPatients : public QDialog {
    Q_OBJECT
public:
    explicit frmARPatients(QWidget* parent = nullptr);

    void setSearchText(const QString& text) { m_searchText = text; }
    QString SearchText() const { return m_searchText; }
    void setPatientType(const QString& type) { m_patientType = type; }
    QString PatientType() const { return m_patientType; }
    void setPatientRecord(const QString& text) { m_patientRecord = text; }

    bool Valid() const { return m_valid; }
    QString IdNum() const { return m_idNum; }
    QString ResultCode() const { return {}; }   ///< nothing fills it

    int exec() override;

    QLabel*        lblSearch{};
    QLineEdit*     txtSearch{};
    QComboBox*     cmbSearch{};
    QGroupBox*     fraList{};
    ui::FlexGrid*  grdTable{};
    QPushButton*   cmdSelect{};
    QPushButton*   cmdClose{};

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void LoadReceivablePatients();
    void FormatReceivablePatientGrid();
    void forgetList();   ///< the list emptied, nothing to select
    void txtSearch_KeyDown(int& keyCode);
    void txtSearch_KeyPress(int& keyAscii);
    void cmdSelect_Click();

    QString m_searchText;
    QString m_patientType;
    QString m_patientRecord;
    QString m_idNum;
    bool m_valid = false;
    QString m_listed;   ///< the text whose search the list shows
};
