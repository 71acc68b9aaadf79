#pragma once
#include <QWidget>

#include <array>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace ui { class ListView; class ListItem; }

/// "Patient Searching": the hospital's current registrations (or, on request,
/// earlier ones) by last name, hospital number or admission number. A click
/// makes a row the main window's current patient, a double-click registers its
/// stay for dialysis, the links open the nurse's workspace and "( New
/// Registration )" the master patient search. One instance, a child window of
/// the main window; other windows read its patient-type options.
class frmSearchPatient : public QWidget {
    Q_OBJECT
public:
    /// The one instance; created hidden, with its opening steps run, when there is none.
    static frmSearchPatient& instance();
    /// The instance when one exists; null otherwise.
    static frmSearchPatient* existing();
    /// Closes the instance when there is one, as the main window's patient-list
    /// commands and a saved registration do.
    static void unload();

    std::array<QRadioButton*, 3> optPatientType{};   ///< "optPatientType(0)" In, (1) Out, (2) the cash letter
    std::array<QLineEdit*, 3> txtSearch{};           ///< last name, hospital number, admission number
    QCheckBox* chkPrevious{};
    QPushButton* vkCommand1{};
    ui::ListView* ListView1{};
    std::array<QLabel*, 3> Label7{};                 ///< the workspace links
    QLabel* lblEdit{};
    QFrame* Shape1{};
    QLabel* lblHeader{};
    QGroupBox* Frame1{};
    QWidget* Picture1{};

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit frmSearchPatient(QWidget* parent = nullptr);
    void Form_Load();
    QString selectedLetter(bool previous) const;
    void LoadCurrentPatients(const QString& letter);
    void LoadPreviousPatients(const QString& letter);
    void loadRows(const QString& letter, bool withPicture);
    void optPatientType_Click(int index);
    void vkCommand1_Click();
    void txtSearch_KeyPress(int index, int& keyAscii);
    void txtSearch_GotFocus(int index);
    void ListView1_ColumnClick(int column);
    void ListView1_Click();
    void ListView1_DblClick();
    void ListView1_KeyPress(int& keyAscii);
    void Label7_Click(int index);
    void Label7_MouseMove(int index);
    void takeRow(const ui::ListItem& row);
    void lblEdit_Click();

    // The kind of stay the listed rows are ("I", "O" or "C"), set by the load
    // that listed them: what a chosen row is does not hang on a session value
    // another window may have written since.
    QString m_listedType;
};
