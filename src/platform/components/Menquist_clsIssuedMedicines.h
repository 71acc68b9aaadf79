#pragma once
#include <QString>

#include <functional>

namespace db { class Connection; class Recordset; }

namespace Menquist {

/// The hospital system's list of what was issued to a stay: medicines or
/// supplies by charge slip, each with what the stay still holds of it (issues
/// less reversals, posted returns and pending return requests).
class clsIssuedMedicines {
public:
    using ConnectionSource = std::function<db::Connection*()>;
    explicit clsIssuedMedicines(ConnectionSource source);

    /// True lists medicines, false supplies.
    bool DrugsORCSR = true;

    /// Lists the stay's issued items for the nurse to choose; the chosen code, or
    /// "" when none was chosen (ChargeSlip and IssuedQuantity are then emptied).
    /// The list opens on the first item whose code the typed text begins, with
    /// none highlighted when the text begins none.
    QString ListIssuedbyDrugs(const QString& idNum, const QString& title, const QString& typed = {});
    /// The same, limited to the items of one charge slip; the patient's name heads the list.
    QString ShowList(const QString& idNum, const QString& chargeSlip, const QString& patientName,
                     const QString& typed = {});
    /// Looks up one item of the stay afresh: on the given charge slip, or on the
    /// one slip that still holds some of it when none is given. False, with
    /// ChargeSlip and IssuedQuantity emptied, when the stay holds none of it there,
    /// or when no slip is given and several hold it (OnSeveralSlips): the code
    /// then names more than one issue, and the list lets the user say which.
    bool Resolve(const QString& idNum, const QString& chargeSlip, const QString& itemCode);
    bool OnSeveralSlips = false;   ///< the last Resolve found the item on more than one slip
    /// True when the list (of one charge slip, when given) would open on an item
    /// the typed text names: its code begins with it, or its name or description holds it.
    bool Lists(const QString& idNum, const QString& chargeSlip, const QString& typed);

    QString ChargeSlip;          ///< of the item chosen or resolved last
    double IssuedQuantity = 0;   ///< what the stay still holds of it on that slip

private:
    db::Recordset issued(const QString& idNum, const QString& chargeSlip, const QString& itemCode);
    QString choose(const QString& title, const db::Recordset& rows, const QString& typed);
    ConnectionSource m_source;
};

} // namespace Menquist
