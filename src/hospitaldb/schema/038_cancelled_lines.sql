-- One row per posted charge line that was cancelled, by where the line is kept
-- ('C' the unit's charge table, 'S' the log book of stock lines) and its row:
-- a line is cancelled once, and a cancellation reverses the line it names.
create table Hemodialysis..tbKidneyCancelledLines (
    LineSource VARCHAR(1) NOT NULL,
    LineID INTEGER NOT NULL,
    RefNum VARCHAR(20),
    ItemID VARCHAR(20),
    UserID VARCHAR(20),
    CancelledAt TIMESTAMP
);
create unique index ux_tbKidneyCancelledLines on Hemodialysis..tbKidneyCancelledLines (LineSource, LineID);
