#pragma once
#include <QDialog>
#include <QString>

#include "session/CommandStrings.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui { class FlexGrid; }

/// The code pick-list: codes with their descriptions, listed by a procedure that
/// the caller names or filled by the caller itself. The caller sets the inputs,
/// shows it with exec() and reads Valid and ResultCode after it has closed.
///
/// Query mode: setSearchCaption, setCriteria, setQuery; every "##" in the query's
/// values is replaced by the criteria, which follow what the user types. The
/// values reach the procedure as data. Caller-filled mode: setSearchCaption,
/// setDisableSearch(true), then fill grdDispWindow (heading row, then description
/// in column 1 and code in column 2) before exec().
///
/// Each showing ends by resetting the inputs (caption, query, criteria,
/// DisableSearch), so that no caller inherits another's; ResultCode keeps the
/// last Select.
class frmSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmSearch(QWidget* parent = nullptr);

    void setSearchCaption(const QString& caption) { m_searchCaption = caption; }
    void setQuery(const session::ProcedureCall& query) { m_query = query; }
    void setCriteria(const QString& criteria) { m_criteria = criteria; }
    void setDisableSearch(bool disable) { m_disableSearch = disable; }
    bool DisableSearch() const { return m_disableSearch; }
    QString Criteria() const { return m_criteria; }

    bool Valid() const { return m_valid; }
    QString ResultCode() const { return m_resultCode; }

    /// Loads the list with the inputs set, shows the dialog modally, then resets the inputs.
    int exec() override;

    QLabel*        lblHospital{};
    QLabel*        lblTitle{};
    QLabel*        lblSTitle{};
    QLineEdit*     txtSearchStr{};
    QGroupBox*     fraDispWindow{};
    ui::FlexGrid*  grdDispWindow{};
    QPushButton*   cmdSelect{};
    QPushButton*   cmdCancel{};
    QLabel*        lblHelpTip{};

public slots:
    void reject() override;   // Esc is Cancel

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void LoadSearchResults();
    void txtSearchStr_KeyDown(int& keyCode, int shift);
    void txtSearchStr_Change();
    void grdDispWindow_RowColChange();
    void grdDispWindow_DblClick();
    void grdDispWindow_KeyPress(int& keyAscii);
    void cmdSelect_Click();
    void cmdCancel_Click();
    void resetInputs();
    bool hasDataRows() const;

    QString m_searchCaption;
    session::ProcedureCall m_query;
    QString m_criteria;
    bool m_disableSearch = false;
    bool m_valid = false;
    QString m_resultCode;
    bool m_loading = false;
};
