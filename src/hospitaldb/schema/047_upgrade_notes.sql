-- The notes table is written from step 44 on; a database that took step 44
-- before the notes were kept gets it here.
create table if not exists Hemodialysis..tbUpgradeNote (
    NoteID AUTOID,
    Step INTEGER NOT NULL,
    IdNum VARCHAR(10),
    RefNum VARCHAR(20),
    ItemID VARCHAR(20),
    Note VARCHAR(300) NOT NULL,
    NotedAt TIMESTAMP
);

-- The old reversals and pending returns that step 44 placed on their issues.
run noteImpossibleOldRows;
