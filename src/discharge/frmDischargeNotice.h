#pragma once
#include <QDialog>
#include <QIcon>
#include <QMap>
#include <QString>

class QLabel;
class QPushButton;
namespace ui { class ListView; }

/// "Discharge Notice": every discharge notice of the unit, each marked open (not
/// cleared) or cleared. Select hands the chosen notice's admission number to the
/// opener; Close hands nothing.
class frmDischargeNotice : public QDialog {
    Q_OBJECT
public:
    explicit frmDischargeNotice(QWidget* parent = nullptr);

    ui::ListView* lvwRequest{};
    QPushButton* cmdSelect{};
    QPushButton* cmdClose{};
    QPushButton* cmdPrint{};
    QLabel* imgOpen{};
    QLabel* imgClear{};
    /// The two pictures, by the keys "open" and "clear".
    QMap<QString, QIcon> imlStatus;

    // What the opener reads once the list has closed; every opening resets them.
    const QString& IdNum() const { return m_idNum; }
    bool Valid() const { return m_valid; }

    void cmdSelect_Click();
    void cmdClose_Click();
    void cmdPrint_Click() {}

private:
    void Form_Load();

    QString m_idNum;
    bool m_valid = false;
};
