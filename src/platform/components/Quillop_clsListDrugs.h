#pragma once
#include <QString>

#include <functional>

namespace db { class Connection; }

namespace Quillop {

/// The drug pick list of the hospital system: the active items stocked at one
/// location whose code or name holds the typed text, for the user to choose.
class clsListDrugs {
public:
    using ConnectionSource = std::function<db::Connection*()>;
    explicit clsListDrugs(ConnectionSource source);

    /// The pick list's title; "Medicines and Supplies" when empty.
    QString ListTitle;

    /// The code of the item the user picked, "" when nothing matched or the list
    /// was cancelled. The second value is not used.
    QString ShowList(const QString& text, bool unused, const QString& locationID);

private:
    ConnectionSource m_source;
};

} // namespace Quillop
