#pragma once
#include <QString>

#include "session/StoredTry.h"

namespace treatment {

/// A sheet or machine that an earlier save stored (its answer lost) was changed on
/// another workstation since: refused in words; Save again writes what is typed over it.
class ChangedSince : public session::ChangedElsewhere {
public:
    explicit ChangedSince(const QString& what)
        : session::ChangedElsewhere(what, QStringLiteral("to write what you typed over it, press Save again")) {}
};

/// The same, removed on another workstation since: Save again stores what is typed as a new one.
class RemovedSince : public session::ChangedElsewhere {
public:
    explicit RemovedSince(const QString& what) : session::ChangedElsewhere(what) {}
};

} // namespace treatment
