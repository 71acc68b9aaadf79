#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui { class FlexGrid; }
namespace session { template <class Sent> class SaveOf; }

namespace requests {

/// "Nurse Pending Requests": the supply and medicine request lines of the
/// patients found by last name; Save and Print charges the chosen line once and
/// prints its charge slip, or prints the slip again for a line charged before.
class frmPendingList : public QDialog {
    Q_OBJECT
public:
    explicit frmPendingList(QWidget* parent = nullptr);

    QLabel* lblHeader{};
    QLineEdit* txtSearch{};
    QPushButton* cmdSearch{};
    QCheckBox* chkView{};
    ui::FlexGrid* grdPendingList{};
    QPushButton* cmdPending{};   ///< "cmdPending_0", "&Save and Print"
    QPushButton* cmdClose{};

    void cmdSearch_Click();
    /// Charges or reprints the selected line; true when it did.
    bool cmdPending_Click();

protected:
    void reject() override;

private:
    bool chargeRow(int row, QString& slip);
    void printSlip(const QString& slip);
    QByteArray chosenLine() const;   ///< the key of the request line chosen
    QString chosenRequest() const;   ///< the request line chosen, as the nurse reads it
    void markCharged(const QByteArray& line, const QString& slip);

    // What a charge's try sends: the request line's key, and the line as the nurse reads it.
    struct ChargeTry {
        QByteArray line;
        QString told;
    };
    session::SaveOf<ChargeTry>* m_save{};   ///< the chosen line's charge, under a key of its own
};

} // namespace requests
