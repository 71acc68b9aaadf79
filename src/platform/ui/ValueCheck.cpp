#include "platform/ui/ValueCheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

#include "platform/ui/Keys.h"
#include "platform/ui/Handlers.h"

namespace ui {

namespace {

class LeavingCheck : public QObject {
public:
    LeavingCheck(QLineEdit* box, ValueCheck check) : QObject(box), m_check(std::move(check)) {}

protected:
    // A box being destroyed is no line box any more by then: its last events pass.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return runFilter(event, [&] { return filter(watched, event); });
    }

private:
    bool filter(QObject* watched, QEvent* event) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box) return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* e = static_cast<QKeyEvent*>(event);
            if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
            switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (!refused(box)) return false;
                box->selectAll();
                return true;
            default:
                return false;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            // A click elsewhere (or a save taking the caret): told at the box, never held.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && QApplication::focusWidget())
                refused(box);
        }
        return false;
    }

    // True when what the user typed is refused; the refusal is then said at the box.
    bool refused(QLineEdit* box) const {
        if (!box->isModified()) return false;
        const QString fault = m_check(box->text());
        if (fault.isEmpty()) return false;
        refuseKey(box, fault);
        return true;
    }

    ValueCheck m_check;
};

} // namespace

void checkOnLeaving(QLineEdit* box, ValueCheck check) { box->installEventFilter(new LeavingCheck(box, std::move(check))); }

} // namespace ui
