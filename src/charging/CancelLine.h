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

/// What the window does around a cancellation: after a refusal is shown (show
/// the user the line), and once the line is cancelled, before its note (reload
/// the list and the totals). Empty functions do nothing.
struct CancelSteps {
    std::function<void()> refused;
    std::function<void()> cancelled;
};

/// The engine's checks first (a refusal is shown and ends it), then the user's
/// confirmation (Yes goes on), then the validation, then the cancellation in its
/// transaction. A refusal met inside it is shown as it stands, a failure after
/// `failure` ("The charge was not cancelled: "). A cancellation that took less
/// than the line says why. True when the line was cancelled.
bool cancelAsAsked(const ChargeContext& context, const ListedCharge& line, const QString& confirmation,
                   const std::function<std::optional<CancelValidation>()>& validate, const QString& failure,
                   const CancelSteps& steps = {});

} // namespace charging
