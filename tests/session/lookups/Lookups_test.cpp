/*
 * Checks the session lookups against a test database: yes-or-no checks, value lookups, charge slip
 * draws, old balances and the questions put to the user. A case inserts just the rows it needs
 * through the fixture's helpers, calls the lookup and compares its answer. Some lookups also read
 * or write the shared session state, such as the patient type, the last slip drawn and the old
 * balance, so cases set or read that state around the call. Message boxes are answered and
 * recorded by a script object that must exist before the lookup runs.
 */
#include "session/Lookups.h"

#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"

#include <QSet>

#include <functional>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

#include "support/SessionDb.h"

using namespace session;

namespace {

// Holds the database and the helpers that insert rows. The helpers fill only the columns the
// lookups need and leave the others to the table's defaults.
struct LookupsTest : ::testing::Test {
    testsupport::SessionDb db;

    // The number decides the table: one ending in B is a visit and goes to tbOutPatient, any other
    // is an admission and goes to tbPatient. Account and dates are variants so that a case can
    // store Null, which the lookups must tell apart from text.
    void addAdmission(const QString& idNum, const QString& hospNum, const QVariant& account,
                      const QVariant& billingDate = {}, const QVariant& dischargeDate = {}) {
        const bool inpatient = !idNum.endsWith('B');
        db.exec(QStringLiteral("insert into Patient_Data..%1 (IdNum, HospNum, AccountNum, BillingDate, DcrDate) "
                               "values (?, ?, ?, ?, ?)")
                    .arg(inpatient ? "tbPatient" : "tbOutPatient"),
                {idNum, hospNum, account, billingDate, dischargeDate});
    }
    // One visit may have several registrations, told apart by hemoNum. A Null dischargeDate means
    // the registration is still open.
    void addRegistration(const QString& hemoNum, const QString& hospNum, const QString& idNum, const QVariant& account,
                         const QVariant& admDate, const QVariant& dischargeDate = {}) {
        db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AccountNum, AdmDate, DcrDate) "
                "values (?, ?, ?, ?, ?, ?)",
                {hemoNum, hospNum, idNum, account, admDate, dischargeDate});
    }
    // The request number and the department LB are fixed, so a lookup for another department finds
    // nothing. An empty status stands for a pending request, and P with a process date for a
    // processed one.
    void addRequest(const QString& idNum, const QString& item, const QString& status, const QDateTime& requested,
                    const QVariant& processed = {}) {
        db.exec("insert into Station..tbNurseCommunicationFile (RequestNum, IDNum, RevenueID, ItemID, RequestDate, "
                "RecordStatus, ProcessDate) values ('HD1', ?, 'LB', ?, ?, ?, ?)",
                {idNum, item, requested, status, processed});
    }
};

// A fixed moment that the cases shift by days or seconds, so that no result depends on the day the
// tests run.
const QDateTime kMorning(QDate(2024, 5, 6), QTime(8, 15));

} // namespace

// All rows are stored first and the checks only read, so the order of the table below does not
// matter.
TEST_F(LookupsTest, RowChecksAnswerFromTheirTables) {
    db.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName) values ('D0101', 'SANTOS')");
    addRegistration("1", "00000001", "240101B", "", kMorning);
    addRegistration("2", "00000002", "240102B", "", kMorning, kMorning.addDays(1));
    // 20003 shares class D with 20001 but is off the formulary and has a Null VAT flag; 21001 has
    // class S, which is not listed as a checked classification.
    db.exec("insert into Inventory..tbInvMaster (ItemID, ClassificationCode, isPNF, isVATExempt) values "
            "('20001', 'D', 1, 1), ('20003', 'D', 0, NULL), ('21001', 'S', NULL, 0)");
    db.exec("insert into Hemodialysis..tbHemoClassificationType (ClassificationCode) values ('D')");
    // Only registration 1 gets a PhilHealth number this way. Rows 3 and 4 bring their own: one of
    // blanks alone, and one that is filled in but carries status R, which must still be refused.
    db.exec("update Hemodialysis..tbHemoMaster set PHICID = 'PH-1' where HemoNum = '1'");
    db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, PHICID, OpdStatus) values "
            "('3', '00000003', '240103B', '  ', ''), ('4', '00000004', '240104B', 'PH-4', 'R')");
    db.exec("insert into Laboratory..tbLabMaster (RefNum) values ('C000050K')");
    // A service counts as restricted only when the flag is 0. Null is not taken for 0, so HD003 is
    // unrestricted like HD002.
    db.exec("insert into Build_File..tbCoOtherRevenue (OtherSectionID, OtherRevenueID, Unrestricted) values "
            "('HD', 'HD001', 0), ('HD', 'HD002', 1), ('HD', 'HD003', NULL)");

    // Each check is a function, so it runs inside the loop after its reason has been put on the
    // trace, and a failure names its row.
    const struct { const char* why; std::function<bool()> check; bool expected; } cases[] = {
        {"known doctor", [] { return IsValidDoctorID("D0101"); }, true},
        {"unknown doctor", [] { return IsValidDoctorID("D9999"); }, false},
        {"open registration", [] { return IsActiveHemoAdmission("00000001", "240101B"); }, true},
        {"discharged registration", [] { return IsActiveHemoAdmission("00000002", "240102B"); }, false},
        {"registration of another patient", [] { return IsActiveHemoAdmission("00000002", "240101B"); }, false},
        {"formulary item", [] { return IsPNFItem("20001"); }, true},
        {"item off the formulary", [] { return IsPNFItem("20003"); }, false},
        {"PhilHealth member", [] { return IsValidPHICPatient("240101B"); }, true},
        {"blank PhilHealth number", [] { return IsValidPHICPatient("240103B"); }, false},
        {"revoked registration", [] { return IsValidPHICPatient("240104B"); }, false},
        {"checked classification, code trimmed", [] { return IsClassificationType(" 20003 "); }, true},
        {"unchecked classification", [] { return IsClassificationType("21001"); }, false},
        {"slip the laboratory holds, trimmed", [] { return IsChargeSlipVerified(" C000050K "); }, true},
        {"slip the laboratory lacks", [] { return IsChargeSlipVerified("C000051K"); }, false},
        {"VAT-exempt item", [] { return IsVATExemptItem("20001"); }, true},
        {"VAT exemption Null", [] { return IsVATExemptItem("20003"); }, false},
        {"unknown item is not VAT-exempt", [] { return IsVATExemptItem("99999"); }, false},
        {"restricted service", [] { return IsRestrictedOtherRevenue("HD001", "HD"); }, true},
        {"unrestricted service", [] { return IsRestrictedOtherRevenue("HD002", "HD"); }, false},
        {"Null restriction", [] { return IsRestrictedOtherRevenue("HD003", "HD"); }, false},
        {"service of another section", [] { return IsRestrictedOtherRevenue("HD001", "LB"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.check(), c.expected);
    }
}

TEST_F(LookupsTest, InventorySwitch89FollowsItsRow) {
    EXPECT_FALSE(IsInventorySwitch89On()) << "no row";
    // Row 90 is on while row 89 is Null, so a lookup that ignored the key would wrongly answer
    // true.
    db.exec("insert into Inventory..tbInvSwitch (IDKey, KeyValue) values ('89', NULL), ('90', 1)");
    EXPECT_FALSE(IsInventorySwitch89On()) << "Null value";
    db.exec("update Inventory..tbInvSwitch set KeyValue = 1 where IDKey = '89'");
    EXPECT_TRUE(IsInventorySwitch89On());
}

// One rule for every check of an account: Null, blank or the patient's own
// hospital number is personal; any other number is a company's.
TEST_F(LookupsTest, PersonalAccountRuleIsTheSameEverywhere) {
    db.exec("insert into Build_File..tbCoCompany (AccountNum, Company) values ('HMO-001', 'MEDICARD')");
    // Only HMO-001 has a company row. HMO-999 is therefore not personal, yet its remarks are empty
    // because there is no name to show.
    const struct { const char* why; QVariant account; bool personal; const char* remarks; } cases[] = {
        {"Null account", QVariant(), true, "Personal"},
        {"empty account", QString(""), true, "Personal"},
        {"blank account", QString("   "), true, "Personal"},
        {"own hospital number", QString("00000001"), true, "Personal"},
        {"company account", QString("HMO-001"), false, "MEDICARD"},
        {"account of no known company", QString("HMO-999"), false, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(isPersonalAccountNumber(c.account, "00000001"), c.personal);
        // Each pass uses numbers of its own: the first gives visit 24011B and admission 24501.
        // Rows of earlier passes stay in the tables without being found again.
        const QString visit = QStringLiteral("2401%1B").arg(++n);
        const QString admission = QStringLiteral("2450%1").arg(n);
        addAdmission(visit, "00000001", c.account);
        addAdmission(admission, "00000001", c.account);
        addRegistration(QString::number(n), "00000001", visit, c.account, kMorning);

        state().CurrentPatientType = "O";
        EXPECT_EQ(IsPersonalAccount(visit), c.personal);
        state().CurrentPatientType = "I";
        EXPECT_EQ(IsPersonalAccount(admission), c.personal);
        // The remarks are found through the registration, not the visit, and blanks around either
        // number are ignored.
        EXPECT_EQ(GetAccountRemarks(" 00000001 ", visit + " "), QString::fromLatin1(c.remarks));
    }
}

// The same digits with and without B belong to two patients, so an answer from the wrong table
// would show. A number that is not found gives false, the same as a company account.
TEST_F(LookupsTest, PersonalAccountLooksWhereThePatientTypeSays) {
    addAdmission("12345", "00000001", "HMO-001");
    addAdmission("12345B", "00000002", "");
    state().CurrentPatientType = "";
    EXPECT_FALSE(IsPersonalAccount("12345")) << "an empty type reads the visits, which lack 12345";
    EXPECT_TRUE(IsPersonalAccount("12345B"));
    state().CurrentPatientType = "I";
    EXPECT_FALSE(IsPersonalAccount("12345")) << "company account";
    EXPECT_FALSE(IsPersonalAccount("12345B")) << "no such admission";
    EXPECT_TRUE(GetAccountRemarks("00000001", "12345").isEmpty()) << "no registration";
}

TEST_F(LookupsTest, BillingDateOfTheOpenStayByTheKindOfNumber) {
    addAdmission("12345", "00000001", "", kMorning);
    addAdmission("12345B", "00000001", "");
    // This stay has a billing date too, but its discharge date takes it out of the search, so the
    // answer is false.
    addAdmission("12346", "00000001", "", kMorning, kMorning);
    EXPECT_TRUE(HasBillingDate("12345")) << "numeric: the admission";
    EXPECT_FALSE(HasBillingDate("12345B")) << "ends in B: the visit, not billed";
    EXPECT_FALSE(HasBillingDate("12346")) << "discharged stays are not looked at";
    EXPECT_FALSE(HasBillingDate("99999"));
}

// An unknown key and a Null value both give an empty string, so the caller cannot tell them apart.
TEST_F(LookupsTest, ValueLookupsTakeTheFirstRowOrGiveEmpty) {
    db.exec("insert into Build_File..tbcoLabExam (LabExamID, LabSectionID) values ('LB20', ' CHM '), ('LB099', NULL)");
    EXPECT_EQ(GetLabSectionID("LB20"), QStringLiteral("CHM"));
    EXPECT_EQ(GetLabSectionID("LB099"), QString());
    EXPECT_EQ(GetLabSectionID("LB000"), QString());

    // Three registrations share one patient and visit. The latest admission date wins, so NEW
    // beats OLD, and a registration without a date must not come before the dated ones although it
    // was added last.
    addRegistration("1", "00000001", "12345B", "OLD", kMorning.addDays(-30));
    addRegistration("2", "00000001", "12345B", "NEW", kMorning);
    addRegistration("3", "00000001", "12345B", "UNDATED", QVariant());
    addRegistration("4", "00000002", "12346B", QVariant(), kMorning);
    EXPECT_EQ(GetLatestAccountNum(" 00000001 ", " 12345B "), QStringLiteral("NEW"));
    EXPECT_EQ(GetLatestAccountNum("00000002", "12346B"), QString()) << "Null account";
    EXPECT_EQ(GetLatestAccountNum("00000003", "12346B"), QString()) << "no registration";
}

TEST_F(LookupsTest, RoomClassAndInventoryType) {
    db.exec("insert into Build_File..tbCoRoom (RoomID, RoomClassID) values ('301-A', 'C'), ('NOCLASS', NULL)");
    EXPECT_EQ(GetRoomClassification(" 301-A "), QStringLiteral("C"));
    EXPECT_EQ(GetRoomClassification("999"), QString());
    // An unknown room gives an empty class, but a room that exists with a Null class raises an
    // error, so callers must be ready for both.
    EXPECT_THROW(GetRoomClassification("NOCLASS"), db::Error);

    // Only location 20 has a type of its own. Blank, Null and empty types all send the lookup on
    // to the revenue code of the location.
    db.exec("insert into Inventory..tbInvLocation (LocationID, InventoryType) values "
            "('20', 'P'), ('30', ' '), ('31', NULL), ('32', '')");
    // The fallback gives P for stock card code PH, C for CS and nothing for XR. Location 33 has no
    // location row at all and still answers P through its revenue code; 99 has neither and answers
    // empty.
    db.exec("insert into Build_File..tbCoRevenueCode (RevenueID, LocationID, StockCardRevenueID) values "
            "('PH', '30', 'PH'), ('CS', '31', 'CS'), ('XR', '32', 'XR'), ('P2', '33', 'PH')");
    const struct { const char* location; const char* type; } cases[] = {
        {"20", "P"}, {" 30 ", "P"}, {"31", "C"}, {"32", ""}, {"33", "P"}, {"99", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // Trimmed because the case compares the type itself and not any blanks around it.
        EXPECT_EQ(GetInventoryType(c.location).trimmed(), QString::fromLatin1(c.type));
    }
    EXPECT_EQ(GetStockCardRevenueID("31"), QStringLiteral("CS"));
}

// The stay's special rule is looked at first. Null or 0 is ordinary: outpatients get A, inpatients
// the class of the room. 1 and 9 give F whatever the patient type, and another rule such as 5
// gives the room's class even to an outpatient.
TEST_F(LookupsTest, PriceClassFollowsTheSpecialRule) {
    db.exec("insert into Build_File..tbCoRoom (RoomID, RoomClassID) values ('301-A', 'C')");
    const struct { const char* why; const char* special; const char* type; const char* expected; } cases[] = {
        {"ordinary outpatient", "0", "O", "A"},
        {"ordinary outpatient, type trimmed", "0", " O ", "A"},
        {"ordinary inpatient: the room's class", "0", "I", "C"},
        {"Null rule counts as ordinary", nullptr, "O", "A"},
        {"special", "1", "O", "F"},
        {"special 9", "9", "I", "F"},
        {"any other rule: the room's class", "5", "O", "C"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString visit = QStringLiteral("2401%1B").arg(++n);
        addAdmission(visit, "00000001", "");
        // The helper does not set the rule, so it is written here; a null pointer in the table
        // becomes a database Null.
        db.exec("update Patient_Data..tbOutPatient set isSpecial = ? where IdNum = ?",
                {c.special ? QVariant(QString::fromLatin1(c.special)) : QVariant(), visit});
        EXPECT_EQ(GetPriceClass(visit, c.type, "301-A"), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(GetPriceClass("99999", "I", "301-A"), QStringLiteral("C")) << "unknown stay: the room's class";
    // With no stay and no such room there is nothing to fall back on, and the class is empty.
    EXPECT_EQ(GetPriceClass("99999", "O", "NONE"), QString());
}

TEST_F(LookupsTest, NextLogSequenceIsNeverNull) {
    EXPECT_EQ(GetNextLogSequence(), 1) << "empty table";
    // The next number is read while the arguments are built, after the earlier login has been
    // stored, so the two logins get different numbers.
    db->call("Hemodialysis..SP_Hemo_UserLogin", {GetNextLogSequence(), "1001", "LogIn:", "", ""});
    db->call("Hemodialysis..SP_Hemo_UserLogin", {GetNextLogSequence(), "1002", "LogIn:", "", ""});
    const qint64 highest = db.scalar("select max(logsequence) from Hemodialysis..tbHemo_UserLogin").toLongLong();
    // The next number is the highest one stored plus one, and asking for it does not store
    // anything.
    EXPECT_EQ(GetNextLogSequence(), highest + 1);
}

TEST_F(LookupsTest, ChargeSlipNumbersComeFromTheSeriesOfStationAndType) {
    db.exec("insert into Clinical_Area..tbChargeSlipSeries (StationID, PatientType, Prefix, LastNumber, NumberWidth) "
            "values ('HD', 'I', 'HI', 0, 8), ('HD', 'O', 'HO', 41, 6)");
    GenerateChargeSlipNumber("HD", "O");
    EXPECT_EQ(state().GeneratedChargeSlip, QStringLiteral("HO000042"));
    GenerateChargeSlipNumber("HD", "I");
    EXPECT_EQ(state().GeneratedChargeSlip, QStringLiteral("HI00000001"));
    // The inpatient draw in between has not moved the outpatient counter.
    GenerateChargeSlipNumber("HD", "O");
    EXPECT_EQ(state().GeneratedChargeSlip, QStringLiteral("HO000043"));

    // A number drawn inside a save that fails goes back with the save.
    {
        // The transaction ends without a commit, so the counter returns from 44 to 43 and the next
        // draw gives 44 again. The session state is not part of the transaction and still holds
        // the number that was given back.
        db::Transaction tx(db.conn());
        GenerateChargeSlipNumber("HD", "O");
        EXPECT_EQ(state().GeneratedChargeSlip, QStringLiteral("HO000044"));
    }
    GenerateChargeSlipNumber("HD", "O");
    EXPECT_EQ(state().GeneratedChargeSlip, QStringLiteral("HO000044"));
}

// The slip number is cleared before each draw: a series that gives no number
// stops the posting instead of handing out the previous slip again.
TEST_F(LookupsTest, NoChargeSlipNumberIsAnErrorNotTheLastNumber) {
    // Counter and width are left to the table's defaults, which make the first slip number 1 in
    // eight digits.
    db.exec("insert into Clinical_Area..tbChargeSlipSeries (StationID, PatientType, Prefix) values ('HD', 'O', 'HO')");
    GenerateChargeSlipNumber("HD", "O");
    ASSERT_EQ(state().GeneratedChargeSlip, QStringLiteral("HO00000001"));

    // No series exists for type C. The earlier slip must be gone after the error, or a posting
    // could reuse it.
    EXPECT_THROW(GenerateChargeSlipNumber("HD", "C"), db::Error);
    EXPECT_TRUE(state().GeneratedChargeSlip.isEmpty());

    // A procedure that answers without a row is refused the same way.
    state().GeneratedChargeSlip = "HO00000001";
    // This body returns the ChargeSlip column but no row, which differs from the missing series
    // above but must end the same way.
    db->procedures().add("Clinical_Area..spGenerateChargeSlipFormat",
                         [](db::Connection&, const db::Args&) { return db::Recordset({"ChargeSlip"}, {}); }, 2);
    EXPECT_THROW(GenerateChargeSlipNumber("HD", "O"), db::Error);
    EXPECT_TRUE(state().GeneratedChargeSlip.isEmpty());
}

// Two workstations drawing at the same moment: each gets numbers of its own.
TEST_F(LookupsTest, ConcurrentDrawsNeverShareANumber) {
    db.exec("insert into Clinical_Area..tbChargeSlipSeries (StationID, PatientType, Prefix) values ('HD', 'O', 'HO')");
    constexpr int kWorkstations = 2;
    constexpr int kDraws = 25;
    // Each thread waits here until both have opened their connections, so that the draws really
    // overlap.
    std::latch start(kWorkstations);
    // Sized before the threads start, and each thread writes only to its own slot, so no lock is
    // needed. The slots are read only after the joins.
    std::vector<QStringList> drawn(kWorkstations);
    std::vector<QString> failures(kWorkstations);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkstations; ++w) {
        threads.emplace_back([&, w] {
            try {
                // Every thread opens a connection of its own with the fixture's settings, and
                // registers the procedures on it because the registry belongs to the connection.
                auto conn = db::Connection::open(db.settings());
                hospitaldb::registerProcedures(conn->procedures());
                start.arrive_and_wait();
                for (int i = 0; i < kDraws; ++i) {
                    // One transaction for each draw: the commit makes the new counter visible to
                    // the other workstation before the next draw.
                    db::Transaction tx(*conn);
                    drawn[w] << conn->call("Clinical_Area..spGenerateChargeSlipFormat", {"HD", "O"}).text("ChargeSlip");
                    tx.commit();
                }
            } catch (const db::Error& e) {
                // An exception that left the thread function would end the whole program, so the
                // message is kept and checked after the join.
                failures[w] = e.message();
            }
        });
    }
    for (auto& t : threads) t.join();

    QSet<QString> all;
    for (int w = 0; w < kWorkstations; ++w) {
        EXPECT_TRUE(failures[w].isEmpty()) << failures[w].toStdString();
        EXPECT_EQ(drawn[w].size(), kDraws);
        for (const QString& slip : drawn[w]) all.insert(slip);
    }
    // The set drops duplicates, so 50 entries from 2 times 25 draws mean that no number was given
    // twice.
    EXPECT_EQ(all.size(), kWorkstations * kDraws);
    // The counter also stands at 50, so no number was skipped.
    EXPECT_EQ(db.scalar("select LastNumber from Clinical_Area..tbChargeSlipSeries").toInt(), kWorkstations * kDraws);
}

TEST_F(LookupsTest, OldBalanceIsWhatClosedBillsStillOwe) {
    const auto bill = [&](const char* idNum, const char* hospNum, const QVariant& billed, double charges,
                          double discount, double paid) {
        db.exec("insert into Billing..tbBills (IdNum, HospNum, BillingDate, TotalCharges, TotalDiscount, TotalPayment) "
                "values (?, ?, ?, ?, ?, ?)",
                {idNum, hospNum, billed, charges, discount, paid});
    };
    // 6750.10 less 500 discount and 5000 paid leaves 1250.10, the whole old balance of this
    // patient.
    bill("1B", "00000001", kMorning, 6750.10, 500, 5000);
    // 1000 less 1200 is -200. Added in, it would bring the balance down to 1050.10; it counts as
    // nothing instead.
    bill("2B", "00000001", kMorning, 1000, 0, 1200);   // overpaid: does not lower the debt
    bill("3B", "00000001", QVariant(), 9000, 0, 0);    // the open stay is not an old account
    // Billed and paid in full, so this patient has a closed bill but no old balance.
    bill("4B", "00000002", kMorning, 800, 0, 800);

    LoadOldAccountsBalance("00000001");
    EXPECT_TRUE(state().HasOldBalance);
    EXPECT_DOUBLE_EQ(state().OldBalanceAmount, 1250.10);

    // The next patient owes nothing: the previous patient's balance must not stay.
    LoadOldAccountsBalance("00000002");
    EXPECT_FALSE(state().HasOldBalance);
    EXPECT_EQ(state().OldBalanceAmount, 0);
    // Loads a balance again so that the unknown patient next has something to clear. Both the flag
    // and the amount must be reset even when no bill is found.
    LoadOldAccountsBalance("00000001");
    LoadOldAccountsBalance("00000009");
    EXPECT_FALSE(state().HasOldBalance);
    EXPECT_EQ(state().OldBalanceAmount, 0);
}

TEST_F(LookupsTest, ClosedAccountIsToldOnce) {
    const QString text = QStringLiteral(
        "The patient's account has already been closed. \r\n\r\nIf you have transaction to make, please notify the "
        "Billing staff immediately for further instructions.");
    {
        // In its own block, so this script is gone before the second one below is made. It must
        // record no box, since an open account is not announced.
        ui::MsgBoxScript boxes;
        // An empty reader stands for no admission being held, and the account then counts as open.
        setAdmissionBillingDateReader({});
        EXPECT_FALSE(IsAccountClosed()) << "no admission held";
        // Besides Null and empty, two zero dates mean not billed: 30 December 1899, day zero of
        // OLE dates, and 1 January 1900, day zero of SQL Server.
        const struct { const char* why; QVariant billed; } open[] = {
            {"Null", QVariant()}, {"empty", QString("")}, {"zero date", QDate(1899, 12, 30)},
            {"zero date as the server writes it", QString("1900-01-01 00:00:00")},
        };
        for (const auto& c : open) {
            SCOPED_TRACE(c.why);
            // The reader refers to the current row of the table, so the check has to be called in
            // the same pass; each pass sets a new reader.
            setAdmissionBillingDateReader([&] { return c.billed; });
            EXPECT_FALSE(IsAccountClosed());
        }
        EXPECT_TRUE(boxes.shown().empty());
    }

    int reads = 0;
    // Counts its calls, to show that one check reads the billing date once and does not use a
    // value kept from before.
    setAdmissionBillingDateReader([&] { ++reads; return QVariant(kMorning); });
    ui::MsgBoxScript boxes;
    EXPECT_TRUE(IsAccountClosed());
    // The reader is held outside this case and refers to the local counter, so it is removed
    // before the counter goes away.
    setAdmissionBillingDateReader({});
    EXPECT_EQ(reads, 1) << "the admission is read again at each check";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt, text);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Notification"));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::OkOnly + ui::IconWarning);
}

// LB20 and LB40 are pending and LB30 is processed. Four calls are made but only the two that find
// a pending request show a box, so the box count also proves that the others stayed silent.
TEST_F(LookupsTest, PendingExamIsReportedWithItsRequestTime) {
    addRequest("245001", "LB20", "", QDateTime(QDate(2024, 5, 4), QTime(6, 15)));
    addRequest("245001", "LB30", "P", QDateTime(QDate(2024, 5, 4), QTime(6, 15)), kMorning);
    addRequest("245001", "LB40", "", QDateTime(QDate(2024, 5, 4), QTime(0, 0)));

    ui::MsgBoxScript boxes;
    // Blanks around all three values are ignored.
    EXPECT_TRUE(HasPendingExamRequest(" 245001 ", " LB20 ", " LB "));
    EXPECT_FALSE(HasPendingExamRequest("245001", "LB30", "LB")) << "processed, not pending";
    EXPECT_FALSE(HasPendingExamRequest("245001", "LB20", "XR")) << "another department";
    EXPECT_TRUE(HasPendingExamRequest("245001", "LB40", "LB"));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].prompt,
              QStringLiteral("The same exam had been requested at 05/04/2024 06:15:00 AM and it is pending."));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Confirmation"));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::OkOnly + ui::IconQuestion);
    EXPECT_EQ(boxes.shown()[1].prompt,
              QStringLiteral("The same exam had been requested at 05/04/2024 and it is pending."))
        << "a time of midnight shows the date alone";
}

TEST_F(LookupsTest, ExamProcessedTodayAsksBeforeRepeating) {
    // The lookup compares with the connection's clock. Fixed at 14:00 on 6 May, it makes 13:05:09
    // that day count as today and 08:15 on 5 May as yesterday.
    db->pinClock(QDateTime(QDate(2024, 5, 6), QTime(14, 0)));
    addRequest("245001", "LB30", "P", kMorning.addSecs(-3600), QDateTime(QDate(2024, 5, 6), QTime(13, 5, 9)));
    addRequest("245001", "LB20", "P", kMorning.addDays(-2), kMorning.addDays(-1));

    // Answers are used in this order: Yes for the first question and No for the second. The third
    // call finds nothing processed today and asks nothing, so two answers are enough.
    ui::MsgBoxScript boxes{ui::AnswerYes, ui::AnswerNo};
    // The result tells whether to drop the pick, not whether to repeat: Yes gives false and No
    // gives true.
    EXPECT_FALSE(ConfirmRepeatPostedExam("245001", "LB30", "LB")) << "Yes: repeat it";
    EXPECT_TRUE(ConfirmRepeatPostedExam("245001", "LB30", "LB")) << "No: drop the pick";
    EXPECT_FALSE(ConfirmRepeatPostedExam("245001", "LB20", "LB")) << "processed yesterday";
    ASSERT_EQ(boxes.shown().size(), 2u);
    // 13:05:09 is shown on the twelve-hour clock as 01:05:09 PM. The time is that of processing,
    // not of the request at 07:15.
    EXPECT_EQ(boxes.shown()[0].prompt, QStringLiteral("A request for this item was processed today at "
                                                      "05/06/2024 01:05:09 PM. Do you wish to repeat it?"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Message "));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::YesNo + ui::IconCritical);
}

// Needs no database, so it uses no fixture. A bound that cannot be read is replaced by the date
// and so never excludes it: with 13/45/2024 as the start, 05/06/2024 is still out because the end
// is 05/05/2024. A date that is itself blank or impossible, such as 02/30/2024, is in no range.
// Both bounds are included, and the comparison is by date and not by text: 12/31/1999 is before
// 01/01/2000 although its text sorts after it.
TEST(DateRange, BoundsThatAreBlankOrInvalidAreTheDateItself) {
    const struct { const char* date; const char* from; const char* to; bool in; } cases[] = {
        {"05/06/2024", "", "", true},
        {"05/06/2024", "  /  /    ", "  /  /    ", true},
        {"05/06/2024", "05/01/2024", "05/31/2024", true},
        {"05/06/2024", "05/06/2024", "05/06/2024", true},
        {"05/06/2024", "05/07/2024", "", false},
        {"05/06/2024", "", "05/05/2024", false},
        {"05/06/2024", "13/45/2024", "05/05/2024", false},
        {"05/06/2024", "not a date", "12/31/2024", true},
        {"12/31/1999", "01/01/2000", "", false},
        {"02/30/2024", "", "", false},
        {"", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " in " + c.from + ".." + c.to);
        EXPECT_EQ(IsDateInRange(c.date, c.from, c.to), c.in);
    }
}

// Values go in as data: quotes and wildcards match only themselves.
TEST_F(LookupsTest, QuotesAndWildcardsAreOnlyData) {
    // The doubled quote is SQL for a single one, so the stored code is O'NEIL. The code D% is
    // stored with its percent sign and found only when asked for in full.
    db.exec("insert into Build_File..tbCoDoctor (DoctorID) values ('O''NEIL'), ('D%')");
    // A visit number and an account that both contain quotes, to show that values read back from a
    // table are handled as data too.
    addAdmission("1'B", "00000001", "X' or '1'='1");
    EXPECT_TRUE(IsValidDoctorID("O'NEIL"));
    EXPECT_TRUE(IsValidDoctorID("D%"));
    EXPECT_FALSE(IsValidDoctorID("D0101' or '1'='1"));
    EXPECT_FALSE(IsValidDoctorID("%"));
    EXPECT_FALSE(IsValidDoctorID("D_"));
    state().CurrentPatientType = "O";
    EXPECT_FALSE(IsPersonalAccount("1'B")) << "the odd account number is a company's";
    EXPECT_FALSE(IsPersonalAccount("' or ''='"));
    addRequest("245001", "LB20", "", kMorning);
    ui::MsgBoxScript boxes;
    // If the values were used as patterns, these three would match the pending request just added
    // and a box would appear.
    EXPECT_FALSE(HasPendingExamRequest("%", "%", "%"));
    EXPECT_FALSE(HasPendingExamRequest("245001", "LB0_0", "LB"));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(GetLabSectionID("' or 1=1 --"), QString());
}

// Runs the lookups on the demo data instead of rows made here, so it fails when a change to that
// data no longer fits them. The expected numbers are tied to the demo rows and have to change with
// them.
TEST_F(LookupsTest, DemoUnitAnswersTheLookups) {
    db.seedDemo();
    // Both demo series start unused, so each type gets its own number 1.
    GenerateChargeSlipNumber("HD", "O");
    EXPECT_EQ(state().GeneratedChargeSlip, QStringLiteral("HO00000001"));
    GenerateChargeSlipNumber("HD", "I");
    EXPECT_EQ(state().GeneratedChargeSlip, QStringLiteral("HI00000001"));
    EXPECT_TRUE(IsChargeSlipVerified("C000050K"));
    EXPECT_EQ(GetRoomClassification("301-A"), QStringLiteral("C"));
    EXPECT_EQ(GetLabSectionID("LB20"), QStringLiteral("CHM"));
    EXPECT_FALSE(IsInventorySwitch89On());

    LoadOldAccountsBalance("00012347");
    EXPECT_DOUBLE_EQ(state().OldBalanceAmount, 1250);
    // Loaded after a patient who owes 1250, so the flag must be cleared and not just left alone.
    LoadOldAccountsBalance("00012345");
    EXPECT_FALSE(state().HasOldBalance) << "paid in full";

    // The script must be in place before the next call, which finds a pending request and shows a
    // box.
    ui::MsgBoxScript boxes;
    EXPECT_TRUE(HasPendingExamRequest("245001", "LB20", "LB"));
    EXPECT_FALSE(HasPendingExamRequest("245001", "LB30", "LB"));
}
