-- What an upgrade found in the rows written before it that cannot be true (an
-- old return of more units than were issued, a credit above what its lines
-- were charged, an issue with no amount). The upgrade keeps every figure as
-- written and names here each stay, slip and item, so that the unit can
-- correct them. Step is the schema step that wrote the note.
create table Hemodialysis..tbUpgradeNote (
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
