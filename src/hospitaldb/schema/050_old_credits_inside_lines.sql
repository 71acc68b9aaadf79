-- An earlier version's step 44 placed an old return at the average price as a
-- credit below nothing on one line and one above what was left of another. The
-- items whose parts lie outside their lines have their old credits placed
-- again, by the rule step 44 places them now; the credits posted since keep
-- theirs. What cannot be placed is named in the upgrade's notes. A database
-- whose credits all lie inside their lines is left as it is.
run placeOldCreditsInsideLines;
