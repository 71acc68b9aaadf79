#pragma once
#include <QString>

#include <functional>

#include "platform/components/DrugPickList.h"

namespace db { class Connection; }

namespace Zembrook {

/// The drug pick list by generic name: the active items stocked at one location
/// whose generic name, brand name or code holds the typed text, listed by generic
/// name.
class clsListGeneric : public components::DrugPickList {
public:
    using ConnectionSource = std::function<db::Connection*()>;
    explicit clsListGeneric(ConnectionSource source);

    QString ShowList(const QString& text, bool unused, const QString& locationID) override;

private:
    ConnectionSource m_source;
};

} // namespace Zembrook
