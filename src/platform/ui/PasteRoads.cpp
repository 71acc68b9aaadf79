#include "platform/ui/PasteRoads.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

#include "platform/ui/Handlers.h"

namespace ui {

namespace {

constexpr auto kPastesTaken = "pastesTaken";

QString clipboardText(QClipboard::Mode mode = QClipboard::Clipboard) { return QApplication::clipboard()->text(mode); }

// A box's context menu's Paste: named so by the box, or known by its words.
bool isPasteAction(const QAction* action) {
    if (action->objectName() == QLatin1String("edit-paste")) return true;
    const QString words = action->text().section(u'\t', 0, 0).remove(u'&');
    return !words.isEmpty() && words == QCoreApplication::translate("QLineEdit", "&Paste").remove(u'&');
}

// What the menu's Paste gives the box, given once the menu has gone and the box's window
// has its focus back: what the taker says of it (a refusal's words beside the box) would
// otherwise be taken down unseen by the menu's closing, the focus coming back and the
// pointer leaving the menu. For a moment after, words taken down by those are shown again,
// until the nurse types or clicks.
class AfterMenu : public QObject {
public:
    AfterMenu(QWidget* box, std::function<void()> pasted) : QObject(qApp), m_box(box), m_paste(std::move(pasted)) {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { pasteOnceSettled(); });
        // A platform that gives the focus back without a word, or to another window.
        QTimer::singleShot(kSettleMs, this, [this] { give(); });
        QTimer::singleShot(3 * kSettleMs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!m_pasted && watched->isWidgetType() && m_box && static_cast<QWidget*>(watched)->window() == m_box->window())
                QTimer::singleShot(0, this, [this] { pasteOnceSettled(); });
            [[fallthrough]];
        case QEvent::FocusOut: case QEvent::WindowActivate: case QEvent::WindowDeactivate: case QEvent::Close:
        case QEvent::Leave:
            // (A tip taken down on leaving goes a moment later.)
            if (!m_words.isEmpty())
                QTimer::singleShot(event->type() == QEvent::Leave ? 350 : 0, this, [this] { showWords(); });
            return false;
        case QEvent::KeyPress: case QEvent::MouseButtonPress: case QEvent::Wheel:
            if (m_pasted) m_words.clear();   // the nurse has gone on
            return false;
        default: return false;
        }
    }

private:
    static constexpr int kSettleMs = 500;

    void pasteOnceSettled() {
        QWidget* focus = QApplication::focusWidget();
        if (!QApplication::activePopupWidget() && m_box && focus && focus->window() == m_box->window()) give();
    }

    void give() {
        if (m_pasted) return;
        m_pasted = true;
        if (!m_box) return;
        m_paste();
        // The words it said beside the box now, or once a click has ended.
        m_words = QToolTip::isVisible() ? QToolTip::text() : QString();
        if (m_words.isEmpty()) QTimer::singleShot(0, this, [this] {
            if (QToolTip::isVisible()) m_words = QToolTip::text();
        });
    }

    void showWords() {
        if (m_words.isEmpty() || !m_box || !m_box->isVisible() || (QToolTip::isVisible() && QToolTip::text() == m_words))
            return;
        QToolTip::showText(m_box->mapToGlobal(QPoint(0, m_box->height())), m_words, m_box);
    }

    QPointer<QWidget> m_box;
    std::function<void()> m_paste;
    bool m_pasted = false;
    QString m_words;
};

// The context menu that a box builds as the right click arrives: its Paste is given to the taker instead. It lives until
// the menu has been shown (at once, as the click is handled) and a moment more.
class MenuPaste : public QObject {
public:
    MenuPaste(QWidget* box, std::function<void(const QString&)> take)
        : QObject(qApp), m_box(box), m_take(std::move(take)) {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu) return false;
        for (QAction* action : menu->actions()) {
            if (!isPasteAction(action)) continue;
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, menu, guarded([take = m_take, box = m_box] {
                                 if (!box) return;
                                 new AfterMenu(box, guarded([take, text = clipboardText()] { take(text); }));
                             }));
        }
        qApp->removeEventFilter(this);
        return false;
    }

private:
    QPointer<QWidget> m_box;
    std::function<void(const QString&)> m_take;
};

class PasteRoads : public QObject {
public:
    PasteRoads(QWidget* box, QWidget* line, std::function<void(const QString&)> take)
        : QObject(box), m_box(box), m_line(line), m_take(std::move(take)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return runFilter(event, [&] { return filter(watched, event); });
    }

private:
    bool filter(QObject* watched, QEvent* event) {
        if (watched != m_box && watched != m_line) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
            if (!readOnly()) m_take(clipboardText());
            return true;
        case QEvent::ContextMenu:
            if (!readOnly()) new MenuPaste(widget, m_take);
            return false;
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::MiddleButton || !QApplication::clipboard()->supportsSelection()) return false;
            if (!readOnly()) m_take(clipboardText(QClipboard::Selection));
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            // Text dragged within the box moves as the box moves it: it is the box's already.
            if (e->source() == widget || !e->mimeData() || !e->mimeData()->hasText() || readOnly()) return false;
            widget->setFocus(Qt::MouseFocusReason);
            m_take(e->mimeData()->text());
            e->acceptProposedAction();
            return true;
        }
        case QEvent::InputMethod: {
            // What an input method commits whole is taken as a paste is; a composition
            // under way, or one that replaces text around it, goes to the box.
            auto* e = static_cast<QInputMethodEvent*>(event);
            if (e->commitString().isEmpty() || !e->preeditString().isEmpty() || e->replacementLength() != 0 || readOnly())
                return false;
            m_take(e->commitString());
            e->accept();
            return true;
        }
        default: return false;
        }
    }

    bool readOnly() const {
        const QVariant ro = (m_line ? m_line : m_box)->property("readOnly");
        return (ro.isValid() && ro.toBool()) || !m_box->isEnabled();
    }

    QPointer<QWidget> m_box;
    QPointer<QWidget> m_line;
    std::function<void(const QString&)> m_take;
};

} // namespace

bool takePastes(QWidget* box, QWidget* line, std::function<void(const QString& text)> take) {
    if (pastesTaken(box)) return false;
    auto* roads = new PasteRoads(box, line, std::move(take));
    box->installEventFilter(roads);
    box->setProperty(kPastesTaken, true);
    if (line && line != box) {
        line->installEventFilter(roads);
        line->setProperty(kPastesTaken, true);
    }
    return true;
}

bool pastesTaken(const QWidget* box) { return box->property(kPastesTaken).toBool(); }

} // namespace ui
