/*
 * Checks the components used when charging items and services: finding an item at a location,
 * moving its stock, offering items by name or generic name, and looking up services and dosages by
 * code. The fixture stocks four items over two locations and replaces the pick list with a
 * function that notes the offered codes and answers with a row number. The drug lists return the
 * code of the row picked, or an empty text, while the code search returns a flag and fills a
 * record.
 */
#include <gtest/gtest.h>

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/Quillop_clsListDrugs.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/components/Zembrook_clsListGeneric.h"
#include "platform/db/Recordset.h"
#include "support/TestDb.h"

namespace {

struct ChargeComponentsTest : ::testing::Test {
    testsupport::TestDb db;
    Talvex::clsDrug drug{[this] { return &db.conn(); }};
    Quillop::clsListDrugs list{[this] { return &db.conn(); }};
    Brenmark::clsCodeSearch search{[this] { return &db.conn(); }};
    QStringList offered;
    int pick = -1;
    Brenmark::clsCodeSearch::Picker previous;

    ChargeComponentsTest() {
        // The drug and generic lists show their rows through this same picker of the code search,
        // so replacing it once serves all three.
        previous = Brenmark::clsCodeSearch::setPicker([this](const QString&, const db::Recordset& rs) {
            offered.clear();
            for (int r = 0; r < rs.RecordCount(); ++r) offered << rs.value(r, 0).toString();
            return pick;
        });
        // 20003 has Status 1 and is stocked at location 20 like the other heparins, so only its
        // status can keep it out of a search there.
        db.exec("insert into Inventory..tbInvMaster (ItemID, DrugName, Status) values "
                "('20001', 'HEPARIN 5 ML', 0), ('20002', 'HEPARIN 10 ML', 0), ('20003', 'HEPARIN OLD', 1), "
                "('21001', 'DIALYZER', 0)");
        // The heparins are stocked only at location 20 and the dialyzer only at 21, which the
        // tests use to provoke a miss by location.
        db.exec("insert into Inventory..tbinvent (ItemID, LocationID, OnHand, SellingPriceIn, SellingPriceOut) values "
                "('20001', '20', 10, 380, 350.5), ('20002', '20', 5, 500, 450), ('20003', '20', 9, 1, 1), "
                "('21001', '21', 4, 1450, 1350)");
    }
    ~ChargeComponentsTest() override { Brenmark::clsCodeSearch::setPicker(previous); }

    // Reads the stock row directly instead of through clsDrug, so a movement is checked by what
    // was stored.
    double onHand(const char* item, const char* location) {
        return db.scalar("select OnHand from Inventory..tbinvent where ItemID = ? and LocationID = ?", {item, location})
            .toDouble();
    }
};

TEST_F(ChargeComponentsTest, SearchFindsActiveItemsAtTheirLocationAndClearsOnAMiss) {
    ASSERT_TRUE(drug.SearchDrug(" 20001 ", "20"));
    EXPECT_EQ(drug.DrugName, "HEPARIN 5 ML");
    // Money is built from cents: the price 380 is 38000 and 350.5 is 35050.
    EXPECT_EQ(drug.Invent.SellingPriceIn, text::Money::fromCents(38000));
    EXPECT_EQ(drug.Invent.SellingPriceOut, text::Money::fromCents(35050));
    EXPECT_EQ(drug.Invent.StockOnHand, 10);

    const struct { const char* why; const char* item; const char* location; } kMisses[] = {
        {"other location", "20001", "21"}, {"inactive item", "20003", "20"}, {"unknown item", "99999", "20"}};
    for (const auto& m : kMisses) {
        SCOPED_TRACE(m.why);
        // A successful search comes before each miss, so the empty fields below show that the miss
        // cleared them, not that they were never filled.
        ASSERT_TRUE(drug.SearchDrug("20001", "20"));
        EXPECT_FALSE(drug.SearchDrug(m.item, m.location));
        EXPECT_EQ(drug.DrugCode, "");
        EXPECT_EQ(drug.DrugName, "");
        EXPECT_TRUE(drug.Invent.SellingPriceIn.isZero());
    }
}

TEST_F(ChargeComponentsTest, StockMovementsMoveTheStockOnHand) {
    Talvex::StockMovement issue;
    issue.IdNum = "240101B";
    issue.ItemID = "21001";
    issue.LocationID = "21";
    issue.RefNum = "C7K";
    // A positive quantity takes stock out: 4 on hand less 3 leaves 1. The amount is 3 times the
    // price 1350, which is 4050.00 or 405000 cents.
    issue.Quantity = 3;
    issue.Amount = text::Money::fromCents(405000);
    drug.AppendStockCard(issue);
    EXPECT_EQ(onHand("21001", "21"), 1);

    // The reversal is a second card with quantity and amount negated, not a removal of the first.
    // Stock goes from 1 back to 4, and the two amounts under the same RefNum add up to 0.
    Talvex::StockMovement reversal = issue;
    reversal.Quantity = -3;
    reversal.Amount = -issue.Amount;
    reversal.TransType = "D";
    drug.AppendStockCard(reversal);
    EXPECT_EQ(onHand("21001", "21"), 4);
    EXPECT_EQ(db.scalar("select sum(Amount) from Inventory..tbInvStockCard where RefNum = 'C7K' and ItemID = '21001'")
                  .toDouble(), 0);

    Talvex::StockMovement elsewhere = issue;
    elsewhere.LocationID = "20";   // not stocked there
    EXPECT_THROW(drug.AppendStockCard(elsewhere), db::Error);
    // Still the issue and its reversal: the refused movement must leave no card behind.
    EXPECT_EQ(db.scalar("select count(*) from Inventory..tbInvStockCard").toInt(), 2);
}

TEST_F(ChargeComponentsTest, DrugPickListOffersTheLocationsActiveItems) {
    // Names sort as text, so HEPARIN 10 ML comes before HEPARIN 5 ML and row 0 is 20002.
    pick = 0;
    EXPECT_EQ(list.ShowList("hep", false, "20"), QStringLiteral("20002"));
    EXPECT_EQ(offered, (QStringList{"20002", "20001"}));   // by name
    pick = -1;
    EXPECT_EQ(list.ShowList("hep", false, "20"), QString());
    offered.clear();
    EXPECT_EQ(list.ShowList("dialyzer", false, "20"), QString());
    EXPECT_TRUE(offered.isEmpty());   // nothing to offer, no list shown
}

TEST_F(ChargeComponentsTest, GenericPickListFindsByGenericNameAndKeepsToMedicinesWhenAsked) {
    Zembrook::clsListGeneric generic{[this] { return &db.conn(); }};
    // The inactive 20003 gets the generic name too, so its absence from the list comes from its
    // status. The dialyzer is given none.
    db.exec("update Inventory..tbInvMaster set GenericName = 'HEPARIN SODIUM' where ItemID in ('20001', '20002', '20003')");
    // Location 20 now stocks the dialyzer as well, so only the medicines flag can leave it out
    // below.
    db.exec("insert into Inventory..tbinvent (ItemID, LocationID, OnHand, SellingPriceIn, SellingPriceOut) values "
            "('21001', '20', 3, 1450, 1350)");
    pick = 1;
    EXPECT_EQ(generic.ShowList("sodium", false, "20"), QStringLiteral("20001"));   // by generic name
    EXPECT_EQ(offered, (QStringList{"20002", "20001"}));                            // the inactive item left out
    generic.DrugsORCSR = false;
    pick = -1;
    // With pick at -1 the result is of no interest; this call and the next are judged by the rows
    // offered.
    generic.ShowList(QString(), false, "20");
    EXPECT_EQ(offered.size(), 3);   // supplies too
    generic.DrugsORCSR = true;
    generic.ShowList(QString(), false, "20");
    EXPECT_EQ(offered.size(), 2);   // medicines only: the dialyzer has no generic name
    offered.clear();
    // Taken as a wildcard, the sign would match both heparins and the picker would fill offered
    // again.
    EXPECT_EQ(generic.ShowList("%", false, "20"), QString());
    EXPECT_TRUE(offered.isEmpty());
}

TEST_F(ChargeComponentsTest, ServicesAreSearchedInTheirDepartmentAndDosagesCarryTheirFrequency) {
    // Code X1 exists in two sections, so the search has to go by OtherSectionID, which must be set
    // before SearchListing is called.
    db.exec("insert into Build_File..tbCoOtherRevenue (OtherSectionID, OtherRevenueID, OtherRevenue, Fixrate, RateA, RateK) "
            "values ('XR', 'X1', 'CHEST X-RAY', 'Y', 450, 470), ('LB', 'X1', 'OTHER X1', 'N', 1, 1)");
    db.exec("insert into Build_File..tbCoDosage (DosageID, Dosage, Frequency) values ('BID', 'TWICE A DAY', 2)");

    search.OtherSectionID = "XR";
    ASSERT_TRUE(search.SearchListing("x1", 21));
    EXPECT_EQ(search.OtherRevenueRecord()["OtherRevenue"], "CHEST X-RAY");
    EXPECT_EQ(search.OtherRevenueRecord()["Fixrate"], "Y");
    EXPECT_EQ(text::Money::fromText(search.OtherRevenueRecord()["rateK"]), text::Money::fromCents(47000));
    search.OtherSectionID = "HD";
    EXPECT_FALSE(search.SearchListing("x1", 21));

    ASSERT_TRUE(search.SearchListing("bid", 16));
    EXPECT_EQ(search.DosageRecord().ResultCode(), "BID");
    // Frequency is a count, not an amount; read as Money, 2 becomes 200 hundredths.
    EXPECT_EQ(text::Money::fromText(search.DosageRecord()["Frequency"]), text::Money::fromCents(200));
}

} // namespace
