#include "platform/ui/AfterEvent.h"

#include <QCoreApplication>
#include <QPointer>

#include "platform/ui/MsgBox.h"

namespace ui {

void afterEvent(QObject* context, std::function<void()> handler) {
    // Posted to the application, which outlives every window: the call's receiver
    // is never the window the handler may delete.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard = QPointer<QObject>(context), handler = std::move(handler)] {
            if (guard)
                runShowingErrors(handler);
        },
        Qt::QueuedConnection);
}

} // namespace ui
