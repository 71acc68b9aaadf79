-- Wrong secrets in a row per workstation: the supervisor password's count, and
-- now each employee's access code at the sign-in and the validation dialogs.
-- The supervisor password's counts move here; Password..tbSupervisorPasswordTries
-- is read no more.
create table Password..tbWrongTries (
    Workstation VARCHAR(100) NOT NULL,
    Secret VARCHAR(20) NOT NULL,
    EmployeeID VARCHAR(50) NOT NULL,
    Failures INTEGER NOT NULL,
    LastFailure TIMESTAMP,
    PRIMARY KEY (Workstation, Secret, EmployeeID)
);
insert into Password..tbWrongTries (Workstation, Secret, EmployeeID, Failures, LastFailure)
select Workstation, 'SupervisorPassword', '', Failures, LastFailure
from Password..tbSupervisorPasswordTries where Failures > 0;
