#pragma once
#include <QString>

#include <array>
#include <optional>

#include "charging/ChargeLine.h"
#include "platform/text/Money.h"

#include <QList>

namespace db { class Connection; class Recordset; struct Statement; }

// The unit's price rules for charge lines: pure functions of the patient's facts,
// the unit's pricing switches and the item's rates, with the loaders that read
// those facts and rates for one line.
namespace charging {

/// What the price rules test about the patient, read when the line is priced.
struct PatientFacts {
    QString idNum;                       ///< the charge window's number, untrimmed
    bool inpatient = false;              ///< the main window's patient type is "I"
    QString sessionClass;                ///< the session's price class letter
    bool hmo = false;                    ///< the account's company is an HMO
    bool icu = false;                    ///< the admission's room is in ICU, NUR, PICU or NICU
    bool er = false;                     ///< the visit came through the emergency room
    QString roomClass = QStringLiteral("A");   ///< the admission's room class; "A" without one
    QString accountNum;                  ///< "" without an open stay or account
    double accountMarkup = 0;            ///< the company's markup percentage, 0 without one
    bool senior = false;                 ///< the patient is a senior citizen (the class-rate rule reads it)

    /// An outpatient visit: the number ends in "B".
    bool isVisit() const;
};

/// The unit's pricing switches, as the settings read them last.
struct PricingSettings {
    bool allowhmosocializedpricing = false;
    bool IsAllowHmoPriceToAllpatients = false;
    bool IsAllowERRate = false;
};

/// A service's rates: by price class A to K, the HMO rates by class, and the
/// intensive-care rates.
struct ServiceRates {
    std::array<text::Money, 11> rate{};
    std::array<text::Money, 11> hmoRate{};
    text::Money hmoIcuRate;
    text::Money icuRate;
};

/// A unit price as the grid shows it: a rate read from the price table is shown
/// "####.00" (".50" below one), one handed over by a component as a plain number.
struct Price {
    text::Money amount;
    bool formatted = false;
    bool twoPlaces = false;   ///< shown "0.00" (the class-rate rule)
    QString text() const;
    bool operator==(const Price&) const = default;
};

/// Which rule prices a service. The receivable entry's differs where the unit
/// socializes its prices: an HMO inpatient in intensive care pays the HMO ICU
/// rate, an HMO inpatient the HMO rate of the room's class (A to J), any other
/// inpatient the rate of the room's class (A to I), and an HMO visit its HMO rate
/// whatever the emergency-rate switch says.
/// The class-rate rule (the older receivable entry) ignores the switches: a
/// service costs the rate of the session's price class ("A" for an outpatient,
/// the room's class for an inpatient), A to H, and nothing in any other class; a
/// medicine or supply the in-patient price for a senior citizen, else the
/// out-patient price.
enum class PriceRule { Charge, Receivable, RoomClass };

/// The unit price of a service line; nothing when no rule gives one (the cell
/// then keeps what it held).
std::optional<Price> servicePrice(const PatientFacts& patient, const PricingSettings& settings,
                                  const ServiceRates& rates, PriceRule rule = PriceRule::Charge);

/// The unit price of a medicine or supply: the in-patient price, except for an
/// outpatient visit that is not on an HMO account.
Price stockPrice(const PatientFacts& patient, text::Money sellingPriceIn, text::Money sellingPriceOut,
                 PriceRule rule = PriceRule::Charge);

/// A line's amount with the stat surcharge (a percentage) added.
text::Money statAmount(text::Money base, double ratePercent);

/// Quantity times unit price, both converted as whole numbers; nothing when
/// either text is not a number.
std::optional<text::Money> lineAmount(const QString& quantity, const QString& unitPrice);

/// A number as plain text: no grouping, no trailing zeros ("220", "220.5").
QString plainNumber(text::Money amount);

/// Recomputes the amounts of the lines after a line was marked stat: each line
/// with an item code gets unit price times quantity, plus the surcharge when its
/// stat is "Y" (its stat rewritten "Y" or "N"). A doctor's fee is only
/// reformatted; a discount line and a package line keep the amounts they carry.
void applyStatSurcharge(QList<ChargeLine>& lines, double ratePercent, const QString& packageDept);

// Loaders on the session's connection.
/// The receivable rule also finds the account of a discharged stay.
PatientFacts loadPatientFacts(const QString& idNum, bool inpatient, const QString& sessionClass,
                              PriceRule rule = PriceRule::Charge);
/// The rates of a department's service; all zero when the service has no row.
ServiceRates loadServiceRates(const QString& section, const QString& item);
/// The unit's stat surcharge percentage; 0 without a settings row.
double loadStatRate();
/// The patient's master record says a senior citizen (SeniorCitizen true or 1);
/// false without a record.
bool isSeniorCitizen(const QString& hospNum);
/// The read behind it, and its answer, for a window that reads it with its own.
db::Statement seniorCitizenQuery(const QString& hospNum);
bool isSeniorCitizen(const db::Recordset& senior);

} // namespace charging
