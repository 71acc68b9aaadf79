#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

/// The supervisor password gate in front of the rights editor and the audit
/// trail viewer. The caller may set GetForm, shows the gate modally and reads
/// DeleteOK afterwards. The password is checked on the database side against
/// the hospital row's stored hash; it is never read into the program.
class frmDeletePassword : public QDialog {
    Q_OBJECT
public:
    /// Windows the gate opens itself after a correct password.
    enum Form { OpenNothing = 0, OpenUserSetting = 2, OpenTrails = 4 };

    explicit frmDeletePassword(QWidget* parent = nullptr);

    /// For one showing: 0 again once the gate has closed.
    int GetForm() const { return m_getForm; }
    void setGetForm(int form) { m_getForm = form; }
    /// True only after a correct password in the last showing.
    bool DeleteOK() const { return m_deleteOK; }
    void setDeleteOK(bool ok) { m_deleteOK = ok; }
    bool CanAccess() const { return false; }

    QLineEdit* txtPassword{};
    QPushButton* cmdEnter{};

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Activate();
    void cmdEnter_Click();
    void openForm(int form);

    int m_getForm = OpenNothing;
    bool m_deleteOK = false;
};
