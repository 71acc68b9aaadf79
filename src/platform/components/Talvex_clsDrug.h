#pragma once
#include <QDateTime>
#include <QString>

#include <functional>
#include <utility>

#include "platform/text/Money.h"

#include "platform/db/Recordset.h"

namespace db { class Connection; struct Statement; }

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
    QString CreditMemoNum;        ///< the credit memo of a return
    QString Remarks;              ///< the reason of a return
    qint64 IssueID = 0;           ///< on a reversal: the issue (stock-card row) it takes units back from
    bool InPackage = false;       ///< an issue of an item billed inside a package's amount
};

/// The item's class in the hospital's formulary.
struct DrugClassification {
    QString ClassificationCode;   ///< "I" marks a class printed on credit-memo slips
    QString Classification;
};

/// The pharmacy's slip counters. The current number is the next one to be given
/// out; a send draws it inside its own transaction.
class SlipCounters {
public:
    using ConnectionSource = std::function<db::Connection*()>;
    explicit SlipCounters(ConnectionSource source) : m_source(std::move(source)) {}

    QString CurrentCreditMemo();
    /// Moves the credit-memo counter one step.
    void UpdateCreditMemo();
    QString CurrentAdjustmentSlip();

    /// The read behind both current numbers, for a window that reads it with its
    /// other reads, and the numbers it gives (the same refusal without a row).
    static db::Statement CurrentQuery();
    static QString CreditMemoOf(const db::Recordset& read);
    static QString AdjustmentSlipOf(const db::Recordset& read);

private:
    db::Connection& connection();
    ConnectionSource m_source;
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
    QString Description;
    QString GenericName;
    DrugClassification Classification;
    Inventory Invent;

    /// What the stay still holds of the item: every issue less its reversals,
    /// its posted returns and its pending return requests. 0: never issued.
    double QuantityIssued(const QString& idNum, const QString& itemCode);

    /// The medicines (ListPostedDrugs) or supplies (ListPostedCSR) moved for a
    /// stay, oldest first, one row per movement. Columns: 0 date, 1 reference (the
    /// charge slip, or the credit memo of a return), 2 location, 3 name, 4 code,
    /// 5 kind ("ISSUED", "Returned", "CANCELLED"), 6 quantity, 7 amount
    /// ("#,##0.00"), 8 encoder, 9 description, 10 charge slip, 11 remarks,
    /// 12 location code, 13 a line describing the movement.
    db::Recordset ListPostedDrugs(const QString& idNum, int unused = 2);
    db::Recordset ListPostedCSR(const QString& idNum, int unused = 2);

    SlipCounters ChargeSlip;
    /// True when the code (letter case aside) is that of a generic name;
    /// Generic then holds its name and classification, otherwise it is cleared.
    bool SearchGeneric(const QString& genericCode);
    GenericRecord Generic;

    /// True when the item exists at the location but is inactive.
    bool IsInactive(const QString& itemCode, const QString& locationID);

    /// Stores the movement in the stock card and moves the location's stock on
    /// hand by its quantity (an issue lowers it, a reversal raises it). An item not
    /// stocked at the location is a db::Error. Inside a transaction it is part of it.
    void AppendStockCard(const StockMovement& movement);

    /// The read of the item's stock rows at the location, for a save that reads
    /// it with its other reads; the movement is stored by the call below.
    static db::Statement StockRowsQuery(const QString& itemCode, const QString& locationID);
    /// AppendStockCard with the answer of StockRowsQuery already read: nothing
    /// of it waits for the database.
    void AppendStockCard(const StockMovement& movement, const db::Recordset& stockRows);

private:
    db::Connection& connection();
    db::Recordset listPosted(const QString& idNum, const QString& inventoryType);
    ConnectionSource m_source;
};

} // namespace Talvex
