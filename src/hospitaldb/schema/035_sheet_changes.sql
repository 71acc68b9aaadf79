-- Who last changed a stored dialysis sheet, and when. The first author
-- (UserId, UserID) and the first date (TransDate) stay as the first save wrote them.
alter table Hemodialysis..tbHemoTreatmentSheet add column ModifiedBy VARCHAR(20);
alter table Hemodialysis..tbHemoTreatmentSheet add column ModifiedDate TIMESTAMP;
alter table Hemodialysis..tbHemodialysisResultEntry add column ModifiedBy VARCHAR(20);
alter table Hemodialysis..tbHemodialysisResultEntry add column ModifiedDate TIMESTAMP;
