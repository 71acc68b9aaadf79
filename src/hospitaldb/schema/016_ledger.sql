-- What the patient ledger writes: one set of certificate notes per patient,
-- long enough for a page of notes.
alter table HemoDialysis..tbHemoCertificate alter column Remarks type TEXT;
create unique index ux_hemocertificate_hospnum on HemoDialysis..tbHemoCertificate (Hospnum);
