#pragma once

namespace db { class Connection; }

namespace hospitaldb {

/// The schema step that writes, for the stock rows and return requests written
/// before reversals named their issues, what the line rule reads: the package
/// mark of every issue that no charge line of its own matches (by quantity and
/// amount, in the order posted), and what each old reversal and each return
/// still pending took of each issue (itemHolding's old-credit rule, a
/// cancellation taking its units from the line its record names). It changes
/// no amount: every figure reads as before.
void placeOldIssueCredits(db::Connection& c);

} // namespace hospitaldb
