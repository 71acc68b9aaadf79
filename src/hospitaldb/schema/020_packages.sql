-- The packages the hospital's build file defines (bundles of services,
-- medicines and supplies with a gross total), by the station that offers them,
-- and their items. ItemState is the first state the picker shows an item in:
-- '1' selected, '2' left un-used. LocationID is the stock location of a stock
-- item and empty for any other item.
create table Build_File..tbCoPackage (
    --@table master: packages of items and services charged together (the dialysis session's package)
    --@column PackageCode: the package's code
    PackageCode VARCHAR(20) NOT NULL PRIMARY KEY,
    --@column Description: its name
    Description VARCHAR(100),
    --@column GrossTotal: its total price
    GrossTotal NUMERIC(14,2),
    --@column StationID: the station that charges it
    StationID INTEGER NOT NULL
);

create table Build_File..tbCoPackageItem (
    --@table master: the lines of each package
    --@key PackageCode, LineNumber
    PackageItemID AUTOID,
    --@column PackageCode -> Build_File..tbCoPackage.PackageCode: the package
    PackageCode VARCHAR(20) NOT NULL,
    --@column LineNumber: the line's number in the package
    LineNumber INTEGER NOT NULL,
    --@column ItemID: the stock item's or examination's code
    ItemID VARCHAR(20) NOT NULL,
    --@column RevenueID -> Build_File..tbCoRevenueCode.RevenueID: its department
    RevenueID VARCHAR(5),
    --@column Description: its name
    Description VARCHAR(200),
    --@column Quantity: the quantity
    Quantity NUMERIC(14,2),
    --@column Amount: its amount
    Amount NUMERIC(14,2),
    --@column LocationID -> Inventory..tbInvLocation.LocationID: the stock location of a stock item
    LocationID VARCHAR(5),
    ItemState VARCHAR(1),
    --@column Dosage: a medicine's dosage
    Dosage VARCHAR(10)
);
create index ix_tbCoPackageItem_code on Build_File..tbCoPackageItem (PackageCode);

-- The breakdown of a posted package line: one row per item that is no stock
-- item, written under the line's slip and reversed (negated) when the line is
-- cancelled. The package line itself carries the amount billed; these rows are
-- never counted in a list of entered charges or a slip total.
create table Hemodialysis..tbKidneyPackageItemCharges (
    PackageChargeID AUTOID,
    HospNum VARCHAR(8),
    IdNum VARCHAR(10) NOT NULL,
    ItemID VARCHAR(20) NOT NULL,
    Amount NUMERIC(14,2),
    Quantity NUMERIC(14,2),
    TransDate TIMESTAMP,
    RevenueID VARCHAR(5),
    Status VARCHAR(1),
    UserID VARCHAR(20),
    Description VARCHAR(200),
    PatientType VARCHAR(1),
    ChargeType VARCHAR(1),
    RoomID VARCHAR(10),
    DeptLabel VARCHAR(60),
    RequestDoctorID VARCHAR(10),
    RefNum VARCHAR(20),
    Extra VARCHAR(20),
    RequestDoctorName VARCHAR(100),
    PackageID VARCHAR(20)
);
create index ix_tbKidneyPackageItemCharges_ref on Hemodialysis..tbKidneyPackageItemCharges (RefNum, PackageID);

-- The specimens a laboratory exam can be taken from.
create table Build_File..tbcoLabSpecimen (
    --@table optional: the laboratory's specimens
    SpecimenID VARCHAR(10) NOT NULL PRIMARY KEY,
    Specimen VARCHAR(60)
);
create table Build_File..tbcoLabSpecimenExam (
    --@table optional: which specimen each laboratory examination takes
    --@key LabExamID, SpecimenID
    LabExamID VARCHAR(20) NOT NULL,
    --@column SpecimenID -> Build_File..tbcoLabSpecimen.SpecimenID: the specimen
    SpecimenID VARCHAR(10) NOT NULL
);
create unique index ux_tbcoLabSpecimenExam on Build_File..tbcoLabSpecimenExam (LabExamID, SpecimenID);
