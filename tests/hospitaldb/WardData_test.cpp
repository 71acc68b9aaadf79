#include "hospitaldb/Schema.h"
#include "hospitaldb/ward/UnitSwitches.h"
#include "hospitaldb/ward/WardCsv.h"
#include "hospitaldb/ward/WardLoad.h"
#include "hospitaldb/ward/WardTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/TestDb.h"

using namespace hospitaldb;

namespace {

// A small ward's stock: two locations, three items, their stock at the pharmacy.
const QByteArray kLocations = "LocationID,LocationName,InventoryType\nPH,PHARMACY,M\nCS,CENTRAL SUPPLY,S\n";
const QByteArray kItems = "ItemID,DrugName,GenericName,Unit,isVATExempt\n"
                          "M001,\"EPOETIN ALFA 4,000 IU\",EPOETIN ALFA,VIAL,0\n"
                          "M002,HEPARIN 5000 IU/ML,HEPARIN,VIAL,1\n"
                          "S001,\"DIALYZER \"\"F8\"\"\",,PC,0\n";
const QByteArray kStock = "ItemID,LocationID,OnHand,SellingPriceIn,SellingPriceOut\n"
                          "M001,PH,40,1450.5,1380\nM002,PH,100,85.25,80\nS001,CS,12,950,950\n";

struct WardData : ::testing::Test {
    testsupport::TestDb db;
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    WardFile file(const QString& table, const QByteArray& bytes) {
        return WardFile{write(table + QStringLiteral(".csv"), bytes), *wardTable(table)};
    }
    QList<WardFile> stock(const QByteArray& items = kItems, const QByteArray& levels = kStock) {
        return {file("tbInvLocation", kLocations), file("tbInvMaster", items), file("tbinvent", levels)};
    }
    // What the stock tables and the holidays hold, row by row.
    QString held() {
        QString out;
        for (const char* sql : {"select LocationID, LocationName, InventoryType from Inventory..tbInvLocation order by 1",
                                "select ItemID, DrugName, GenericName, Unit, isVATExempt from Inventory..tbInvMaster order by 1",
                                "select ItemID, LocationID, OnHand, SellingPriceIn, SellingPriceOut from Inventory..tbinvent "
                                "order by 1, 2",
                                "select HolidayDate, HolidayName from Build_File..tbcoHolidays order by 1"}) {
            const auto rs = db.query(QString::fromLatin1(sql));
            for (int r = 0; r < rs.RecordCount(); ++r) {
                for (int c = 0; c < rs.FieldCount(); ++c) out += rs.value(r, c).toString() + u'|';
                out += u'\n';
            }
        }
        return out;
    }
};

} // namespace

// The schema's notes make the description: a table's role and meaning, its key
// (declared or noted), each column's type, length, whether a row must give it and the
// code it must find, columns added and widened by later steps, and the masters in the
// order of their codes. The database's own numbers are no column of a file.
TEST(WardTables, AreDescribedByTheSchemasOwnNotes) {
    const QList<SchemaStep> steps{
        {1, "001_a.sql",
         "create table Inventory..tbStock (\n"
         "    --@table master: stock by location\n"
         "    --@key ItemID, LocationID\n"
         "    StockID AUTOID,\n"
         "    --@column ItemID -> Inventory..tbItem.ItemID: the item\n"
         "    ItemID VARCHAR(20) NOT NULL,\n"
         "    LocationID VARCHAR(5) NOT NULL,\n"
         "    OnHand NUMERIC(14,2) NOT NULL DEFAULT 0\n"
         ");\n"
         "create table Inventory..tbItem (\n"
         "    --@table optional: the items\n"
         "    ItemID VARCHAR(20) NOT NULL PRIMARY KEY,\n"
         "    Name VARCHAR(10),\n"
         "    Added DATE NOT NULL\n"
         ");\n"
         "create table Inventory..tbNotLoaded (\n"
         "    Code VARCHAR(5)\n"
         ");\n"},
        {2, "002_b.sql",
         "--@column Unit: the unit it is issued in\n"
         "alter table Inventory..tbItem add column Unit VARCHAR(10);\n"
         "alter table Inventory..tbItem alter column Name type VARCHAR(60);\n"
         "create table Hemodialysis..tbUnit (\n"
         "    --@table switches: the unit's row\n"
         "    --@column PackageId (needed) -> Inventory..tbItem.ItemID: the package\n"
         "    PackageId VARCHAR(20),\n"
         "    --@column Share {0..100}: in per cent\n"
         "    Share NUMERIC(5,2)\n"
         ");\n"}};
    const QList<WardTable> tables = describeWardTables(steps);
    ASSERT_EQ(tables.size(), 3);
    EXPECT_EQ(tables[0].name, "Inventory..tbItem");   // before the table whose codes it holds
    EXPECT_EQ(tables[0].role, WardTable::Role::Optional);
    EXPECT_EQ(tables[0].key, QStringList{"ItemID"});
    ASSERT_EQ(tables[0].columns.size(), 4);
    EXPECT_EQ(tables[0].columns[1].type, "VARCHAR(60)");
    EXPECT_EQ(tables[0].columns[1].length, 60);
    EXPECT_TRUE(tables[0].columns[2].required);
    EXPECT_EQ(tables[0].columns[2].kind, WardColumn::Kind::Date);
    EXPECT_EQ(tables[0].columns[3].meaning, "the unit it is issued in");

    EXPECT_EQ(tables[1].name, "Inventory..tbStock");
    EXPECT_EQ(tables[1].meaning, "stock by location");
    EXPECT_EQ(tables[1].key, (QStringList{"ItemID", "LocationID"}));
    ASSERT_EQ(tables[1].columns.size(), 3);   // not StockID
    EXPECT_EQ(tables[1].columns[0].refTable, "Inventory..tbItem");
    EXPECT_EQ(tables[1].columns[0].refColumn, "ItemID");
    EXPECT_TRUE(tables[1].columns[1].required);    // NOT NULL, and of the key
    EXPECT_FALSE(tables[1].columns[2].required);   // a default stands in
    EXPECT_EQ(tables[1].columns[2].precision, 14);
    EXPECT_EQ(tables[1].columns[2].scale, 2);

    EXPECT_EQ(tables[2].role, WardTable::Role::Switches);
    EXPECT_TRUE(tables[2].columns[0].needed);
    EXPECT_EQ(tables[2].columns[0].refTable, "Inventory..tbItem");
    EXPECT_EQ(tables[2].columns[1].domain, "0..100");
    EXPECT_EQ(tables[2].columns[1].meaning, "in per cent");
    EXPECT_EQ(describeColumn(tables[2].columns[1]), "NUMERIC(5,2), 0 to 100");

    // The program's own: every master has a key, and each code a table holds is
    // found in a table loaded before it.
    QStringList loaded;
    for (const WardTable& t : wardMasters()) {
        EXPECT_FALSE(t.key.isEmpty()) << t.name.toStdString();
        for (const WardColumn& c : t.columns)
            if (!c.refTable.isEmpty()) {
                EXPECT_TRUE(loaded.contains(c.refTable)) << t.name.toStdString();
            }
        loaded << t.name;
    }
    EXPECT_TRUE(wardTable("tbinvmaster").has_value());
    EXPECT_TRUE(wardTable("Inventory..tbInvMaster").has_value());
    EXPECT_FALSE(wardTable("tbPasswordMaster").has_value());   // the program's own: never loaded
}

// RFC 4180: quotes, commas and line breaks inside quotes, CRLF, a byte order mark.
TEST(WardCsv, ReadsWhatSpreadsheetsWrite) {
    const auto records = parseCsv("\xEF\xBB\xBF" "A,B\r\n\"x, \"\"y\"\"\",\"two\r\nlines\"\r\n\r\n,\r\n", "f.csv");
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].line, 2);
    EXPECT_EQ(records[1].fields, (QStringList{"x, \"y\"", "two\nlines"}));
    EXPECT_EQ(records[2].line, 5);
    EXPECT_EQ(records[2].fields, (QStringList{"", ""}));
    EXPECT_EQ(parseCsv(csvLine({"x, \"y\"", "two\nlines", " pad", "plain"}), "f.csv").value(0).fields,
              (QStringList{"x, \"y\"", "two\nlines", " pad", "plain"}));
}

// A file is loaded all rows or none: each bad file is refused naming the file, the
// line and the column (never a value), and nothing of the load is written, not even
// the good files loaded with it before.
TEST_F(WardData, ABadFileIsRefusedNamingFileLineAndColumnAndNothingIsWritten) {
    const QString longName(101, u'Q');
    const struct {
        const char* what;
        QString table;
        QByteArray bytes;
        QString said;
        QString neverSaid;
    } cases[] = {
        {"a column that does not exist", "tbInvMaster", "ItemID,DrugName,Colour\nM001,X,RED\n",
         "tbInvMaster.csv, line 1, column Colour:", ""},
        {"a missing required column", "tbinvent", "ItemID,OnHand\nM001,4\n", "tbinvent.csv, line 1, column LocationID:", ""},
        {"a code not in its master", "tbinvent", "ItemID,LocationID,OnHand\nM001,PH,1\nM9Z7,PH,2\n",
         "tbinvent.csv, line 3, column ItemID: the code is not in Inventory..tbInvMaster", "M9Z7"},
        {"a number with letters", "tbinvent", "ItemID,LocationID,OnHand\nM001,PH,12a\n",
         "tbinvent.csv, line 2, column OnHand: the value is not a number", "12a"},
        {"a number too large", "tbinvent", "ItemID,LocationID,SellingPriceIn\nM001,PH,123456789012345\n",
         "tbinvent.csv, line 2, column SellingPriceIn:", "123456789012345"},
        {"a date in another form", "tbcoHolidays", "HolidayDate,HolidayName,HolidayGreeting\n12/25/2026,XMAS,MERRY\n",
         "tbcoHolidays.csv, line 2, column HolidayDate: the value is not a date", "12/25"},
        {"a value too long", "tbInvMaster", "ItemID,DrugName\nM001," + longName.toUtf8() + "\n",
         "tbInvMaster.csv, line 2, column DrugName: the value is longer than the 100 characters", longName},
        {"a row twice", "tbinvent", "ItemID,LocationID\nM001,PH\nM002,PH\nM001,PH\n",
         "tbinvent.csv, line 4, column ItemID: the row's key is that of line 2 too", ""},
        {"an empty file", "tbInvMaster", "", "tbInvMaster.csv, line 1: the file is empty", ""},
        {"a file in Latin-1", "tbInvMaster", "ItemID,DrugName\nM001,X\nM002,SE\xD1OR\n",
         "tbInvMaster.csv, line 3: the line is not UTF-8", ""},
        {"a quote left open", "tbInvMaster", "ItemID,DrugName\nM001,\"X\n", "tbInvMaster.csv, line 2:", ""},
        {"a row short of values", "tbInvMaster", "ItemID,DrugName\nM001\n", "tbInvMaster.csv, line 2: the row has 1 values",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<WardFile> files{file("tbInvLocation", kLocations), file("tbInvMaster", kItems)};
        if (c.table == QLatin1String("tbInvMaster")) files.removeLast();
        files << file(c.table, c.bytes);
        try {
            loadWardFiles(db.conn(), files);
            ADD_FAILURE() << "loaded";
        } catch (const WardDataRefused& e) {
            EXPECT_TRUE(e.message().contains(c.said)) << e.message().toStdString();
            if (!c.neverSaid.isEmpty()) {
                EXPECT_FALSE(e.message().contains(c.neverSaid)) << e.message().toStdString();
            }
        }
        EXPECT_EQ(held(), QString());
    }
}

// The same files twice change nothing the second time; a changed price replaces its
// row alone, and a column the file does not name keeps what it holds.
TEST_F(WardData, LoadsByTheTablesKeyAndTheSameFileTwiceChangesNothing) {
    const auto first = loadWardFiles(db.conn(), stock());
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[1].table, "Inventory..tbInvMaster");
    EXPECT_EQ(first[1].added, 3);
    EXPECT_EQ(db.scalar("select DrugName from Inventory..tbInvMaster where ItemID = 'S001'").toString(), "DIALYZER \"F8\"");
    EXPECT_EQ(db.scalar("select DrugName from Inventory..tbInvMaster where ItemID = 'M001'").toString(),
              "EPOETIN ALFA 4,000 IU");
    EXPECT_TRUE(db.scalar("select GenericName from Inventory..tbInvMaster where ItemID = 'S001'").isNull());
    db.exec("update Inventory..tbinvent set UnitCost = 700 where ItemID = 'S001'");
    const QString once = held();

    const auto again = loadWardFiles(db.conn(), stock());
    for (const auto& n : again) {
        EXPECT_EQ(n.added, 0) << n.table.toStdString();
        EXPECT_EQ(n.replaced, 0) << n.table.toStdString();
    }
    EXPECT_EQ(again[2].unchanged, 3);
    EXPECT_EQ(held(), once);

    QByteArray dearer = kStock;
    dearer.replace("M002,PH,100,85.25,80", "M002,PH,100,90,80");
    const auto changed = loadWardFiles(db.conn(), {file("tbinvent", dearer)});
    EXPECT_EQ(changed[0].replaced, 1);
    EXPECT_EQ(changed[0].unchanged, 2);
    EXPECT_DOUBLE_EQ(db.scalar("select SellingPriceIn from Inventory..tbinvent where ItemID = 'M002'").toDouble(), 90.0);
    EXPECT_DOUBLE_EQ(db.scalar("select UnitCost from Inventory..tbinvent where ItemID = 'S001'").toDouble(), 700.0);

    // Written back out, the table loads as it is.
    const QString out = dir.filePath("out.csv");
    EXPECT_EQ(exportWardTable(db.conn(), *wardTable("tbinvent"), out), 3);
    const auto back = loadWardFiles(db.conn(), {WardFile{out, *wardTable("tbinvent")}});
    EXPECT_EQ(back[0].unchanged, 3);
    EXPECT_EQ(back[0].added + back[0].replaced, 0);
}

// A folder's files load in the order of their codes, whatever their names' order; a
// file named after no table is refused.
TEST_F(WardData, AFolderLoadsInTheOrderOfItsCodes) {
    stock();
    const auto files = wardFolder(dir.path());
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].table.name, "Inventory..tbInvLocation");
    EXPECT_EQ(files[2].table.name, "Inventory..tbinvent");
    EXPECT_EQ(loadWardFiles(db.conn(), files)[2].added, 3);
    write("tbPasswordMaster.csv", "EmployeeID\n1\n");
    EXPECT_THROW(wardFolder(dir.path()), WardDataRefused);
}

// The unit's switches: set by name (the row made when there is none), a value the
// switch cannot take or a code its master lacks refused; check names what is left.
TEST_F(WardData, TheUnitsSwitchesAreSetByNameAndCheckNamesWhatIsLeft) {
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneySettings").toInt(), 0);
    EXPECT_EQ(setUnitSwitch(db.conn(), "allowregisterpatient", "1").value, "1");
    EXPECT_EQ(db.scalar("select AllowRegisterPatient from Hemodialysis..tbKidneySettings").toInt(), 1);
    for (const auto& [name, value] : {std::pair{"AllowRegisterPatient", "yes"}, std::pair{"NoSuchSwitch", "1"},
                                      std::pair{"HemoPackageId", "PKG-NONE"}, std::pair{"ChargeslipSuffix", "TOOLONG"},
                                      std::pair{"TreatmentSheetVersion", "1"}}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(setUnitSwitch(db.conn(), name, value), WardDataRefused);
    }
    EXPECT_EQ(setUnitSwitch(db.conn(), "tbKidneySettings.TreatmentSheetVersion", "1").value, "1");
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneySettings").toInt(), 1);

    const QStringList gaps = wardGaps(db.conn());
    EXPECT_TRUE(gaps.filter("hemodialysis-admin import tbInvMaster").size() == 1) << gaps.join('\n').toStdString();
    EXPECT_TRUE(gaps.filter("set-unit HemoPackageId").size() == 1);
    EXPECT_TRUE(gaps.filter("set-unit AllowRegisterPatient").isEmpty());
    EXPECT_TRUE(gaps.filter("set-hospital").size() == 1);
}

// A switch takes only what its note in the schema allows (a flag 0 or 1, a version 0
// or 1, a percentage 0 to 100, a time of day); a refusal says what it takes and
// leaves the switch as it was.
TEST_F(WardData, ASwitchTakesOnlyWhatItsNoteAllows) {
    struct Case {
        const char* name;
        const char* value;
        const char* takes;   // what the refusal says; empty when the value is taken
    };
    const Case cases[] = {
        {"AllowRegisterPatient", "1", ""},
        {"AllowRegisterPatient", "2", "0 or 1"},
        {"IsAllowERRate", "-1", "0 or 1"},
        {"ShowPackagedetail", "0", ""},
        {"ShowPackagedetail", "yes", "0 or 1"},
        {"tbHemo_settings.TreatmentSheetVersion", "2", "0 or 1"},
        {"HolidayRate", "12.5", ""},
        {"HolidayRate", "100.01", "0 to 100"},
        {"HemoStatRate", "-5", "0 to 100"},
        {"dtWeekendStartMarkup", "17:00", ""},
        {"dtWeekendEndMarkup", "11:59:59", ""},
        {"dtWeekendStartMarkup", "24:00", "hh:mm"},
        {"dtWeekendStartMarkup", "5pm", "hh:mm"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " = " + k.value);
        if (*k.takes == 0) {
            EXPECT_EQ(setUnitSwitch(db.conn(), k.name, k.value).value, k.value);
            continue;
        }
        try {
            setUnitSwitch(db.conn(), k.name, k.value);
            ADD_FAILURE() << "taken";
        } catch (const WardDataRefused& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(k.takes))) << e.what();
        }
    }
    EXPECT_EQ(db.scalar("select AllowRegisterPatient from Hemodialysis..tbKidneySettings").toInt(), 1);
    EXPECT_EQ(db.scalar("select dtWeekendStartMarkup from Hemodialysis..tbHemo_settings").toString(), "17:00");

    // Every switch that is a number has its note of what it takes.
    for (const WardTable& t : wardTables()) {
        if (t.role != WardTable::Role::Switches) continue;
        for (const WardColumn& c : t.columns) {
            if (c.kind != WardColumn::Kind::Text) {
                EXPECT_FALSE(c.domain.isEmpty()) << c.name.toStdString();
            }
        }
    }
}
