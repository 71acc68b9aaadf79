#pragma once
#include <QString>

#include "charging/ChargePosting.h"

// The items of a package line: posting the line records each item under the
// slip (a stock item as a stock movement tagged with the package, any other item
// as a breakdown row), cancelling it writes the same records negated. The package
// line itself carries the amount billed; these records are its breakdown. Both
// run on the session's connection inside the caller's transaction.
namespace charging {

void PostPackageItems(const ChargeContext& context, const QString& slip, const QString& packageCode);
void CancelPackageItems(const ChargeContext& context, const QString& slip, const QString& packageCode);

/// The posting's and the cancellation's package steps: the two operations above.
PackageHooks packageSteps();

} // namespace charging
