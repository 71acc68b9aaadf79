#pragma once
#include <QString>

namespace components {

/// A pick list of stock items at one location: the session holds one of two kinds
/// (by brand name or by generic name) and the windows call it through this face.
class DrugPickList {
public:
    virtual ~DrugPickList() = default;

    /// True: medicines only (items with a generic name); false: every item,
    /// supplies too. Only the generic-name list tells them apart.
    bool DrugsORCSR = false;

    /// The code of the item the user picked, "" when nothing matched or the list
    /// was cancelled. The second value is not used.
    virtual QString ShowList(const QString& text, bool unused, const QString& locationID) = 0;

    /// The last ShowList found no item to offer (no list was shown), as against
    /// a list the user closed without a choice.
    bool NothingFound = false;
};

} // namespace components
