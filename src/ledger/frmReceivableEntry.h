#pragma once
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui { class FlexGrid; }

namespace ledger {

/// "Receivable Entry List": the stays open to late charges, by last name or by
/// number. A child of the main window: while it is open the main window is in
/// receivable mode and a picked stay becomes its patient; every way of closing
/// it ends the mode.
class frmReceivableEntry : public QWidget {
    Q_OBJECT
public:
    explicit frmReceivableEntry(QWidget* parent = nullptr);
    ~frmReceivableEntry() override;

    QGroupBox* Frame1{};
    QLabel* Label1{};
    QLineEdit* txtSearch{};
    QPushButton* cmdSearch{};
    QLabel* Label2{};
    QLineEdit* txtSearchbyIdnum{};
    QPushButton* cmdSearchIdnum{};
    QGroupBox* Frame2{};
    ui::FlexGrid* mshflexList{};
    QPushButton* cmdClose{};

    void cmdSearch_Click();
    void cmdSearchIdnum_Click();
    void mshflexList_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void LoadReceivablePatientList();
    void layOutList();
    void fillList(const QString& procedure, const QString& text);
    void holdMainButtons();
    void endReceivableMode();

    // The main window's buttons that receivable mode holds, as found at the
    // opening, and whether each was enabled then (by the user's rights).
    std::array<QPointer<QPushButton>, 5> m_heldButtons;
    std::array<bool, 5> m_wasEnabled{};
    QPointer<QPushButton> m_postCharge;
    QPointer<QWidget> m_main;
    bool m_modeOn = false;
    QStringList m_listed;   ///< the search (procedure, text) whose patients the list shows
};

} // namespace ledger
