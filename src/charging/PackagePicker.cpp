/*
 * Decides whether the items ticked in a package picker may enter the caller's grid, and writes
 * them there. acceptPackage runs its checks in a fixed order and returns at the first that fails;
 * the grid is written only after the last one. The caller kind then chooses between two writers,
 * one filling the assessment grid cell by cell, the other building charge lines for appendLines.
 * The outcome tells the window what to show, whether to close and whether to log.
 */
#include "PackagePicker.h"

#include "charging/ChargeEntryGrid.h"
#include "platform/text/Val.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"

namespace charging {

namespace {

// The assessment grid's columns that a picked item fills.
enum AssessmentCol { kADept = 1, kACode = 2, kAParticular = 3, kAPrice = 4, kAQuantity = 5, kAAmount = 6,
                     kAPackage = 10, kASpecimen = 12 };

Refusal notice(const QString& text) { return {text, ui::IconInformation, QStringLiteral("Notification")}; }

// Fills row 1 while its first column is blank, otherwise adds a row at the end. On a grid with
// just its header the first item lands in row 1 and the second in row 2.
int appendAssessmentRows(ui::FlexGrid& target, const QString& packageCode, const QList<PickerItem>& items) {
    int appended = 0;
    for (const PickerItem& i : items) {
        if (i.state != QLatin1String("1")) continue;
        if (target.Rows() < 2) target.setRows(2);
        int r = 1;
        if (!target.TextMatrix(1, 1).trimmed().isEmpty()) {
            target.setRows(target.Rows() + 1);
            r = target.Rows() - 1;
        }
        // The new row is also the last, so the row count less the header is its number.
        target.setTextMatrix(r, 0, QLatin1Char(' ') + QString::number(target.Rows() - 1));
        target.setTextMatrix(r, kADept, i.revenue.trimmed());
        target.setTextMatrix(r, kACode, i.item.trimmed());
        target.setTextMatrix(r, kAParticular, i.description.trimmed());
        target.setTextMatrix(r, kAPrice, pickerUnitPrice(i.amount, i.quantity));
        target.setTextMatrix(r, kAQuantity, i.quantity.trimmed());
        target.setTextMatrix(r, kAAmount, i.amount.trimmed());
        target.setTextMatrix(r, kAPackage, packageCode);
        target.setTextMatrix(r, kASpecimen, i.location.trimmed());
        ++appended;
    }
    return appended;
}

// Returns the number of lines added, which leaves out the empty row appendLines keeps at the end.
int appendChargeRows(ui::FlexGrid& target, const QString& packageCode, const QList<PickerItem>& items,
                     const ChargeColumns& col) {
    QList<ChargeLine> lines;
    for (const PickerItem& i : items) {
        if (i.state.trimmed() != QLatin1String("1")) continue;
        ChargeLine l;
        l.dept = i.revenue.trimmed();
        l.item = i.item.trimmed();
        l.description = i.description.trimmed();
        l.dosage = i.dosage.trimmed();
        l.quantity = i.quantity.trimmed();
        l.unitPrice = pickerUnitPrice(i.amount, i.quantity);
        l.amount = i.amount.trimmed();
        l.location = i.location.trimmed();
        l.packageCode = packageCode;
        // The package price starts equal to the unit price worked out from the package's own
        // amount and quantity.
        l.packagePrice = l.unitPrice;
        lines << l;
    }
    // Numbering starts at the first row written and runs to the grid's end, so the empty entry row
    // gets its number too.
    const int first = appendLines(target, lines, col);
    for (int r = first; r < target.Rows(); ++r) target.setTextMatrix(r, col.no, QLatin1Char(' ') + QString::number(r));
    return int(lines.size());
}

} // namespace

// Works to 15 significant digits and drops the zero before the decimal point: 100 over 3 gives
// "33.3333333333333", 1 over 2 gives ".5", -1 over 2 gives "-.5". The quantity must not be zero;
// acceptPackage refuses such an item before a row is written.
QString pickerUnitPrice(const QString& amount, const QString& quantity) {
    QString s = QString::number(text::Val(amount) / text::Val(quantity), 'g', 15).trimmed();
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    return s;
}

// An empty list counts as nothing selected. One item in any state other than "2" is enough for
// false.
bool noItemSelected(const QList<PickerItem>& items) {
    for (const PickerItem& i : items)
        if (i.state.trimmed() != QLatin1String("2")) return false;
    return true;
}

text::Money selectedTotal(const QList<PickerItem>& items) {
    text::Money total;
    for (const PickerItem& i : items)
        if (i.state.trimmed() == QLatin1String("1")) total += text::Money::fromText(i.amount);
    return total;
}

// Trims the grid's cell but not the code passed in, so callers must trim it first, as
// acceptPackage does. The comparison is case-sensitive.
bool packageInGrid(const ui::FlexGrid& grid, const QString& packageCode, const ChargeColumns& col) {
    for (int r = 1; r < grid.Rows(); ++r)
        if (grid.TextMatrix(r, col.packageCode).trimmed() == packageCode) return true;
    return false;
}

PickerOutcome acceptPackage(PickerCaller caller, ui::FlexGrid& target, const QString& packageCode,
                            const QList<PickerItem>& items, const PickerSettings& settings,
                            const std::function<double(const QString&, const QString&)>& onHand,
                            const ChargeColumns& col) {
    const bool assessment = caller == PickerCaller::Assessment;
    PickerOutcome out;
    // For charge and receivable callers without package checking this test is skipped; a list with
    // nothing selected can then be accepted with no rows appended.
    if ((assessment || settings.allowPackageChecking) && noItemSelected(items)) {
        out.message = Refusal{QStringLiteral("Please select Package Items!"), ui::IconCritical, QStringLiteral("Message")};
        return out;
    }
    // The unit price is amount ÷ quantity: an item taken at quantity 0 has none.
    for (const PickerItem& i : items) {
        // The state is compared here just as the matching writer compares it, untrimmed for the
        // assessment and trimmed otherwise, so the test covers exactly the items that would be
        // written.
        const bool taken = assessment ? i.state == QLatin1String("1") : i.state.trimmed() == QLatin1String("1");
        if (taken && text::Val(i.quantity) == 0) {
            out.message = notice(QStringLiteral("%1 has no quantity in this package; its unit price cannot be worked out.")
                                     .arg(i.description.trimmed()));
            return out;
        }
    }
    if (settings.allowZeroOnHand)
        for (const PickerItem& i : items) {
            if (text::Val(i.state) == 2 || i.stockLocation.trimmed().isEmpty()) continue;
            const double quantity = text::Val(i.quantity);
            // Equal is enough: 3 wanted with 3 on hand passes, 3 with 2 on hand is refused.
            if (!(quantity > onHand(i.stockLocation, i.item))) continue;
            const QString text =
                quantity > 0 && !assessment
                    ? QStringLiteral("Please enter quantity not greater than the stock onhand for this item : (") +
                          i.description + QStringLiteral(").")
                    : i.description + QStringLiteral(" has no stocks left. The system can't process the specified item.");
            out.message = Refusal{text, ui::IconInformation, {}};
            return out;
        }
    const QString code = packageCode.trimmed();
    // A package already in the grid ends like an accept, with the window closing and the
    // receivable caller told it was accepted, but with a message and no rows added.
    if (packageInGrid(target, code, col)) {
        out.message = notice(QStringLiteral("Package was previously added to the list of charges."));
        out.accepted = caller == PickerCaller::Receivable;
        out.log = !assessment;
        out.close = true;
        return out;
    }
    // The same package was ruled out above, so a code found in row 1 belongs to another one. Row 1
    // alone is looked at.
    if (target.Rows() > 1 && !target.TextMatrix(1, col.packageCode).trimmed().isEmpty()) {
        out.message = notice(QStringLiteral("Please don't mix two or more packages in a single chargeslip."));
        return out;
    }
    out.appended = assessment ? appendAssessmentRows(target, code, items) : appendChargeRows(target, code, items, col);
    out.accepted = caller == PickerCaller::Receivable;
    out.log = !assessment;
    out.close = true;
    return out;
}

} // namespace charging
