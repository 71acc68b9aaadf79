/*
 * Works out what a patient is charged for a service or a stock item, and the amounts of the lines
 * built from it. The load functions read the patient's facts and the item's rates from the
 * database; servicePrice and stockPrice then choose from those values without reading anything
 * more. The price rule and two settings decide which of four service schemes applies, and a scheme
 * that finds no fitting rate may return no price at all. A Price also carries how it is to be
 * written, since schemes differ in their decimals.
 */
#include "Pricing.h"

#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"
#include "session/Session.h"

namespace charging {

namespace {

// An aggregate without matching rows still returns one row holding null, which loadPatientFacts
// turns into "not HMO".
constexpr auto kIsHmo =
    "select max(coalesce(k.IsHMO, 0)) from ("
    "select AccountNum from Patient_Data..tbPatient where IdNum = ? "
    "union all select AccountNum from Patient_Data..tbOutPatient where IdNum = ?) a "
    "inner join Build_File..tbCoCompany k on k.AccountNum = a.AccountNum";

constexpr auto kIsEr =
    "select case when coalesce(ERNUM, '') <> '' then 'Y' else 'N' end as ERNUM "
    "from Patient_Data..tbOutPatient where IdNum = ?";

// The left join keeps the stay when its room is not on file; the class then falls back to "A" and
// the station is null.
constexpr auto kRoom =
    "select r.StationID, coalesce(r.RoomClassID, 'A') as RoomClassID from Patient_Data..tbPatient a "
    "left join Build_File..tbCoRoom r on r.RoomID = a.RoomID where a.IdNum = ?";

// The account of an open stay; with the first value 1 also of a discharged one
// (late charges go to discharged stays).
constexpr auto kAccount =
    "select a.AccountNum, coalesce(k.MarkupIn, 0) as Mark from Patient_Data..tbPatient a "
    "left join Build_File..tbCoCompany k on k.AccountNum = a.AccountNum "
    "where a.IdNum = ? and (? = 1 or a.DcrDate is null) "
    "union all "
    "select a.AccountNum, coalesce(k.MarkupOut, 0) from Patient_Data..tbOutPatient a "
    "left join Build_File..tbCoCompany k on k.AccountNum = a.AccountNum "
    "where a.IdNum = ? and (? = 1 or a.DcrDate is null)";

// loadServiceRates reads these columns by position: 0 to 10 are rates A to K, 11 to 21 the HMO
// rates A to K, 22 the HMO ICU rate and 23 the ICU rate. Reordering the list without changing that
// function would misprice silently.
constexpr auto kRates =
    "select RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH, RateI, RateJ, RateK, "
    "HMORateA, HMORateB, HMORateC, HMORateD, HMORateE, HMORATEF, HMORateG, HMORateH, HMORateI, HMORateJ, HMORATEK, "
    "HMOICURATE, icurate from Build_File..tbCoOtherRevenue where OtherSectionID = ? and OtherRevenueID = ?";

constexpr auto kStatRate = "select HemoStatRate from Hemodialysis..tbHemo_settings";
constexpr auto kSenior = "select SeniorCitizen from PATIENT_DATA..tbMaster where HospNum = ?";

// The index of a class letter from "A" up to `last`; -1 for any other text.
int classIndex(const QString& letter, QChar last) {
    // Lower-case letters lie above the range and give -1. With "H" as the last class, "C" gives 2
    // while "I", "c" and "AB" give -1.
    const QString l = letter.trimmed();
    if (l.size() != 1 || l.at(0) < QLatin1Char('A') || l.at(0) > last) return -1;
    return l.at(0).unicode() - 'A';
}

// The two constructors differ only in how the price is written: one is formatted with two
// decimals, the other goes through plainNumber, so 75 shows as "75.00" or as "75".
Price table(text::Money m) { return {m, true}; }
Price member(text::Money m) { return {m, false}; }

constexpr int kF = 5, kH = 7, kI = 8;

// Where the two rules differ under socialized pricing: which HMO rate an HMO
// inpatient in intensive care pays, which class letter (and up to which) an HMO
// inpatient is priced by, up to which class an inpatient is, and whether an HMO
// visit needs the emergency-rate switch.
struct SocializedRule {
    bool hmoIcuRate;          ///< the HMO ICU rate; else HMO rate F
    bool hmoByRoomClass;      ///< the room's class; else the session's
    QChar hmoLastClass;
    QChar lastClass;
    bool visitNeedsErSwitch;
};
// A charge prices an HMO inpatient by the session's class up to K, and in intensive care at HMO
// rate F. A receivable uses the room's class up to J and the HMO ICU rate.
constexpr SocializedRule kChargeRule{false, false, QChar(u'K'), QChar(u'K'), true};
constexpr SocializedRule kReceivableRule{true, true, QChar(u'J'), QChar(u'I'), false};

// Intensive care is tested before the class, so a missing or odd class letter does not matter
// there. Elsewhere a letter outside the rule's range gives no price instead of a guess at a
// neighbouring rate.
std::optional<Price> socializedPrice(const PatientFacts& p, const PricingSettings& s, const ServiceRates& r,
                                     const SocializedRule& rule) {
    if (p.inpatient) {
        if (p.hmo) {
            if (p.icu) return table(rule.hmoIcuRate ? r.hmoIcuRate : r.hmoRate[kF]);
            const int c = classIndex(rule.hmoByRoomClass ? p.roomClass : p.sessionClass, rule.hmoLastClass);
            if (c < 0) return std::nullopt;
            return table(r.hmoRate[c]);
        }
        if (p.icu) return table(r.icuRate);
        const int c = classIndex(p.roomClass, rule.lastClass);
        if (c < 0) return std::nullopt;
        return member(r.rate[c]);
    }
    // Neither an inpatient nor a visit by its number: no rate applies.
    if (!p.isVisit()) return std::nullopt;
    if (!p.hmo) return member(r.rate[0]);
    // Under the charge rule an HMO visit has no price while the switch is off, whether or not it
    // came through the emergency room.
    if (rule.visitNeedsErSwitch && !s.IsAllowERRate) return std::nullopt;
    // Emergency visits pay HMO rate I, other visits HMO rate H.
    return table(p.er ? r.hmoRate[kI] : r.hmoRate[kH]);
}

// Ignores HMO membership and intensive care: anyone not an inpatient pays rate A, an inpatient the
// room's class from A to I, and another class gives no price.
std::optional<Price> classPrice(const PatientFacts& p, const ServiceRates& r) {
    if (!p.inpatient) return member(r.rate[0]);
    const int c = classIndex(p.roomClass, QLatin1Char('I'));
    if (c < 0) return std::nullopt;
    return member(r.rate[c]);
}

// The price for every patient: HMO rates for HMO accounts (the "VA" account with
// its company markup), the room's class rate for others.
Price allPatientsPrice(const PatientFacts& p, const ServiceRates& r) {
    if (p.hmo) {
        const text::Money rateH = r.rate[kH];
        // Tested before the emergency visit, so this account gets its markup there too. With rate
        // H at 200 and a markup of 10 the price is 220.
        if (p.accountNum == QLatin1String("VA")) return member(rateH + rateH * (p.accountMarkup / 100.0));
        if (p.isVisit() && p.er) return member(r.rate[kI]);
        return table(rateH);
    }
    if (p.isVisit()) return member(r.rate[0]);
    const int c = classIndex(p.roomClass, QLatin1Char('I'));
    // Unlike the other class lookups, an unknown class falls back to rate A, because this scheme
    // has to return a price.
    return member(r.rate[c < 0 ? 0 : c]);
}

// The rate of the session's class, A to H; any other class has none (0.00).
Price classRatePrice(const PatientFacts& p, const ServiceRates& r) {
    const int c = classIndex(p.sessionClass, QLatin1Char('H'));
    Price price{c < 0 ? text::Money() : r.rate[size_t(c)], false};
    price.twoPlaces = true;
    return price;
}

text::Money moneyOf(const db::Recordset& rs, int column) {
    return text::Money::fromDouble(rs.Fields(column).toDouble());
}

} // namespace

// A visit is told by its number alone: the last character, after trimming, is a capital B.
bool PatientFacts::isVisit() const { return idNum.trimmed().endsWith(QLatin1Char('B')); }

QString Price::text() const {
    // Two places win over the formatted flag; the room-class prices set this one.
    if (twoPlaces) return text::Format(amount, QStringLiteral("0.00"));
    return formatted ? text::Format(amount, QStringLiteral("####.00")) : plainNumber(amount);
}

// The order matters: the room-class rule comes first and so is untouched by the settings, and
// pricing for all patients overrides socialized pricing when both are on. An empty result means no
// rate fits the patient.
std::optional<Price> servicePrice(const PatientFacts& patient, const PricingSettings& settings,
                                  const ServiceRates& rates, PriceRule rule) {
    if (rule == PriceRule::RoomClass) return classRatePrice(patient, rates);
    if (settings.IsAllowHmoPriceToAllpatients) return allPatientsPrice(patient, rates);
    if (!settings.allowhmosocializedpricing) return classPrice(patient, rates);
    return socializedPrice(patient, settings, rates, rule == PriceRule::Receivable ? kReceivableRule : kChargeRule);
}

// Under the room-class rule the senior flag alone chooses: seniors get the inpatient selling
// price, others the outpatient one. Under the other rules only a visit without HMO pays the
// outpatient price.
Price stockPrice(const PatientFacts& patient, text::Money sellingPriceIn, text::Money sellingPriceOut, PriceRule rule) {
    if (rule == PriceRule::RoomClass) {
        Price price = member(patient.senior ? sellingPriceIn : sellingPriceOut);
        price.twoPlaces = true;
        return price;
    }
    if (patient.isVisit() && !patient.hmo) return member(sellingPriceOut);
    return member(sellingPriceIn);
}

// The rate is a percentage added on top: 500 at 20 gives 600.
text::Money statAmount(text::Money base, double ratePercent) { return base + base * (ratePercent / 100.0); }

// Blank text counts as zero, so an unfinished line gives 0, while text that is no number gives no
// amount. "3" at "12.50" gives 37.50.
std::optional<text::Money> lineAmount(const QString& quantity, const QString& unitPrice) {
    const auto q = text::toNumber(quantity.trimmed().isEmpty() ? QStringLiteral("0") : quantity);
    const auto p = text::Money::parse(unitPrice.trimmed().isEmpty() ? QStringLiteral("0") : unitPrice);
    if (!q || !p) return std::nullopt;
    return *p * *q;
}

QString plainNumber(text::Money amount) {
    // Stripping zeros relies on the text having decimals: "75.00" becomes "75." and then "75", and
    // "12.50" becomes "12.5", but a bare "100" would shrink to "1".
    QString s = amount.toString();
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    // A negative zero would otherwise keep its sign.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Recomputes each ordinary line from its unit price and quantity, not from its present amount, so
// running it again does not add the surcharge twice.
void applyStatSurcharge(QList<ChargeLine>& lines, double ratePercent, const QString& packageDept) {
    for (ChargeLine& l : lines) {
        if (l.item.isEmpty()) continue;
        const QString dept = l.dept.trimmed();
        // These lines keep their amount and stat mark; the amount is merely rewritten with two
        // decimals.
        if (dept == QLatin1String("MD")) {
            l.amount = text::Format(text::Money::fromText(l.amount), QStringLiteral("0.00"));
            continue;
        }
        // Their amounts are no price times quantity: a discount as typed, a package as priced.
        if (dept == QLatin1String("SM") || (!packageDept.isEmpty() && dept == packageDept) ||
            !l.packageCode.trimmed().isEmpty())
            continue;
        // At a unit price of 100, quantity 2 and a rate of 25, a stat line becomes 250.00 and any
        // other 200.00. Whatever the mark held before, it leaves here as "Y" or "N".
        const text::Money base = text::Money::fromText(l.unitPrice) * text::Val(l.quantity);
        if (l.stat == QLatin1String("Y") || l.stat == QLatin1String("y")) {
            l.amount = text::Format(statAmount(base, ratePercent), QStringLiteral("######0.00"));
            l.stat = QStringLiteral("Y");
        } else {
            l.amount = text::Format(base, QStringLiteral("0.00"));
            l.stat = QStringLiteral("N");
        }
    }
}

// Inpatient status and session class are taken from the caller as given; the rest is read. A query
// that finds no row leaves its facts at their defaults and raises no error.
PatientFacts loadPatientFacts(const QString& idNum, bool inpatient, const QString& sessionClass, PriceRule rule) {
    db::Connection& c = session::db();
    PatientFacts p;
    p.idNum = idNum;
    p.inpatient = inpatient;
    p.sessionClass = sessionClass;
    const QString id = idNum.trimmed();
    // An account read from no row is none, not the previous patient's.
    const int anyStay = rule == PriceRule::Receivable ? 1 : 0;
    // The four facts in one round trip: none depends on another.
    const QList<db::Recordset> read = c.queryAll({{QString::fromLatin1(kIsHmo), {id, id}},
                                                  {QString::fromLatin1(kIsEr), {id}},
                                                  {QString::fromLatin1(kRoom), {id}},
                                                  {QString::fromLatin1(kAccount), {idNum, anyStay, idNum, anyStay}}});
    // Guards against results without rows or columns, and yields an empty value that reads as 0 or
    // as no text.
    const auto first = [](const db::Recordset& rs) { return rs.Eof() || rs.FieldCount() == 0 ? QVariant() : rs.value(0, 0); };
    p.hmo = first(read[0]).toInt() != 0;
    p.er = first(read[1]).toString() == QLatin1String("Y");
    const db::Recordset& room = read[2];
    if (!room.Eof()) {
        // The station decides intensive care, by exact match with this list; the room's class
        // plays no part.
        static const QStringList kIcuStations{"ICU", "NUR", "PICU", "NICU"};
        p.icu = kIcuStations.contains(room.text("StationID"));
        p.roomClass = room.text("RoomClassID");
    }
    const db::Recordset& account = read[3];
    if (!account.Eof()) {
        p.accountNum = account.text("AccountNum");
        p.accountMarkup = account.number("Mark");
    }
    return p;
}

ServiceRates loadServiceRates(const QString& section, const QString& item) {
    ServiceRates r;
    const auto rs = session::db().query(kRates, {section.trimmed(), item.trimmed()});
    // An item without a rate row gets default-built rates, not an error.
    if (rs.Eof()) return r;
    for (int i = 0; i < 11; ++i) {
        r.rate[i] = moneyOf(rs, i);
        r.hmoRate[i] = moneyOf(rs, 11 + i);
    }
    r.hmoIcuRate = moneyOf(rs, 22);
    r.icuRate = moneyOf(rs, 23);
    return r;
}

double loadStatRate() { return session::db().scalar(kStatRate).toDouble(); }

bool isSeniorCitizen(const QString& hospNum) {
    const db::Statement read = seniorCitizenQuery(hospNum);
    return isSeniorCitizen(session::db().query(read.sql, read.params));
}

// Kept apart from the reading of its result, so the statement can also go into a batch with other
// reads and its record set be passed to the overload below.
db::Statement seniorCitizenQuery(const QString& hospNum) { return {QString::fromLatin1(kSenior), {hospNum.trimmed()}}; }

// A patient without a master row counts as not senior.
bool isSeniorCitizen(const db::Recordset& rs) { return !rs.Eof() && rs.flag("SeniorCitizen"); }

} // namespace charging
