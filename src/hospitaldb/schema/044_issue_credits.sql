-- What a reversal took back of each issue, where its own row cannot say it: a
-- stock-card row written before reversals named their issue (its units may
-- span issues, its credit the lines after them), and a return request, whose
-- units and credit per issue are fixed when it is sent. CreditSource 'S' is a
-- stock-card row (CreditID its StockCardID), 'R' a return request (CreditID
-- its PharmaCommID). Quantity may be 0 where only credit was carried on.
create table Inventory..tbInvIssueCredit (
    CreditSource VARCHAR(1) NOT NULL,
    CreditID INTEGER NOT NULL,
    IssueID INTEGER NOT NULL,
    Quantity NUMERIC(14,2) NOT NULL,
    Amount NUMERIC(14,2) NOT NULL
);
create index ix_tbInvIssueCredit_credit on Inventory..tbInvIssueCredit (CreditSource, CreditID);
create index ix_tbInvIssueCredit_issue on Inventory..tbInvIssueCredit (IssueID);

-- What an upgrade found in the rows written before it that cannot be true (an
-- old return of more units than were issued, a credit above what its lines
-- were charged, an issue with no amount, a cancellation that names no line).
-- The upgrade keeps every figure as written and names here each stay, slip
-- and item, so that the unit can correct them. Step is the schema step that
-- wrote the note.
create table Hemodialysis..tbUpgradeNote (
    NoteID AUTOID,
    Step INTEGER NOT NULL,
    IdNum VARCHAR(10),
    RefNum VARCHAR(20),
    ItemID VARCHAR(20),
    Note VARCHAR(300) NOT NULL,
    NotedAt TIMESTAMP
);

-- The rows written before: the package mark of every issue, and where each
-- reversal and pending return took its units and credit; what could not be
-- placed truly is named.
run placeOldIssueCredits;
