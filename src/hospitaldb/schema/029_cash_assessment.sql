-- The cash assessment: the stat surcharges after five and on weekends, the
-- assessment number counter, an assessment's revocation, a remark of any length
-- and the cashier's receipt number that marks an assessment processed.

--@column StatAndAfterFivePmRate {0..100}: the surcharge on a stat line after five, in per cent
alter table Hemodialysis..tbHemo_settings add column StatAndAfterFivePmRate NUMERIC(7,2) DEFAULT 0;
--@column StatAndWeekendRate {0..100}: the surcharge on a stat line in the weekend window, in per cent
alter table Hemodialysis..tbHemo_settings add column StatAndWeekendRate NUMERIC(7,2) DEFAULT 0;

-- The next assessment number ("KS" followed by it); one row.
create table Billing..tbAssessmentNum (
    AssessmentNum BIGINT NOT NULL DEFAULT 1
);
insert into Billing..tbAssessmentNum (AssessmentNum) values (1);

-- Status 'R' once revoked, with who revoked it and when.
alter table Billing..tbCashAssessment add column Status VARCHAR(1);
alter table Billing..tbCashAssessment add column RevokedBy VARCHAR(20);
alter table Billing..tbCashAssessment add column RevokeDate TIMESTAMP;
alter table Billing..tbCashAssessment alter column Remarks type text;
create index ix_cashassessment_name on Billing..tbCashAssessment (PatientName);

-- The official receipt the cashier issued for a transaction ("OR..." shown).
alter table Billing..tbCashCommunication add column ORNumber VARCHAR(20);
