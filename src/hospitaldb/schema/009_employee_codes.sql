-- Employee codes compare without regard to case, as on the hospital's server
-- ("upper(EmployeeID) = upper(?)"). These indexes serve that comparison; the
-- one on the employee master also keeps two codes from differing in case only.
create unique index ux_password_master_code on Password..tbPasswordMaster (upper(EmployeeID));
create index ix_password_main_code on Password..tbPasswordMain (upper(EmployeeID), OriginalDepartment);
create index ix_password_department_employee on Password..tbPasswordDepartment (upper(EmployeeID), DepartmentCode);
create index ix_hemo_usersetting_code on Hemodialysis..tbHemoUserSetting (upper(EmpID));
create index ix_clinical_userlogs_user_code on Clinical_Area..tbUserLogs (Department, upper(UserID), TransDate);
