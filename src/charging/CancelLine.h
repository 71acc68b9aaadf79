#pragma once
#include <QString>

#include <functional>
#include <optional>

#include "charging/ChargePosting.h"

// Cancelling one listed line as the user asks for it from a list of charges.
namespace charging {

/// The validated user and the reason given, or nothing when the validation was
/// closed without a valid user.
struct CancelValidation {
    QString user;
    QString reason;
};

/// The engine's checks first (a refusal is shown and ends it), then the user's
/// confirmation (Yes goes on), then the validation, then the cancellation in its
/// transaction. A refusal met inside it is shown as it stands, a failure after
/// `failure` ("The charge was not cancelled: "). True when the line was cancelled.
bool cancelAsAsked(const ChargeContext& context, const ListedCharge& line, const QString& confirmation,
                   const std::function<std::optional<CancelValidation>()>& validate, const QString& failure);

} // namespace charging
