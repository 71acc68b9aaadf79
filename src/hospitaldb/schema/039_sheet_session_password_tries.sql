-- A session (the log-book entry a sheet documents) has one treatment sheet.
-- Sheets saved without their entry (older ones, or opened without it) stay free.
create unique index ux_hemo_treatmentsheet_session on Hemodialysis..tbHemoTreatmentSheet (IdNum, RefNum)
    where RefNum <> '';

-- Failed supervisor passwords in a row, per workstation: a new program start
-- does not give a guesser five more free tries.
create table Password..tbSupervisorPasswordTries (
    Workstation VARCHAR(100) NOT NULL PRIMARY KEY,
    Failures INTEGER NOT NULL,
    LastFailure TIMESTAMP
);
