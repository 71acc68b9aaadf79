-- The charge lines of the stays, read one way by every window, list, slip and
-- report that totals money. One row per posted line (Status 'X'), per
-- cancellation ('C', negative) and per returned stock line ('R', negative, its
-- credit memo in CreditMemo; the reason of either in Reason), so a sum over a
-- stay, a slip or a day is net.
-- The unit's charges come from its charge table: a package line at its own
-- amount (its items are a breakdown kept elsewhere and never read here), a
-- patient discount at its negative amount. A posted stock line is the log
-- book's line (with the location, dosage and package tag of its stock-card
-- issue); its cancellation and its returns are the stock card's negative rows
-- under the same slip and item. Stock moved for a package line has no
-- log-book line and so is no charge. Department is the department's name (the
-- unit's package department reads as the unit's department's packages).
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
      where s.Quantity < 0 or s.Amount < 0) x
left join Build_File..tbCoRevenueCode r on r.RevenueID = x.RevenueID
left join Hemodialysis..tbKidneySettings k on k.HemoPackageId = x.RevenueID
left join Build_File..tbCoRevenueCode u on u.RevenueID = k.RevenueID;

-- A credit memo's line keeps the item's whole description.
alter table Inventory..tbInvCreditMemoPrint alter column Description type VARCHAR(250);
