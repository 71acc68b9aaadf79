-- A receipt for each save of a window's typed work, written in the save's own
-- transaction under the save's random key: a save whose answer the network lost
-- is known by its key alone, and saving it again never stores it twice.
create table Hemodialysis..tbSaveReceipt (
    SaveKey CHAR(32) NOT NULL PRIMARY KEY,
    WindowName VARCHAR(60) NOT NULL,
    EmployeeCode VARCHAR(20),
    SavedAt TIMESTAMP NOT NULL,
    Reference VARCHAR(60)
);
