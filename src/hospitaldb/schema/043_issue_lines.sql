-- The unit of credit is the charged line: a return or cancellation takes its
-- units back from named issues of the item on the slip. IssueID on a negative
-- stock-card row (a cancellation, or a return the pharmacy posted) is the issue
-- it takes units back from; InPackage marks an issue of an item billed inside
-- a package's amount (the package department's items), which credits nothing.
alter table Inventory..tbInvStockCard add column IssueID INTEGER;
alter table Inventory..tbInvStockCard add column InPackage SMALLINT DEFAULT 0;
create index ix_tbInvStockCard_issue on Inventory..tbInvStockCard (IssueID);

-- A negative stock row is a credit of the charge only when the issue it takes
-- back was charged by its own line: the items of a package line were billed in
-- the package's amount.
drop view Hemodialysis..vwKidneyChargeLines;
create view Hemodialysis..vwKidneyChargeLines as
select x.LineSource, x.LineOrder, x.HospNum, x.IdNum, x.PatientType, x.RoomID, x.RefNum, x.TransDate, x.RevenueID,
       coalesce(r.ItemName,
                case when x.RevenueID = k.HemoPackageId then coalesce(u.ItemName || ' ', '') || 'PACKAGE' end,
                x.RevenueID) as Department,
       x.ItemID, x.Description, x.Quantity, x.Amount, x.Status, x.UserID, x.PackageID, x.LocationID, x.Dosage,
       x.CreditMemo, x.Reason, x.ChargeType, x.DoctorID, x.DoctorName
from (select 'C' as LineSource, c.ChargeID as LineOrder, c.HospNum, c.IdNum, c.PatientType, c.RoomID, c.RefNum,
             c.TransDate, c.RevenueID, c.ItemID, c.Description, c.Quantity, c.Amount,
             case when c.Status = 'C' then 'C' else 'X' end as Status, c.UserID,
             coalesce(c.PackageID, '') as PackageID, '' as LocationID, '' as Dosage, '' as CreditMemo,
             coalesce(c.CancelReason, '') as Reason, c.ChargeType,
             c.RequestDoctorID as DoctorID, c.RequestDoctorName as DoctorName
      from Hemodialysis..tbKidneyCharges c
      union all
      select 'S', l.LogbookID, l.HospNum, l.IdNum, l.PatientType, l.RoomID, l.RefNum, l.TransDate, l.RevenueID, l.ItemID,
             l.Description, l.Quantity, l.Amount, 'X', l.UserID, coalesce(nullif(i.PackageID, ''), l.PackageID, ''),
             coalesce(i.LocationID, ''), coalesce(i.Dosage, ''), '', '', l.ChargeType, l.DoctorID, l.RequestDoctorName
      from Hemodialysis..tbhemodialysisLogbook l
      left join Inventory..tbInvStockCard i on i.StockCardID =
           (select min(s.StockCardID) from Inventory..tbInvStockCard s
            where s.IdNum = l.IdNum and s.RefNum = l.RefNum and s.ItemID = l.ItemID and s.Quantity > 0)
      where l.Status = 'X'
      union all
      select 'S', s.StockCardID, s.HospNum, s.IdNum, l.PatientType, l.RoomID, s.RefNum, s.TransDate, l.RevenueID,
             s.ItemID, l.Description, s.Quantity, s.Amount,
             case when coalesce(s.CreditMemoNum, '') <> '' then 'R' else 'C' end, s.UserID,
             coalesce(nullif(s.PackageID, ''), l.PackageID, ''),
             coalesce(s.LocationID, ''), coalesce(s.Dosage, ''), coalesce(s.CreditMemoNum, ''), coalesce(s.Remarks, ''),
             l.ChargeType, l.DoctorID, l.RequestDoctorName
      from Inventory..tbInvStockCard s
      join Hemodialysis..tbhemodialysisLogbook l on l.LogbookID =
           (select min(g.LogbookID) from Hemodialysis..tbhemodialysisLogbook g
            where g.IdNum = s.IdNum and g.RefNum = s.RefNum and g.ItemID = s.ItemID and g.Status = 'X')
      left join Inventory..tbInvStockCard p on p.StockCardID = s.IssueID
      where (s.Quantity < 0 or s.Amount < 0) and coalesce(p.InPackage, 0) = 0) x
left join Build_File..tbCoRevenueCode r on r.RevenueID = x.RevenueID
left join Hemodialysis..tbKidneySettings k on k.HemoPackageId = x.RevenueID
left join Build_File..tbCoRevenueCode u on u.RevenueID = k.RevenueID;
