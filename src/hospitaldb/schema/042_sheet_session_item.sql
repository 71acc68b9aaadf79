-- A treatment sheet documents one session: the log-book entry of its admission,
-- slip and item. Two sessions charged on one slip each get their own sheet; the
-- key on the admission and slip alone gave the second none.
drop index Hemodialysis..ux_hemo_treatmentsheet_session;
create unique index ux_hemo_treatmentsheet_session on Hemodialysis..tbHemoTreatmentSheet (IdNum, RefNum, (coalesce(ItemID, '')))
    where RefNum <> '';

-- The dialysis sessions that wait for their sheet, one row each: the log-book
-- entry of the unit's own service (its department or its package department,
-- or an entry without an item) that no sheet has marked 'R' yet. A slip whose
-- log book holds only its supplies (the session itself charged through the
-- unit's charge table) is a session for each service line charged on it, until
-- a sheet documents it (a cancelled one is none). Supplies, medicines and late
-- charges alone, and requests (never marked), are no session.
create view Hemodialysis..vwWaitingSessions as
select l.HospNum, l.IdNum, l.RefNum, l.ItemID, l.Description, l.RoomID, l.TransDate, l.PatientType, l.LogbookID
from Hemodialysis..tbhemodialysisLogbook l
where l.RecordStatus <> 'R' and coalesce(l.RefNum, '') <> ''
  and (coalesce(l.ItemID, '') = ''
       or exists (select 1 from Hemodialysis..tbKidneySettings s where l.RevenueID in (s.RevenueID, s.HemoPackageId)))
union all
select f.HospNum, f.IdNum, f.RefNum, k.ItemID, k.Description, f.RoomID, f.TransDate, f.PatientType, f.LogbookID
from Hemodialysis..tbKidneyCharges k
join Hemodialysis..tbhemodialysisLogbook f on f.LogbookID =
     (select min(w.LogbookID) from Hemodialysis..tbhemodialysisLogbook w
      where w.IdNum = k.IdNum and w.RefNum = k.RefNum and w.RecordStatus <> 'R')
where k.Status = 'X' and coalesce(k.RefNum, '') <> ''
  and exists (select 1 from Hemodialysis..tbKidneySettings s where k.RevenueID in (s.RevenueID, s.HemoPackageId))
  and not exists (select 1 from Hemodialysis..tbKidneyCharges x where x.IdNum = k.IdNum and x.RefNum = k.RefNum
                  and x.ItemID = k.ItemID and x.Status = 'C')
  and not exists (select 1 from Hemodialysis..tbhemodialysisLogbook g
                  where g.IdNum = k.IdNum and g.RefNum = k.RefNum
                    and (coalesce(g.ItemID, '') = ''
                         or exists (select 1 from Hemodialysis..tbKidneySettings s
                                    where g.RevenueID in (s.RevenueID, s.HemoPackageId))))
  and not exists (select 1 from Hemodialysis..tbHemoTreatmentSheet t
                  where t.IdNum = k.IdNum and t.RefNum = k.RefNum and coalesce(t.ItemID, '') = coalesce(k.ItemID, ''))
  and not exists (select 1 from Hemodialysis..tbHemodialysisResultEntry e
                  where e.IdNum = k.IdNum and e.RequestNum = k.RefNum);
