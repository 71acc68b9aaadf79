#pragma once
#include <QDialog>
#include <QString>

#include <map>

#include "platform/ui/EntryGrid.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmFinal;

namespace workspace {

/// The entry grid of the examination request entry: CODE, STAT and REMARKS are
/// typed, Enter on CODE looks the examination up in the department's catalogue.
class RequestEntryGrid : public ui::EntryGrid {
    Q_OBJECT
public:
    RequestEntryGrid(ui::FlexGrid* grid, QLabel* prompt, QLineEdit* dept, frmFinal& workspace, QObject* parent);

    bool Check_Code(const QString& code) const override;
    bool Check_Code_Exist(const QString& code) const;
    void DeleteRow(int row) override;
    bool enterStep(int col) override;
    /// The examination lookup of the current line; false when it found nothing or
    /// the line failed a check (and was emptied).
    bool lookUp();
    /// True when the line holds the examination its lookup found.
    bool lookedUp(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emptyLine(int row);
    QLineEdit* m_dept;
    frmFinal& m_workspace;
};

} // namespace workspace

/// "Request Entry": examinations of one department typed by code or first letters,
/// looked up with their rate; "&Accept" copies the looked-up lines into the
/// workspace's orders grid.
class frmRequest : public QDialog {
    Q_OBJECT
public:
    explicit frmRequest(frmFinal& workspace);

    /// The department as the other-departments list gives it; kept from one showing to the next.
    static QString Department;

    QGroupBox* fraReq{};
    ui::FlexGrid* mshflexEntry{};
    QLineEdit* txtEntry{};
    QGroupBox* fraMessage{};
    QLabel* lblMessage{};
    QLineEdit* txtDept{};
    std::map<int, QPushButton*> cmdOption;   ///< 0 "&Accept", 1 exit, 2 "&Delete"
    workspace::RequestEntryGrid* entry{};

    void cmdOption_Click(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}

private:
    void Form_Load();
    void cmdDelete_Click();
    void cmdAccept_Click();
    frmFinal& m_workspace;
};
