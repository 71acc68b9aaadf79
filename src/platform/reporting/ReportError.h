#pragma once
#include "platform/db/Error.h"

namespace reporting {

/// An error of the report runtime: a report file that is missing or cannot be
/// read, a value that does not fit its parameter field, a table that cannot be
/// read, an export that fails. It is a db::Error, so a window that catches
/// database errors catches these too; the message is ready to be shown.
class ReportError : public db::Error {
public:
    using db::Error::Error;
};

} // namespace reporting
