#pragma once
#include <QDateTime>
#include <QString>

#include <functional>

#include "platform/text/Money.h"

namespace db { class Connection; }

namespace Talvex {

/// Prices and stock of the item last found.
struct Inventory {
    text::Money SellingPriceIn;    ///< in-patient price
    text::Money SellingPriceOut;   ///< out-patient price
    double StockOnHand = 0;
};

/// A generic name the pharmacy may be asked for instead of an item.
struct GenericRecord {
    QString GenericName;
    QString ClassificationName;
};

/// One stock movement: an issue (positive quantity and amount) or a reversal
/// (negative). RefNum is the charge slip.
struct StockMovement {
    QString HospNum;
    QString IdNum;
    QString ItemID;
    QDateTime TransDate;
    QString RefNum;
    double Quantity = 0;
    text::Money Amount;
    QString UserID;
    QString Dosage;
    QString LocationID;
    QString RoomID;
    QString InventoryType;        ///< "CS" supplies, "PH" medicines
    QString StockCardRevenueID;   ///< "CS" or "PH"
    QString TransType;            ///< "D" on the reversal of a charge, else empty
    QString PatientType;          ///< "I" or "O"
    QString PackageID;
};

/// The drug component of the hospital system: finds a medicine or supply at a
/// stock location with its prices and stock, and records stock movements, each
/// of which moves the location's stock on hand. Statements run on the caller's
/// connection and join its transaction; errors reach the caller as db::Error.
class clsDrug {
public:
    using ConnectionSource = std::function<db::Connection*()>;
    explicit clsDrug(ConnectionSource source);

    /// True when the item (its code, letter case aside) is an active item stocked
    /// at the location; DrugCode, DrugName and Invent then describe it until the
    /// next search. False clears them. The visit number of the four-value form
    /// does not change the answer.
    bool SearchDrug(const QString& itemCode, const QString& locationID, const QString& idNum = {});
    QString DrugCode;
    QString DrugName;
    Inventory Invent;

    /// True when the code (letter case aside) is that of a generic name;
    /// Generic then holds its name and classification, otherwise it is cleared.
    bool SearchGeneric(const QString& genericCode);
    GenericRecord Generic;

    /// True when the item exists at the location but is inactive.
    bool IsInactive(const QString& itemCode, const QString& locationID);

    /// Stores the movement in the stock card and moves the location's stock on
    /// hand by its quantity (an issue lowers it, a reversal raises it). An item not
    /// stocked at the location is a db::Error.
    void AppendStockCard(const StockMovement& movement);

private:
    db::Connection& connection();
    ConnectionSource m_source;
};

} // namespace Talvex
