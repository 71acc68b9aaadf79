#pragma once
#include <QObject>

#include <functional>

namespace ui {

/// Runs handler once the event being delivered is done, from the event loop,
/// when context still exists then, and never inside a wait for the server (see
/// runAfterWaits); a failure is shown as runShowingErrors shows it.
/// For clicks caught in an event filter whose road opens modal windows: the
/// road may close and delete the window whose filter caught the click, so it
/// must not run nested inside that filter.
void afterEvent(QObject* context, std::function<void()> handler);

} // namespace ui
