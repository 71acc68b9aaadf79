#pragma once
#include <QString>

#include <functional>

#include "platform/db/Recordset.h"

namespace db {
class Connection;
}

namespace Dextrel {

/// The diagnosis-code search of the hospital system: the user types part of a
/// code or of its description and picks one code from the list of matches.
class ICDCodeSearch {
public:
    using ConnectionSource = std::function<db::Connection*()>;
    explicit ICDCodeSearch(ConnectionSource source);

    /// Shows the search; true when the user chose a code, which is then held in
    /// ICDCode and Description. Cancelled: false, and nothing is held.
    bool ValidateICDCode();

    /// The codes that begin with the text or whose description holds it (every
    /// code for an empty text), by code: fields "Code" and "Description".
    db::Recordset Search(const QString& text);

    QString ICDCode;
    QString Description;

private:
    ConnectionSource m_source;
};

} // namespace Dextrel
