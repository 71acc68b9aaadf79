#pragma once
#include <QString>

class QWidget;

namespace ledger {

/// The stay a receivable entry window shows: what its list of receivable
/// charges reads from it.
struct ReceivableStay {
    QString hospNum;
    QString idNum;
    QString room;
    bool outpatient = false;   ///< the window's "Out Patient" option is selected
};

/// "List of Receivable Charges" of the stay, shown modally.
void showReceivableCharges(QWidget* parent, const ReceivableStay& stay);

} // namespace ledger
