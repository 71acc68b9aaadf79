#pragma once
#include <QString>

#include <functional>

namespace ui {

/// Whether a transaction is open now on the program's connection (the session
/// tells). A message box shown then is a fault: nobody is asked anything while a
/// transaction holds its locks. It is logged and told to the witness below.
using TransactionOpen = std::function<bool()>;
TransactionOpen setTransactionOpen(TransactionOpen open);

/// Told the prompt of every box shown while a transaction was open (the tests fail
/// the test under way). Returns the witness it replaces.
using BoxInTransaction = std::function<void(const QString& prompt)>;
BoxInTransaction setBoxInTransactionWitness(BoxInTransaction witness);

} // namespace ui
