-- The unit's request counter: one row, the last request number given out to a
-- supply, medicine or examination request. Saves draw from it inside their
-- transaction; nothing inserts or deletes rows.
create table HemoDialysis..tbNurseHemoSlip (
    RequestNum BIGINT NOT NULL
);
insert into HemoDialysis..tbNurseHemoSlip (RequestNum) values (0);

-- A request's lines are found by its number (reprint, pending list, cancellation).
create index ix_hemo_logbook_request on Hemodialysis..tbhemodialysisLogbook (RequestNum);
