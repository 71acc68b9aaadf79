#include "platform/ui/AfterEvent.h"

#include <QCoreApplication>
#include <QPointer>

#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitGate.h"

namespace ui {

void afterEvent(QObject* context, std::function<void()> handler) {
    // Posted to the application, which outlives every window: the call's receiver
    // is never the window the handler may delete. Never inside a wait for the server.
    runAfterWaits(context, [handler = std::move(handler)] { runShowingErrors(handler); });
}

} // namespace ui
