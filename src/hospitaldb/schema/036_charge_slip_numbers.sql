-- One row per charge slip given out, written by the posting that drew it: two
-- postings can never share a slip, even if a counter is set back by hand.
create table Hemodialysis..tbKidneyChargeSlipNumber (
    ChargeSlip VARCHAR(20) NOT NULL,
    IdNum VARCHAR(20),
    PostedAt TIMESTAMP
);
create unique index ux_tbKidneyChargeSlipNumber on Hemodialysis..tbKidneyChargeSlipNumber (ChargeSlip);
