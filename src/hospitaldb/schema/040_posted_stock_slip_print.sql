-- The stock moved to a stay, as the posted list and its print read it: one row
-- per stock-card row (an issue, a cancellation, a return with its credit memo).
-- An item issued inside a package is billed in the package's own amount: it
-- carries its package in PackageID and after its name, and counts 0.00 here
-- (its return credits nothing). A package item is a stock row tagged with a package, or issued under
-- a slip and item so tagged, that no charged log-book line names.
create view Inventory..vwPostedStock as
select x.StockCardID, x.HospNum, x.IdNum, x.InventoryType, x.TransDate, x.RefNum, x.IssuedBy,
       case when x.PackageID <> '' then x.DrugName || ' (PACKAGE ' || x.PackageID || ')' else x.DrugName end as DrugName,
       x.ItemID,
       x.TransKind, x.Quantity,
       case when x.PackageID <> '' then 0 else x.StockAmount end as Amount,
       x.Encoder, x.Description, x.ChargeSlip, x.Remarks, x.LocationID, x.PackageID
from (select s.StockCardID, s.HospNum, s.IdNum, s.InventoryType, s.TransDate,
             case when coalesce(s.CreditMemoNum, '') <> '' then s.CreditMemoNum else s.RefNum end as RefNum,
             coalesce(l.LocationName, '') as IssuedBy, coalesce(m.DrugName, '') as DrugName, s.ItemID,
             case when s.Quantity >= 0 then 'ISSUED' when coalesce(s.CreditMemoNum, '') <> '' then 'Returned'
                  else 'CANCELLED' end as TransKind,
             abs(s.Quantity) as Quantity, abs(s.Amount) as StockAmount, coalesce(s.UserID, '') as Encoder,
             coalesce(m.Description, '') as Description, s.RefNum as ChargeSlip, coalesce(s.Remarks, '') as Remarks,
             s.LocationID,
             case when exists (select 1 from Hemodialysis..tbhemodialysisLogbook g
                               where g.IdNum = s.IdNum and g.RefNum = s.RefNum and g.ItemID = s.ItemID and g.Status = 'X')
                  then ''
                  else coalesce(nullif(s.PackageID, ''),
                                (select max(p.PackageID) from Inventory..tbInvStockCard p
                                 where p.IdNum = s.IdNum and p.RefNum = s.RefNum and p.ItemID = s.ItemID
                                   and coalesce(p.PackageID, '') <> ''), '') end as PackageID
      from Inventory..tbInvStockCard s
      left join Inventory..tbInvMaster m on m.ItemID = s.ItemID
      left join Inventory..tbInvLocation l on l.LocationID = s.LocationID) x;

-- The lines of a charge slip printed through its formula fields, copied by the
-- reprint window inside the print's own transaction: revenue and item code,
-- description, quantity, a blank the callers send, amount, and who printed.
create table Reports..tbChargeSlip (
    DumpID AUTOID,
    ItemCode VARCHAR(40),
    Description VARCHAR(250),
    Quantity NUMERIC(14,2),
    Extra VARCHAR(50),
    Amount NUMERIC(14,2),
    UserID VARCHAR(20)
);
