-- The audit trail: one line per significant action of a user, booked to a
-- department ("HD" for the kidney service). TransDate is the server's time.
create table Clinical_Area..tbUserLogs (
    LogID AUTOID,
    Department VARCHAR(10) NOT NULL,
    UserID VARCHAR(50),
    Remarks TEXT,
    TransDate TIMESTAMP NOT NULL
);
create index ix_clinical_userlogs_date on Clinical_Area..tbUserLogs (Department, TransDate);
create index ix_clinical_userlogs_user on Clinical_Area..tbUserLogs (UserID, TransDate);

-- When the signed-in user last did something that the windows log.
alter table Hemodialysis..tbHemo_UserLogin add column LastActivity TIMESTAMP;
