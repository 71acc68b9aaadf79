#pragma once

namespace db { class Connection; }

namespace hospitaldb {

/// The schema step that writes, for the stock rows and return requests written
/// before reversals named their issues, what the line rule reads: the package
/// mark of every issue that no charge line of its own matches (by quantity and
/// amount, in the order posted), and what each old reversal and each return
/// still pending took of each issue (itemHolding's old-credit rule, a
/// cancellation taking its units from the line its record names, or without
/// one the line that held just what it took back), no part below nothing or
/// above what is left of its line. It changes no amount: every figure reads as
/// before. What it cannot place truly it names in the upgrade's notes: a
/// cancellation whose record names no line or that no line matches, one
/// recorded for two lines, a pending return of no units or of a credit below
/// nothing, a return's row that adds units, an issue on the unit's slip with no
/// charge line left in the log book, and a line whose every unit old credits
/// took back for less than it was charged (what is left of it stays billed).
void placeOldIssueCredits(db::Connection& c);

/// The schema step that mends what an earlier placement of the old credits
/// wrote: for each item with a credit part below nothing, or an issue credited
/// above its amount, it places the item's old reversals again, and its pending
/// returns given a part below nothing, by the rule placeOldIssueCredits places
/// them, around the reversals that name their issue and the returns sent since
/// (whose parts stay as written). It changes no amount: every figure reads as
/// before. A line whose every unit is back for less than it was charged is
/// named in the upgrade's notes, in placeOldIssueCredits' words. One query
/// finds the items; with none it writes nothing.
void placeOldCreditsInsideLines(db::Connection& c);

/// The schema step that names, in the upgrade's notes, each stay, slip and item
/// whose rows written before reversals named their issues cannot be true: an
/// issue with no amount, an old reversal or pending return crediting more than
/// its lines were charged (what the placement could not place), and an issue
/// that reversals take more units back from than it issued. It changes no row
/// it names.
void noteImpossibleOldRows(db::Connection& c);

} // namespace hospitaldb
