-- Access lists of the validation dialogs, and the credit-memo remarks that a
-- return's remark can be picked from.

-- Departments and stations an employee may validate actions for, beyond the
-- employee's own department (tbPasswordMain.OriginalDepartment). Station codes
-- ("HD") share the list with department codes ("9").
create table Password..tbPasswordDepartment (
    EmployeeID VARCHAR(20) NOT NULL,
    DepartmentCode VARCHAR(10) NOT NULL,
    PRIMARY KEY (EmployeeID, DepartmentCode)
);
create index ix_password_department_code on Password..tbPasswordDepartment (DepartmentCode, EmployeeID);

-- Remarks of credit memos, by kind of memo (7 = returns of the nursing stations).
create table Station..tbNurseCMRemarks (
    RemarksID AUTOID,
    RemarksType INTEGER NOT NULL,
    RemarksCode VARCHAR(10) NOT NULL,
    Remarks VARCHAR(200) NOT NULL
);
create index ix_nurse_cmremarks_type on Station..tbNurseCMRemarks (RemarksType, RemarksCode);
