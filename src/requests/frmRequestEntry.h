#pragma once
#include <QDialog>
#include <QHash>

#include <array>
#include <utility>

#include "requests/RequestSave.h"
#include "session/WindowSave.h"

class QLabel;
class QPushButton;

namespace ui { class FlexGrid; }

namespace requests {

class RequestEntryGrid;

/// A supply or medicine request for one patient: the entry grid, Save, Delete,
/// Close and Reprint. The opener gives the patient; the lines go to that patient.
class frmRequestEntry : public QDialog {
    Q_OBJECT
public:
    frmRequestEntry(Kind kind, Patient patient, QWidget* parent = nullptr);
    ~frmRequestEntry() override;

    ui::FlexGrid* mshflexEntry{};
    QLabel* lblMessage{};
    QPushButton* cmdRePrint{};
    QPushButton* cmdSave{};   ///< "vkCmdSave" (supplies) or "vkCommand1" (medicines)
    QPushButton* vkcmdDelete{};
    QPushButton* vkcmdClose{};
    /// The older buttons below the window's edge, reached with Tab: "&Save",
    /// close (a picture) and "&Delete" ("cmdMedOption(0)" .. "cmdMedOption(2)").
    std::array<QPushButton*, 3> cmdMedOption{};

    RequestEntryGrid& entry() { return *m_entry; }
    const Patient& patient() const { return m_patient; }

    /// Saves the complete rows; true when they were saved (the window then closes).
    bool save();
    /// The request form of a numbered request of this window's type.
    void printRequestForm(const QString& requestNumber, const QString& caption);
    /// 0 saves as "&Save" does, 1 closes (the pharmacy window asks first), 2 the older delete.
    void cmdMedOption_Click(int index);

    /// Asks before closing over typed, unsaved lines (a save closes without asking).
    void done(int result) override;

private:
    void cmdRePrint_Click();
    // A save in doubt found stored after the lines were changed since (see session::WindowSave::setStoredSince).
    // What one try of the save sent, kept while it may be stored.
    struct RequestTry {
        QList<Line> lines;
        QString user;
    };
    session::WindowSave::StoredSince storedSince(const QString& reference, const RequestTry& sent);
    // What a stored try holds is printed and counted as stored: with nothing left on screen, the window closes.
    void goOnAfterStored();

    Kind m_kind;
    Patient m_patient;
    RequestEntryGrid* m_entry{};
    session::SaveOf<RequestTry>* m_save{};
    // Where each line a stored try sent is stored: its log-book line, by the line's identity.
    QHash<session::LineId, qint64> m_storedLines;
    // That try's request number, printed again when the next save holds changes alone.
    QString m_storedRequest;
};

/// "Central Supply Request Entry".
class frmCSREntry : public frmRequestEntry {
    Q_OBJECT
public:
    explicit frmCSREntry(Patient patient, QWidget* parent = nullptr);
};

/// "Pharmacy Request Entry".
class frmPHEntry : public frmRequestEntry {
    Q_OBJECT
public:
    explicit frmPHEntry(Patient patient, QWidget* parent = nullptr);
};

} // namespace requests
