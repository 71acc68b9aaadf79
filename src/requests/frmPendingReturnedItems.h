#pragma once
#include <QDialog>
#include <QString>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
namespace ui { class FlexGrid; }

// The return requests of one stay, with those still pending in black; an
// authorised user revokes a pending one with a reason.
class frmPendingReturnedItems : public QDialog {
    Q_OBJECT
public:
    explicit frmPendingReturnedItems(QWidget* parent = nullptr);

    /// Every blank is taken out of the number.
    void setIdNum(const QString& v);
    void setHospNo(const QString& v) { m_hospNo = v; }
    void setRoom(const QString& v) { m_room = v; }
    void setStation(const QString& v) { m_station = v; }
    void setPName(const QString& v) { m_pName = v; }
    void setDoctor(const QString& v) { m_doctor = v; }
    void setAge(const QString& v) { m_age = v; }
    void setSex(const QString& v) { m_sex = v; }

    void Form_Load();
    int exec() override;

    std::array<QLabel*, 10> lblPatInfo{};
    QGroupBox*    fraPatInfo{};
    QGroupBox*    Frame1{};
    ui::FlexGrid* grdPending{};
    QPushButton*  cmdRefresh{};
    QPushButton*  cmdRevoke{};
    QPushButton*  cmdClose{};

    void cmdRefresh_Click();
    void cmdRevoke_Click();

private:
    void FormatPendingReturnsGrid();
    void LoadPendingReturns();
    void MarkNonPendingReturns();

    QString m_idNum, m_hospNo, m_room, m_station, m_pName, m_doctor, m_age, m_sex;
};
