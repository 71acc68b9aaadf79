-- The admission of a stay as every paper and window prints it. An inpatient's
-- is the admitting department's. A visit's is its registration at the unit, at
-- the date and time the nurse typed (its latest registration not revoked): the
-- visit's own row holds the moment that registration was saved, and keeps it.
-- One row per admission or visit: read it by IdNum.
create view Hemodialysis..vwStayAdmission as
select p.IdNum, p.HospNum, p.AdmDate
from Patient_Data..tbPatient p
union all
select o.IdNum, o.HospNum,
       coalesce((select h.AdmDate from Hemodialysis..tbHemoMaster h
                 where h.IdNum = o.IdNum and coalesce(h.OpdStatus, '') <> 'R' and h.AdmDate is not null
                 order by length(h.HemoNum) desc, h.HemoNum desc limit 1),
                o.AdmDate) as AdmDate
from Patient_Data..tbOutPatient o;
