#pragma once
#include <QDialog>

#include <optional>

#include "session/WindowSave.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui { class FlexGrid; }

/// The unit's dialysis machines: lists them by the beginning of their
/// description, adds one under the next free code and changes a machine's
/// description and active flag. Nothing is deleted. Shown modally with exec().
class frmBuildMachine : public QDialog {
    Q_OBJECT
public:
    /// Closing over typed, unsaved work asks first, however the window is closed.
    void done(int result) override;
    explicit frmBuildMachine(QWidget* parent = nullptr);

    /// Reloads the list from the search box.
    void LoadData();
    /// Sets the list's column widths.
    void Grid_Init();

    QLineEdit* txtSearch{};
    QPushButton* cmdSearch{};
    QGroupBox* Frame1{};
    ui::FlexGrid* MSHFlexGrid1{};
    QGroupBox* Frame2{};
    QLabel* Label1{};
    QLineEdit* txtCode{};
    QLabel* Label2{};
    QLineEdit* txtDescription{};
    QCheckBox* chkActive{};
    QPushButton* cmdAdd{};
    QPushButton* cmdSave{};
    QPushButton* cmdEdit{};
    QPushButton* cmdCancel{};
    QPushButton* cmdClose{};

    /// What one try of the machine's save sends: the code box ("New" for an add) and the values.
    struct SentMachine {
        QString code;
        QString description;
        QString status;
    };
    /// A try as the matching of stored tries reads it: the description and the
    /// status, as the nurse reads them; the code is the machine's identity.
    static session::Tried tried(const SentMachine& sent);

private:
    void Form_Load();
    void cmdAdd_Click();
    void cmdSave_Click();
    void cmdEdit_Click();
    void cmdCancel_Click();
    void MSHFlexGrid1_Click();
    void txtSearch_KeyPress(int& keyAscii);
    bool saveMachine(const QString& description, const QString& status);
    void afterSave();
    session::WindowSave::StoredSince storedSince(const QString& reference, const SentMachine& sent);

    session::SaveOf<SentMachine>* m_save{};   // the machine's save, known by its own key
    /// The machine as a stored try wrote it (its code drawn): the next save changes
    /// it only while it is so.
    std::optional<SentMachine> m_storedTry;
};
