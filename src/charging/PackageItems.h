#pragma once
#include <QString>

#include <optional>

#include "charging/ChargePosting.h"

// The items of a package line: posting the line records each item under the
// slip (a stock item as a stock movement tagged with the package, any other item
// as a breakdown row), cancelling it writes the same records negated. The package
// line itself carries the amount billed; these records are its breakdown. Both
// run on the session's connection inside the caller's transaction.
namespace charging {

void PostPackageItems(const ChargeContext& context, const QString& slip, const QString& packageCode);
/// Takes back of each stock item what the stay still holds of it; Refused when
/// a return of one is pending.
void CancelPackageItems(const ChargeContext& context, const QString& slip, const QString& packageCode);
/// What cancelling the package line would meet among its stock items: a return
/// of one still pending.
std::optional<Refusal> checkCancelPackageItems(const ChargeContext& context, const QString& slip,
                                               const QString& packageCode);

/// The posting's and the cancellation's package steps: the two operations above.
PackageHooks packageSteps();

} // namespace charging
