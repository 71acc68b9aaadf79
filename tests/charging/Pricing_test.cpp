/*
 * Checks price selection on plain values, with no database: patient facts, unit settings and a
 * rate table go in, and a price or no price comes out. The same servicePrice call is tried under
 * three rules, a default one, one for receivables and one by class, which answer differently for
 * the same patient. Tables of cases drive these tests, and the made-up rates let the expected text
 * tell which rate was picked. The stock price, the formatting of amounts and the surcharge for
 * stat lines are covered as well.
 */
#include "charging/Pricing.h"

#include <gtest/gtest.h>

using charging::PatientFacts;
using charging::Price;
using charging::PricingSettings;
using text::Money;

namespace {

// Rates by class A..K are 100, 200, ... 1100; HMO rates 110, 120, ... 210.
charging::ServiceRates rates() {
    charging::ServiceRates r;
    // Index 0 is class A. Class C is index 2, so its rate is 30000 cents or 300.00, and its HMO
    // rate is 13 * 1000 cents or 130.00.
    for (int i = 0; i < 11; ++i) {
        r.rate[i] = Money::fromCents((i + 1) * 10000);
        r.hmoRate[i] = Money::fromCents((i + 11) * 1000);
    }
    // The two ICU rates lie outside both series, so they cannot be mistaken for a class rate.
    r.icuRate = Money::fromCents(77700);
    r.hmoIcuRate = Money::fromCents(88800);
    return r;
}

// The id and the inpatient flag are set separately, so a case can make them disagree, such as an
// outpatient under the number 5001. Both classes default to "A", which means a case that names
// neither is priced in class A.
PatientFacts patient(const char* id, bool inpatient, bool hmo, const char* roomClass = "A", const char* sessionClass = "A") {
    PatientFacts p;
    p.idNum = QString::fromLatin1(id);
    p.inpatient = inpatient;
    p.hmo = hmo;
    p.roomClass = QString::fromLatin1(roomClass);
    p.sessionClass = QString::fromLatin1(sessionClass);
    return p;
}

// Works on its own copy of the patient and overwrites all four facts, so an account or markup left
// out becomes blank or 0 instead of keeping an earlier value.
PatientFacts with(PatientFacts p, bool icu, bool er, const char* account = "", double markup = 0) {
    p.icu = icu;
    p.er = er;
    p.accountNum = QString::fromLatin1(account);
    p.accountMarkup = markup;
    return p;
}

} // namespace

TEST(Pricing, ServicePriceFollowsTheSwitchesAndThePatient) {
    // The three flags are, in this order, socialized pricing, the pricing for all patients, and
    // the ER switch. The initializers go by position, so reordering the fields would silently
    // change what the cases test.
    const PricingSettings soc{true, false, true}, socNoEr{true, false, false}, plain{false, false, false},
        all{false, true, false};
    // A null text means that no price is found, which differs from a price of zero. With
    // socialized pricing an HMO inpatient in ICU gets HMO rate F, 160.00, although class C alone
    // would give 130.00; an HMO visit gets rate H, 180.00, or rate I, 190.00, through ER. In the
    // pricing for all patients, account VA takes ordinary rate H plus its markup: 800 + 10% = 880.
    // Decimals are part of the expectation too, since some branches give "800.00" and others
    // "880".
    const struct { const char* why; PricingSettings s; PatientFacts p; const char* text; } kCases[] = {
        {"HMO inpatient in ICU: HMO rate F", soc, with(patient("5001", true, true, "C", "C"), true, false), "160.00"},
        {"HMO inpatient: HMO rate of the session class", soc, patient("5001", true, true, "A", "C"), "130.00"},
        {"HMO inpatient, class outside A-K", soc, patient("5001", true, true, "A", "L"), nullptr},
        {"inpatient in ICU: ICU rate", soc, with(patient("5001", true, false), true, false), "777.00"},
        {"inpatient: rate of the room class, K too", soc, patient("5001", true, false, "K"), "1100"},
        {"HMO visit through ER", soc, with(patient("2401B", false, true), false, true), "190.00"},
        {"HMO visit", soc, patient("2401B", false, true), "180.00"},
        {"HMO visit without the ER switch", socNoEr, patient("2401B", false, true), nullptr},
        {"visit without HMO", soc, patient("2401B", false, false), "100"},
        {"outpatient by type, admission number", soc, patient("5001", false, false), nullptr},
        {"class J without socialized pricing", plain, patient("5001", true, false, "J"), nullptr},
        {"class C without socialized pricing", plain, patient("5001", true, false, "C"), "300"},
        {"outpatient without socialized pricing", plain, patient("2401B", false, true), "100"},
        {"all patients, HMO account VA with markup", all, with(patient("5001", true, true), false, false, "VA", 10), "880"},
        {"all patients, HMO other account", all, with(patient("5001", true, true), false, false, "H1", 10), "800.00"},
        {"all patients, HMO visit through ER", all, with(patient("2401B", false, true), false, true, "H1"), "900"},
        {"all patients, visit", all, patient("2401B", false, false), "100"},
        {"all patients, class J", all, patient("5001", true, false, "J"), "100"},
        {"all patients, class C", all, patient("5001", true, false, "C"), "300"},
        {"all patients beat socialized pricing", {true, true, true}, patient("5001", true, false, "J"), "100"},
    };
    for (const auto& c : kCases) {
        // The cases share the same assertions, so without this label a failure would not say which
        // case it belongs to.
        SCOPED_TRACE(c.why);
        const auto price = charging::servicePrice(c.p, c.s, rates());
        if (!c.text) {
            EXPECT_FALSE(price.has_value());
            continue;
        }
        // The check has to come before the price is read, because dereferencing an empty optional
        // is undefined. ASSERT also ends the test at once, so later cases do not run after such a
        // failure.
        ASSERT_TRUE(price.has_value());
        EXPECT_EQ(price->text(), QString::fromLatin1(c.text));
    }
}

TEST(Pricing, StockPriceAndPriceTexts) {
    // An HMO visit and an inpatient pay the in price, 380, and a visit without HMO pays the out
    // price, 350.5. The texts drop trailing zeros.
    const Money in = Money::fromCents(38000), out = Money::fromCents(35050);
    EXPECT_EQ(charging::stockPrice(patient("2401B", false, true), in, out).text(), "380");
    EXPECT_EQ(charging::stockPrice(patient("2401B", false, false), in, out).text(), "350.5");
    EXPECT_EQ(charging::stockPrice(patient("5001", true, false), in, out).text(), "380");   // typed code or picked

    // The second member asks for two decimals. This form has no leading zero, so 50 cents read
    // ".50" and nothing reads ".00", while plainNumber writes a plain "0".
    EXPECT_EQ((Price{Money::fromCents(23457), true}).text(), "234.57");
    EXPECT_EQ((Price{Money::fromCents(50), true}).text(), ".50");
    EXPECT_EQ((Price{Money(), true}).text(), ".00");
    EXPECT_EQ(charging::plainNumber(Money()), "0");

    // 2 * 150.25 = 300.50, kept in cents. A quantity or price that is not wholly a number, such as
    // "12AB" or "1/2", gives no amount instead of one worked out from its leading digits.
    EXPECT_EQ(charging::lineAmount("2", "150.25"), Money::fromCents(30050));
    EXPECT_FALSE(charging::lineAmount("12AB", "150").has_value());
    EXPECT_FALSE(charging::lineAmount("1", "1/2").has_value());
}

TEST(Pricing, StatSurchargeLeavesDoctorsDiscountsAndPackagesAlone) {
    auto line = [](const char* dept, const char* item, const char* qty, const char* price, const char* amount,
                   const char* stat, const char* package = "") {
        charging::ChargeLine l;
        l.dept = dept, l.item = item, l.quantity = qty, l.unitPrice = price, l.amount = amount, l.stat = stat;
        l.packageCode = package;
        return l;
    };
    // One line for each way through the surcharge: stat on, stat off with a surcharge still in the
    // amount, a lower-case "y", a doctor, a discount without a unit price, the package department,
    // an item that belongs to a package, and a line without an item.
    QList<charging::ChargeLine> lines{
        line("HD", "HD001", "2", "150", "300", "Y"),  line("HD", "HD003", "2", "150", "390", "N"),
        line("LB", "LB10", "1", "350", "350", "y"),  line("MD", "D0101", "1", "500", "500", "N"),
        line("SM", "SM", "1", "", "250", "Y"),        line("PK", "HDPKG01", "1", "5370", "5370", "Y"),
        line("CS", "21001", "1", "1350", "1350", "Y", "PKG9"), line("HD", "", "2", "150", "7", "Y"),
    };
    charging::applyStatSurcharge(lines, 30, "PK");
    // Two decimals mark the amounts that were rewritten. "250", "5370", "1350" and "7" keep their
    // typed form, which shows that those lines were skipped altogether.
    const char* kAmounts[] = {"390.00", "300.00", "455.00", "500.00", "250", "5370", "1350", "7"};
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].amount, QString::fromLatin1(kAmounts[i]));
    }
    EXPECT_EQ(lines[1].stat, "N");
    // The typed "y" counts as stat and is stored back in upper case.
    EXPECT_EQ(lines[2].stat, "Y");
}

TEST(Pricing, TheReceivableRuleDiffersWhereTheUnitSocializesPrices) {
    const PricingSettings soc{true, false, true}, socNoEr{true, false, false}, plain{false, false, false},
        all{false, true, false};
    // Compared with the default rule, an HMO inpatient in ICU gets the HMO ICU rate, 888.00,
    // instead of rate F, and otherwise the room's class counts instead of the session's: room C
    // with session A gives 130.00. Class J still has an HMO rate, K has none. An HMO visit needs
    // no ER switch. In the pricing for all patients, account VA comes before ER: rate H with no
    // markup gives 800, where ER would have given 900.
    const struct { const char* why; PricingSettings s; PatientFacts p; const char* text; } kCases[] = {
        {"HMO inpatient in ICU: HMO ICU rate, whatever the class", soc, with(patient("5001", true, true, "K"), true, false), "888.00"},
        {"HMO inpatient: HMO rate of the room's class, not the session's", soc, patient("5001", true, true, "C", "A"), "130.00"},
        {"HMO inpatient, class J", soc, patient("5001", true, true, "J"), "200.00"},
        {"HMO inpatient, class K", soc, patient("5001", true, true, "K"), nullptr},
        {"inpatient in ICU: ICU rate", soc, with(patient("5001", true, false), true, false), "777.00"},
        {"inpatient, class C", soc, patient("5001", true, false, "C"), "300"},
        {"inpatient, class J", soc, patient("5001", true, false, "J"), nullptr},
        {"inpatient, class i in lower case", soc, patient("5001", true, false, "i"), nullptr},
        {"visit without HMO", soc, patient("2401B", false, false), "100"},
        {"HMO visit through ER", soc, with(patient("2401B", false, true), false, true), "190.00"},
        {"HMO visit, no ER switch needed", socNoEr, patient("2401B", false, true), "180.00"},
        {"neither admission nor visit", soc, patient("X12", false, true), nullptr},
        {"no socialized pricing, class C", plain, patient("5001", true, false, "C"), "300"},
        {"no socialized pricing, visit", plain, patient("2401B", false, true), "100"},
        {"all patients: class J without HMO takes rate A", all, patient("5001", true, false, "J"), "100"},
        {"all patients: HMO on VA, discharged stay's markup", all, with(patient("5001", true, true), false, false, "VA", 10), "880"},
        {"all patients: VA without a company row", all, with(patient("2401B", false, true), false, true, "VA", 0), "800"},
        {"all patients: HMO visit through ER", all, with(patient("2401B", false, true), false, true, "H1"), "900"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // The rule is passed explicitly here. Leaving it out selects the default rule tested
        // above, with different results for several of the same patients.
        const auto price = charging::servicePrice(c.p, c.s, rates(), charging::PriceRule::Receivable);
        if (!c.text) {
            EXPECT_FALSE(price.has_value());
            continue;
        }
        ASSERT_TRUE(price.has_value());
        EXPECT_EQ(price->text(), QString::fromLatin1(c.text));
    }
}

// The class-rate rule: the session's class A to H picks the rate whatever the
// switches say, any other class prices nothing ("0.00"); medicines and supplies
// at the in-patient price for a senior citizen only.
TEST(Pricing, TheClassRateRulePricesByTheSessionsClass) {
    // All switches on or all off: mixing the two across the cases shows that the settings, and
    // with them HMO, ICU and ER, have no say under this rule.
    const PricingSettings all{true, true, true}, none{false, false, false};
    const struct { const char* why; PricingSettings s; PatientFacts p; const char* text; } kCases[] = {
        {"outpatient: class A", none, patient("2401B", false, true, "C", "A"), "100.00"},
        {"inpatient in class C, switches on", all, with(patient("5001", true, true, "A", "C"), true, true), "300.00"},
        {"class H", none, patient("5001", true, false, "A", "H"), "800.00"},
        {"class I", none, patient("5001", true, false, "I", "I"), "0.00"},
        {"class K", all, patient("5001", true, false, "K", "K"), "0.00"},
        {"no class", none, patient("5001", true, false, "A", ""), "0.00"},
        {"class with blanks around it", none, patient("5001", true, false, "A", " B "), "200.00"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const auto price = charging::servicePrice(c.p, c.s, rates(), charging::PriceRule::RoomClass);
        // Unlike the other two rules, this one answers with a price even for a class it does not
        // know, so callers see "0.00" and not an empty result.
        ASSERT_TRUE(price.has_value());
        EXPECT_EQ(price->text(), c.text);
    }
    // The in price is the lower one here, 120.50 against 150.00. Being an inpatient or an HMO
    // patient does not earn it, as it does under the default rule; only the senior flag does.
    const Money in = Money::fromCents(12050), out = Money::fromCents(15000);
    const struct { const char* why; PatientFacts p; bool senior; const char* text; } kStock[] = {
        {"senior inpatient", patient("5001", true, false), true, "120.50"},
        {"senior outpatient", patient("2401B", false, false), true, "120.50"},
        {"inpatient", patient("5001", true, false), false, "150.00"},
        {"HMO visit", patient("2401B", false, true), false, "150.00"},
    };
    for (const auto& c : kStock) {
        SCOPED_TRACE(c.why);
        // The table is const and patient() does not take the senior flag, so it is set on a copy.
        PatientFacts p = c.p;
        p.senior = c.senior;
        EXPECT_EQ(charging::stockPrice(p, in, out, charging::PriceRule::RoomClass).text(), c.text);
    }
}
