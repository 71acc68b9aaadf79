#pragma once
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <array>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVariant;
namespace ui { class ListView; }
namespace db { class Recordset; }
namespace hospitaldb { struct Read; }
namespace session { struct UserRights; }

/// The unit's patient list: the active dialysis registrations, searched by last
/// name, hospital number and admission number. A click makes a row the current
/// patient of the whole program; four link labels edit, revoke, send to
/// receivable entry or discharge the current patient. A child window of the main
/// window's MDI area; the main window reads its selected row, writes its counters
/// and shows its loading notice.
class frmHemoPatients : public QWidget {
    Q_OBJECT
public:
    explicit frmHemoPatients(QWidget* parent = nullptr);

    /// The window's opening steps: the unit's settings, the labels the settings
    /// and rights allow, then the whole list.
    void Form_Load();
    /// Each time the window becomes the active one: the labels the rights allow.
    void Form_Activate();
    /// The links the signed-in employee's rights allow (after another employee unlocks, too).
    void applyRights();
    /// The list in the main window; null when none is loaded.
    static frmHemoPatients* existing();
    /// Highlights the row of the main window's panel's patient and numbers it in
    /// "Record No."; without that row nothing is highlighted, and when the row was
    /// this list's choice, the panel and the session's current patient are cleared.
    void followPanel();
    /// Chooses the stay's row as a click on it does; a stay the list does not show
    /// leaves the panel as followPanel leaves it.
    void chooseStay(const QString& hospNum, const QString& idNum);
    /// The same with the person's PWD number read already (reloadReadingPwd).
    void chooseStay(const QString& hospNum, const QString& idNum, const db::Recordset& pwdRead);
    /// Command2_Click, with the PWD number of the person `hospNum` read in the same
    /// round trip for a chooseStay of that person right after: its answer.
    db::Recordset reloadReadingPwd(const QString& hospNum);
    /// Makes the list show the stay: a stay its search texts leave out (a newly
    /// registered one) clears them and reloads the whole list.
    void showStay(const QString& hospNum, const QString& idNum);
    /// Reloads the list from the three search boxes.
    void Load_Patient();

    /// Which columns a fill makes: the window's nine (two hidden), or the main
    /// window's seven (its "Discharge Date" a little wider).
    enum class ListColumns { Window, MainWindow };
    /// Fills the list from the server with the search texts given. A failing query
    /// leaves the rows that were there.
    void fillList(ListColumns columns, const QString& lastName, const QString& hospNum, const QString& idNum);
    /// The same with the list read already (listRead's procedure).
    void fillList(ListColumns columns, const db::Recordset& list);
    static hospitaldb::Read listRead(const QString& lastName, const QString& hospNum, const QString& idNum);

    void ShowLoadingPanel();
    void HideLoadingPanel();

    /// A list cell as text, Null as empty text; a date column's values in the
    /// workstation's general date form.
    static QString cellText(const QVariant& value, bool isDate = false);

    // Rights of the signed-in employee, read with the rights row.
    void LoadRevokeEditRights(const QString& employeeCode);
    void LoadEditReceivableRights(const QString& employeeCode);
    void showRevokeEditRights(const session::UserRights& rights);
    void showEditReceivableRights(const session::UserRights& rights);
    /// True when the stay's registration is marked registered ("Y"); no row is no registration.
    static bool IsHemoRegistered(const QString& idNum);
    /// True when the stay's net total of the unit's charges is above 0.
    static bool HasKidneyCharges(const QString& hospNum, const QString& idNum);

    /// Makes a stay the current patient, as a pick in the list does: the session's
    /// current and selected numbers, and the main window's selected-patient panel
    /// (numbers, name, billing date, patient type), shown.
    static void selectPatient(const QString& hospNum, const QString& idNum, const QString& patientName,
                              const QString& billingDate, const QString& patientType);

    // The handlers, public so that other windows and tests press them as a user would.
    void vkcmdSearch_Click();
    void Command2_Click();
    void vkCmdClear_Click();
    void cmdClear_Click();
    void ListView1_Click();
    void ListView1_ColumnClick(int column);
    void ListView1_MouseDown(int button, int shift, int x, int y);
    void lblEdit_Click();
    void lblReceivableEntry_Click();
    void lblRevoke_Click();
    void lblDischarge_Click();
    void Timer1_Timer();

    // The search panel
    QLabel* Label6{};
    QLabel* Label3{};
    QLabel* Label4{};
    QLabel* Label5{};
    std::array<QLineEdit*, 3> txtSearch{};   ///< "txtSearch(0)" last name, (1) hospital #, (2) admission #
    QPushButton* vkcmdSearch{};
    QPushButton* vkCmdClear{};
    QPushButton* Command2{};                 ///< hidden: the search other windows press
    QPushButton* cmdClear{};                 ///< hidden

    // The record counter
    QLabel* Label2{};
    QLabel* LblRecNo{};
    QLabel* lblRecordTotal{};

    // The action links, each over its rounded rectangle
    QFrame* Shape1{};
    QLabel* lblEdit{};
    QFrame* Shape2{};
    QLabel* lblReceivableEntry{};
    QFrame* Shape3{};
    QLabel* lblRevoke{};
    QFrame* Shape4{};
    QLabel* lblDischarge{};

    QGroupBox* fraLoad{};
    QLabel* Label19{};
    QLabel* Label1{};
    ui::ListView* ListView1{};
    QLabel* Image1{};
    /// The list's 16 by 16 images, by key: "a" (a patient), "blank", "up" and "down".
    QHash<QString, QIcon> ImageList2;
    QTimer* Timer1{};

    // Window-level state
    bool HasEditRight = false;
    bool HasRevokeRight = false;
    bool HasReceivableRight = false;
    /// When the list was last filled; the timer reloads five minutes after it.
    QDateTime LastLoadAt;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSearchPanel();
    void chooseHighlightedRow();
    // A click on the highlighted row; its person's PWD number read already when given.
    void chooseHighlighted(const db::Recordset* pwdRead);
    void chooseStay(const QString& hospNum, const QString& idNum, const db::Recordset* pwdRead);
    void buildLinks();
    void showPicture();

    QPixmap m_picture;   // Image1's picture as read, before it is fitted to the window's height
    /// Runs a handler; a database failure is shown and leaves the window usable.
    void guarded(void (frmHemoPatients::*fn)());
    void placeInMainWindow();

    bool m_activationHooked = false;
    // The stay last chosen in this list: when its row is gone, the choice is cleared.
    QString m_chosenHospNum, m_chosenIdNum;
    bool m_sortDescending = false;
};
