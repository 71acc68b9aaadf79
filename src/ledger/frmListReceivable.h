#pragma once
#include <QDialog>

#include "charging/ChargeLine.h"
#include "ledger/ReceivableStay.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace charging { struct ListedCharge; }
namespace ui { class FlexGrid; }

namespace ledger {

/// "List of Receivable Charges": the late charges of a stay, one line at a time
/// revoked by a validated user who may cancel charges.
class frmListReceivable : public QDialog {
    Q_OBJECT
public:
    explicit frmListReceivable(const ReceivableStay& stay, QWidget* parent = nullptr);

    QGroupBox* Frame1{};
    ui::FlexGrid* grdCharges{};
    QLabel* lblMessage{};
    QPushButton* cmdCancel{};

    /// Loads or reloads the list.
    void ListCharges();
    /// Revokes the charge of the grid's current row.
    void CancelCharges();

private:
    void layOutList();   ///< the list emptied under its columns
    void setWidths();
    charging::ChargeContext context() const;
    charging::ListedCharge selectedCharge() const;

    ReceivableStay m_stay;
};

} // namespace ledger
