-- The generic names a pharmacy request may name instead of an item: a code of
-- its own, the name and its classification.
create table Inventory..tbInvGeneric (
    --@table optional: the generic names that stock items are requested by
    --@column GenericID: the generic's code
    GenericID VARCHAR(20) NOT NULL PRIMARY KEY,
    --@column GenericName: the generic name
    GenericName VARCHAR(100) NOT NULL,
    --@column ClassificationName: its drug class
    ClassificationName VARCHAR(60)
);

-- A request line is charged once (the slip, when and by whom) and may then be
-- cancelled once, its charge reversed.
alter table Hemodialysis..tbhemodialysisLogbook add column ChargeSlip VARCHAR(20);
alter table Hemodialysis..tbhemodialysisLogbook add column ChargeDate TIMESTAMP;
alter table Hemodialysis..tbhemodialysisLogbook add column ChargedBy VARCHAR(20);
alter table Hemodialysis..tbhemodialysisLogbook add column CancelDate TIMESTAMP;
alter table Hemodialysis..tbhemodialysisLogbook add column CancelledBy VARCHAR(20);
create index ix_hemo_logbook_chargeslip on Hemodialysis..tbhemodialysisLogbook (ChargeSlip);

-- The cashier's flag on one assessment line (slip, department, item).
alter table Billing..tbCashAssessment add column CashFlag VARCHAR(1);
