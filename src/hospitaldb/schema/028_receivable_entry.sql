-- Late charges: billing's mark that a stay received charges after it was
-- closed to the unit (LateChargesStatus '0': not yet billed), and when.
alter table Patient_Data..tbPatient add column LateChargesStatus VARCHAR(1);
alter table Patient_Data..tbPatient add column LateChargesDate TIMESTAMP;
alter table Patient_Data..tbOutPatient add column LateChargesStatus VARCHAR(1);
alter table Patient_Data..tbOutPatient add column LateChargesDate TIMESTAMP;

-- Professional fees paid to a doctor for a stay; a paid fee is not cancelled.
create table Billing..tbBillPFPayment (
    PaymentID AUTOID,
    IdNum VARCHAR(10) NOT NULL,
    DoctorID VARCHAR(10) NOT NULL,
    Amount NUMERIC(14,2) NOT NULL DEFAULT 0,
    PaymentDate TIMESTAMP
);
create index ix_tbBillPFPayment_stay on Billing..tbBillPFPayment (IdNum, DoctorID);

-- A unit package line is charged under the unit's package department code,
-- which is longer than a revenue code.
alter table Hemodialysis..tbKidneyCharges alter column RevenueID type VARCHAR(20);
alter table Hemodialysis..tbKidneyChargePrint alter column RevenueID type VARCHAR(20);
