-- Return requests sent by the ward to the pharmacy or central supply: one row per
-- returned charge-slip line and credit memo. RecordStatus '' is pending, 'P'
-- posted by the pharmacy (isPosted 1), 'R' revoked by the ward (with who revoked
-- it, when and why).
create table Inventory..tbPharmaCommunication (
    PharmaCommID AUTOID,
    IDNum VARCHAR(10) NOT NULL,
    HospNum VARCHAR(8),
    ChargeSlip VARCHAR(20) NOT NULL,
    ItemID VARCHAR(20) NOT NULL,
    CreditMemo VARCHAR(20) NOT NULL,
    ReturnType VARCHAR(2) NOT NULL,
    QtyIssued NUMERIC(14,2),
    Quantity NUMERIC(14,2),
    Amount NUMERIC(14,2),
    RequestDate TIMESTAMP,
    UserID VARCHAR(20),
    StationID VARCHAR(5),
    Reason TEXT,
    RecordStatus VARCHAR(1) DEFAULT '',
    isPosted SMALLINT DEFAULT 0,
    PostedDate TIMESTAMP,
    PostedBy VARCHAR(20),
    RevokedBy VARCHAR(20),
    RevokeDate TIMESTAMP,
    RevokeReason TEXT
);
create unique index ux_tbPharmaCommunication on Inventory..tbPharmaCommunication (IDNum, ChargeSlip, ItemID, CreditMemo);
create index ix_tbPharmaCommunication_memo on Inventory..tbPharmaCommunication (CreditMemo);

-- Bill adjustments of returned items, one per returned line; Refnum is the credit memo.
create table Billing..tbBillAdjustInfo (
    AdjustID AUTOID,
    IdNum VARCHAR(10) NOT NULL,
    ReturnType VARCHAR(2),
    ItemID VARCHAR(20),
    Amount NUMERIC(14,2),
    UserID VARCHAR(20),
    Quantity NUMERIC(14,2),
    Refnum VARCHAR(20),
    Remarks TEXT,
    TransDate TIMESTAMP
);
create index ix_tbBillAdjustInfo_ref on Billing..tbBillAdjustInfo (Refnum);

-- The pharmacy's slip counters: the last credit-memo and adjustment-slip numbers given out.
create table Inventory..tbInvSlipCounter (
    CreditMemo BIGINT NOT NULL,
    AdjustmentSlip BIGINT NOT NULL
);
insert into Inventory..tbInvSlipCounter (CreditMemo, AdjustmentSlip) values (100000, 500000);

-- Nursing stations by code, for the headers that name a patient's station.
create table Build_File..tbCoStation (
    --@table optional: the hospital's nursing stations
    --@column StationID: the station's code
    StationID VARCHAR(10) NOT NULL PRIMARY KEY,
    --@column Station: its name
    Station VARCHAR(60)
);

-- A return's reason is kept whole on its stock-card rows.
alter table Inventory..tbInvStockCard alter column Remarks type TEXT;
