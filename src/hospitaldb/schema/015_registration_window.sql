-- The Medicare (PHIC) membership types that the registration's picker offers.
-- status '1' is a type in use; Sequence orders the picker.
create table MEDICARE..tbAdmPHICtable (
    --@table optional: the health insurance's membership categories
    PHICCode VARCHAR(10) NOT NULL PRIMARY KEY,
    PHICDescription VARCHAR(100),
    Member VARCHAR(1),
    status VARCHAR(1),
    Sequence INTEGER
);
