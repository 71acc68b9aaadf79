#pragma once
#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class frmFinal;

/// One department's examination picker (rehabilitation medicine, CT scan,
/// pulmonary, audiometry, nuclear medicine, heart station): a sorted list with a
/// tick per examination. A tick orders the examination into the workspace's orders
/// grid, an untick removes its line, "&Exit" unticks the department in the
/// workspace's other-departments list and hides the picker.
class frmExamPicker : public QDialog {
    Q_OBJECT
public:
    /// What tells the six pickers apart.
    struct Layout {
        const char* window;      ///< "frmPTFile", ...
        const char* caption;     ///< "PTExaminations", ...
        const char* dept;        ///< "PT", ...
        const char* catalogue;   ///< "STATION..PTExams", ...
        const char* list;        ///< "lstListPT", ...
        const char* box;         ///< "txtPtDept", ...
        const char* exit;        ///< "cmdPTExit", ...
    };
    static const Layout kLayouts[6];

    frmExamPicker(const Layout& layout, frmFinal& workspace);

    const Layout& pickerLayout() const { return m_layout; }
    QListWidget* list{};        ///< the examination list ("lstListPT", ...)
    QLineEdit* departmentBox{}; ///< hidden: the department's item of the other-departments list
    QPushButton* exitButton{};

    /// Sets the picker's department flag for the item last clicked.
    void IsExamOrdered();
    /// Removes the line of the item last clicked from the orders grid.
    void RemoveExamOrder();
    /// The list's click: orders or removes the clicked examination.
    void list_Click(QListWidgetItem* item);
    /// "&Exit": unticks the department in the other-departments list and hides.
    void cmdExit_Click();

protected:
    void reject() override {}

private:
    const Layout& m_layout;
    frmFinal& m_workspace;
    QString m_lastItem;
    bool m_ordered = false;
};
