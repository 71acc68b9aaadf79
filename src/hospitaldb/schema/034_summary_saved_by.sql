-- Who last saved a stay's summary of medicines: a later save from another
-- workstation names them before it replaces their rows.
alter table Hemodialysis..tbhemosummarymeds add column SavedBy VARCHAR(20);
