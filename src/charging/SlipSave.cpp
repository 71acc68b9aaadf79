#include "SlipSave.h"

#include <QWidget>

#include "charging/ChargeEntryGrid.h"
#include "charging/ChargePosting.h"
#include "charging/StoredCharges.h"
#include "platform/db/Error.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/WindowSave.h"

namespace charging {

namespace {

// Lines named by department and item, as the messages of a save list them.
QString linesNamed(const QList<Charge>& lines, const QList<int>& which) {
    QStringList named;
    for (int i : which) named << QStringLiteral("%1 %2").arg(lines[i].dept.trimmed(), lines[i].item.trimmed());
    return named.join(QStringLiteral(", "));
}

void tellNothingComplete(const QList<Charge>& lines, const QList<int>& incomplete) {
    ui::MsgBox(QStringLiteral("No charge was saved: no line is complete (%1).").arg(linesNamed(lines, incomplete)),
               ui::IconInformation, QStringLiteral("Message"));
}

} // namespace

QString slipNotReadMessage(const QString& slip) {
    return QStringLiteral("The charges are saved: they are stored on charge slip %1. The slip could not be read from the "
                          "database to print it (the details are in the program's log). To print it, choose one of its "
                          "lines in the List of Charges Entered and press Re-print ChargeSlip.")
        .arg(slip.trimmed());
}

SlipSave::SlipSave(QWidget* window, ChargeEntryGrid& entry, std::function<ChargeContext()> context,
                   std::function<void(const Refusal&)> showRefusal)
    : m_window(window), m_entry(entry), m_context(std::move(context)), m_showRefusal(std::move(showRefusal)),
      m_save(new session::SaveOf<ChargeTry>(window, QStringLiteral("the charge slip"), triedOf)) {
    m_save->setStoredSince([this](const QString&, const ChargeTry&) {
        const auto [stored, left] = keepWhatTheSlipDoesNotHold();
        // Nothing left on screen (a line told to be cancelled from the list): the road ends.
        return session::WindowSave::StoredSince{stored, left, {}, left.isEmpty()};
    });
}

session::WindowSave& SlipSave::road() const { return *m_save; }

bool SlipSave::checksFirst() const { return !m_save->inDoubt(); }

bool SlipSave::readyToValidate() {
    if (!m_entry.enterTyping()) return false;
    // While the server cannot say what became of a save in doubt, the nurse is told so
    // again and asked nothing (no access code the server could not check).
    if (m_save->unknownYet()) return false;
    if (!checksFirst()) return true;
    const ChargeContext ctx = m_context();
    const QList<Charge> lines = read(m_entry.lines());
    if (const auto refusal = checkPosting(ctx, lines)) {
        m_showRefusal(*refusal);
        return false;
    }
    if (const LinesToPost sorted = linesToPost(ctx, lines); sorted.complete.isEmpty()) {
        tellNothingComplete(lines, sorted.incomplete);
        return false;
    }
    return true;
}

SlipSave::Posted SlipSave::post(const QString& validatedUser) {
    m_slip.clear();
    m_at = QDateTime();
    PostResult result;
    const QList<ChargeLine> typed = m_entry.lines();
    const QList<Charge> lines = read(typed);
    const ChargeContext ctx = m_context();
    bool whole = false;
    try {
        whole = m_save->run(validatedUser, [&] { result = charging::post(ctx, lines, validatedUser); },
                            chargeTry(ctx, typed));
    } catch (const Refused& r) {
        m_showRefusal(r.refusal);
        return Posted::Not;
    } catch (const db::Error& e) {
        ui::MsgBox(ui::saveRefusal(QStringLiteral("The charges were not saved: "), e), ui::IconCritical,
                   QStringLiteral("Message"));
        return Posted::Not;
    }
    if (!whole) {
        // An earlier try is stored and the lines were changed since: only what its slip
        // does not hold is left on screen.
        m_slip = m_save->foundReference();
        return Posted::StoredBefore;
    }
    // An earlier try of these lines is stored under this slip: the window goes on as after that posting.
    if (const QString stored = m_save->foundReference(); !stored.isEmpty()) {
        result.slip = stored;
        result.at = QDateTime();
        result.skipped = linesToPost(ctx, lines).incomplete;
    }
    if (result.slip.isEmpty()) {
        tellNothingComplete(lines, result.skipped);
        return Posted::Not;
    }
    m_slip = result.slip;
    m_at = result.at;
    // The lines on screen are stored (now, or by the try found stored): none stays on
    // screen as typed and not saved, for the close to ask about or Save to post again.
    m_entry.setUp();
    m_entry.ComputeGrandTotal();
    ui::forgetTypedWork(m_window);
    if (!result.skipped.isEmpty())
        ui::MsgBox(QStringLiteral("These incomplete lines were not saved: %1.").arg(linesNamed(lines, result.skipped)),
                   ui::IconInformation, QStringLiteral("Message"));
    return Posted::Whole;
}

std::pair<QString, QString> SlipSave::keepWhatTheSlipDoesNotHold() {
    const StoredSplit split = splitStored(m_save->held(), chargeTry(m_context(), m_entry.lines()));
    m_entry.setUp();
    if (!split.left.isEmpty()) appendLines(*m_entry.grid(), split.left, m_entry.columns());
    m_entry.renumber();
    m_entry.ComputeGrandTotal();
    ui::forgetTypedWork(m_window);   // the slip's boxes went with its posting
    return {split.stored, split.leftSaid};
}

} // namespace charging
