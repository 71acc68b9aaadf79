#include "ledger/ReceivableStay.h"

#include "session/NotAvailable.h"

namespace ledger {

void showReceivableCharges(QWidget*, const ReceivableStay&) { session::notAvailableYet(); }

} // namespace ledger
