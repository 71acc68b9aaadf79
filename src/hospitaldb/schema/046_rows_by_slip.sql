-- What a stay holds of an item is read by its charge slip: the item's charge
-- lines, its stock-card rows and its return requests. Without these each such
-- reading went through the whole table (the item's code is compared without
-- regard to case, and the stay may be left out), and grew with it.
create index if not exists ix_tbInvStockCard_ref on Inventory..tbInvStockCard (RefNum);
create index if not exists ix_hemo_logbook_refnum on Hemodialysis..tbhemodialysisLogbook (RefNum);
create index if not exists ix_tbPharmaCommunication_slip on Inventory..tbPharmaCommunication (ChargeSlip);
