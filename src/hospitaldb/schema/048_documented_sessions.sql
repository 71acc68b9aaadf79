-- A session documented on a treatment sheet waits no more, whichever sheet
-- the unit's setting opens: its sheet takes it off the list even where the
-- save left its log-book row unmarked (a session charged without an item).
drop view Hemodialysis..vwWaitingSessions;
create view Hemodialysis..vwWaitingSessions as
select l.HospNum, l.IdNum, l.RefNum, l.ItemID, l.Description, l.RoomID, l.TransDate, l.PatientType, l.LogbookID
from Hemodialysis..tbhemodialysisLogbook l
where l.RecordStatus <> 'R' and coalesce(l.RefNum, '') <> ''
  and (coalesce(l.ItemID, '') = ''
       or exists (select 1 from Hemodialysis..tbKidneySettings s where l.RevenueID in (s.RevenueID, s.HemoPackageId)))
  and not exists (select 1 from Hemodialysis..tbHemoTreatmentSheet t
                  where t.IdNum = l.IdNum and t.RefNum = l.RefNum and coalesce(t.ItemID, '') = coalesce(l.ItemID, ''))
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
