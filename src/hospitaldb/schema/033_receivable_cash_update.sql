-- Billing's cash mark of a receivable charge posted to the unit's charging table.
alter table Hemodialysis..tbKidneyCharges add column CashFlag VARCHAR(1);
