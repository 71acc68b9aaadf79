#pragma once
#include <QWidget>

class QGroupBox;
class QLabel;
class QVariant;
namespace ui { class ListView; }

/// The unit's patient list: the active dialysis registrations. A child window
/// of the main window's MDI area; the main window reads its selected row,
/// writes its counters and shows its loading notice.
class frmHemoPatients : public QWidget {
    Q_OBJECT
public:
    explicit frmHemoPatients(QWidget* parent = nullptr);

    /// The window's opening steps: the unit's settings, then the list.
    void Form_Load();
    /// Reloads the list from the server.
    void Load_Patient();

    void ShowLoadingPanel();
    void HideLoadingPanel();

    /// A list cell as text, Null as empty text; a date column's values in the
    /// workstation's general date form.
    static QString cellText(const QVariant& value, bool isDate = false);

    ui::ListView* ListView1{};
    QGroupBox* fraLoad{};
    QLabel* Label19{};
    QLabel* Label1{};
    QLabel* Label2{};
    QLabel* LblRecNo{};
    QLabel* lblRecordTotal{};

protected:
    void resizeEvent(QResizeEvent* event) override;
};
