-- The database's identity: a random name of its own, written once, in a row of its
-- own tables, so that a dump and its restore (on a new server, or dropped and
-- restored on the same one) carry it, and the keys of saves in doubt that a
-- workstation keeps for it are asked there.
create table Hemodialysis..tbDatabaseIdentity (
    Identity CHAR(32) NOT NULL PRIMARY KEY
);
run nameTheDatabase;
