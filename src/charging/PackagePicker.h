#pragma once
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "charging/ChargeEntryGrid.h"
#include "charging/ChargePosting.h"
#include "platform/text/Money.h"

namespace ui {
class FlexGrid;
}

// The rules of the package pickers: which items of a build-file package Accept
// takes, the checks before it takes them, and the rows it writes into the
// caller's grid. The charge and receivable entry windows and the cash assessment
// share them; the caller kind decides the few places where they differ.
namespace charging {

enum class PickerCaller { Charge, Receivable, Assessment };

/// One row of a package's item list, by the item procedure's columns.
struct PickerItem {
    QString state;          ///< "1" selected, "2" un-used
    QString item;
    QString revenue;
    QString description;
    QString quantity;
    QString amount;
    QString stockLocation;  ///< blank for an item without stock
    QString location;       ///< the location a charge line carries (for a laboratory item: its specimen)
    QString dosage;         ///< for a laboratory item: its section
};

struct PickerSettings {
    bool allowPackageChecking = false;   ///< items can be switched; none selected is refused
    bool allowZeroOnHand = false;        ///< the stock test runs
};

struct PickerOutcome {
    std::optional<Refusal> message;
    bool close = false;      ///< the window closes
    bool accepted = false;   ///< the receivable caller's PackageAccepted
    bool log = false;        ///< the accept is written to the user's login record
    int appended = 0;
};

/// Amount ÷ quantity as the pickers write it: "75", "33.3333333333333", ".5".
QString pickerUnitPrice(const QString& amount, const QString& quantity);

/// Every item is un-used.
bool noItemSelected(const QList<PickerItem>& items);

/// What Accept adds: the amounts of the selected items.
text::Money selectedTotal(const QList<PickerItem>& items);

/// The package's code is in the package-code column of a row of the grid, from row 1 on.
bool packageInGrid(const ui::FlexGrid& grid, const QString& packageCode, const ChargeColumns& col = {});

/// Accept: selection, quantity, stock, already added, mixing, then the selected
/// items written into the target. A refusal leaves the target unchanged. The
/// charge and receivable entry grids get the selected items as charge lines in
/// the columns of their layout (`col`), the first in the grid's empty entry row,
/// and end with exactly one empty row.
PickerOutcome acceptPackage(PickerCaller caller, ui::FlexGrid& target, const QString& packageCode,
                            const QList<PickerItem>& items, const PickerSettings& settings,
                            const std::function<double(const QString& location, const QString& item)>& onHand,
                            const ChargeColumns& col = {});

} // namespace charging
