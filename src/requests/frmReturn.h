#pragma once
#include <QDialog>
#include <QString>

#include "platform/text/Money.h"
namespace requests { struct ReturnSend; }
#include "session/WindowSave.h"

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
namespace ui { class FlexGrid; }

class ReturnEntryGrid;

// Returns of medicines (pharmacy, location "20") or supplies (central supply,
// "21") issued to a stay: the nurse picks issued items line by line, types the
// quantity returned and a reason, and sends the lines as return requests under
// one credit memo. The opener sets isCSRMode, PatientID and ReturnOrAdjustment,
// then shows the window.
class frmReturn : public QDialog {
    Q_OBJECT
public:
    explicit frmReturn(QWidget* parent = nullptr);
    ~frmReturn() override;

    void setIsCSRMode(bool supplies) { m_isCSRMode = supplies; }
    bool isCSRMode() const { return m_isCSRMode; }
    QString PatientID() const { return m_patientID; }
    void setPatientID(const QString& id) { m_patientID = id; }
    int ReturnOrAdjustment() const { return m_returnOrAdjustment; }
    void setReturnOrAdjustment(int mode) { m_returnOrAdjustment = mode; }

    /// Loads the window for the properties set; exec() runs it first.
    void Form_Load();
    int exec() override;

    std::array<QLabel*, 10> lblPatInfo{};   // "lblPatInfo(0)" … "lblPatInfo(9)"
    QGroupBox*   fraPatInfo{};
    QGroupBox*   fraEntry{};
    ui::FlexGrid* flexMSEntry{};
    ui::FlexGrid* mshflexReturnDrugs{};
    QToolButton* cmdEntry{};
    QWidget*     UpDown{};
    QPushButton* cmdPrintSave{};
    QPushButton* cmdClearRow{};
    QPushButton* cmdClose{};
    QPushButton* cmdPosted{};
    QPushButton* cmdRevoke{};
    QPushButton* cmdSave{};

    // The line rules.
    bool IsReturnRowSendable(int row) const;
    bool IsReturnRowBlank(int row) const;
    bool HasSendableReturnRows() const;
    QString ComputeReturnTotal() const;
    int FindReturnRow(const QString& code, const QString& chargeSlip) const;

    // The editor's steps (the grid's keys and buttons call them; tests too).
    void Commit();
    void Pick();
    void UpDown_Up();
    void UpDown_Down();
    void cmdClearRow_Click();
    void cmdPrintSave_Click();
    void cmdRevoke_Click();
    void cmdPosted_Click();
    void cmdClose_Click();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class ReturnEntryGrid;
    void setCreditMemoLabel(const QString& number);
    void clearEntryLines(int firstColumn);
    void hideEditor();
    void updateButtons();
    void CopySendableReturnRows();
    bool SaveReturns();
    // What a send of the lines now copied for it sends, each line with its identity.
    requests::ReturnSend sendOnScreen() const;
    // A line's cells emptied and its identity forgotten.
    void clearRow(int row);
    // The entry line of an identity (0: none on screen).
    int rowOfLine(session::LineId id) const;
    // A send in doubt found stored after the lines were changed since (see session::WindowSave::setStoredSince).
    session::WindowSave::StoredSince storedSince(const QString& memo, const requests::ReturnSend& sent);
    QString cell(int row, int col) const;
    text::Money creditOfRow(int row, const QString& slip, const QString& code, const QString& quantity) const;
    void refreshCredits(const QString& slip, const QString& code, int fromRow);
    QString GetActualAmount(const QString& chargeSlip, const QString& code) const;
    bool HasPendingReturn(const QString& idNum, const QString& chargeSlip, const QString& code) const;
    bool confirmUnsavedExit();

    std::unique_ptr<ReturnEntryGrid> m_entry;
    bool m_isCSRMode = false;
    QString m_patientID;
    int m_returnOrAdjustment = 1;
    bool m_returnsSent = false;
    QString m_sentMemo;   ///< the credit memo the last send wrote
    QString m_typedReason;   ///< the reason typed at a validation that ended in no send
    session::SaveOf<requests::ReturnSend>* m_save{};   ///< the send's save, known by its own key
};
