#pragma once
#include <QString>

#include <functional>

#include "platform/components/DrugPickList.h"

namespace db { class Connection; }

namespace Quillop {

/// The drug pick list of the hospital system: the active items stocked at one
/// location whose code or name holds the typed text, for the user to choose. The
/// code of one of them, typed in full, answers that item without a list.
class clsListDrugs : public components::DrugPickList {
public:
    using ConnectionSource = std::function<db::Connection*()>;
    explicit clsListDrugs(ConnectionSource source);

    /// The pick list's title; "Medicines and Supplies" when empty.
    QString ListTitle;

    QString ShowList(const QString& text, bool unused, const QString& locationID) override;

private:
    ConnectionSource m_source;
};

} // namespace Quillop
