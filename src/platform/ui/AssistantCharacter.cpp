/*
 * Reads a character file into pictures and animations, then plays requests on a frameless window
 * with a balloon window beside it. The public calls log themselves and, apart from Stop and a Play
 * of an unknown animation, put a Request in Private's queue. playNext() takes requests off it,
 * begin() starts each, and one that needs time becomes current and is carried on by onTimer()
 * until it ends and the next is taken. Load and Stop bypass the queue and act at once. Load must
 * come before Show or Play has any effect, because both need a character.
 */
#include "platform/ui/AssistantCharacter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/ui/Keys.h"
#include "platform/ui/Handlers.h"

namespace ui {

namespace {

constexpr auto kFormatHeader = "assistant-character";
constexpr int kFormatVersion = 1;
constexpr int kDefaultFrameMs = 150;
constexpr int kMaxFrameMs = 10000;
constexpr int kMoveSteps = 12;          // a glide of 12 steps of 25 ms
constexpr int kMoveStepMs = 25;
constexpr int kSpeakMinMs = 3000;       // time to read a short sentence
constexpr int kSpeakMsPerChar = 80;
constexpr int kSpeakMaxMs = 12000;
constexpr int kBalloonMaxWidth = 260;
constexpr int kBalloonPadding = 10;
constexpr int kBalloonTail = 14;
constexpr int kScreenMargin = 24;

constexpr Qt::WindowFlags kFloatingFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;
// A character that belongs to a window stays above that window only, not above every program.
constexpr Qt::WindowFlags kOwnedFlags = kFloatingFlags & ~Qt::WindowFlags(Qt::WindowStaysOnTopHint);

// picture is an index into Character::pictures, and ms is how long the frame stays before the next
// one.
struct Frame {
    int picture = 0;
    int ms = kDefaultFrameMs;
};

struct Animation {
    QString name;
    std::vector<Frame> frames;
};

// Once readCharacter() returns it, pictures is not empty, and rest and each frame's picture are
// valid indexes into it. showPicture() relies on this.
struct Character {
    QString name;
    std::vector<QPixmap> pictures;
    int rest = 0;
    std::map<QString, Animation> animations;   // by lower-case name
    QSize size;                                // room for the largest picture
};

// Leaving ':' out of names keeps a frame word such as "wave:220" unambiguous when it is split into
// picture and time.
const QRegularExpression& nameRule() {
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9_]+$"));
    return rule;
}

// Never returns, so callers go on without an else branch and may use what they have just checked.
[[noreturn]] void fail(const QString& file, int line, const QString& problem) {
    throw std::runtime_error(QStringLiteral("%1, line %2: %3").arg(QDir::toNativeSeparators(file)).arg(line)
                                 .arg(problem).toStdString());
}

// Works in two passes. The lines are read first and pictures loaded on the way; the rest picture
// and the animation frames are looked up afterwards, so a statement may name a picture that is
// declared further down. A problem in either pass throws, and no half-read character gets out.
Character readCharacter(const QString& acsFile) {
    QFile f(acsFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Cannot open the character file %1: %2")
                                     .arg(QDir::toNativeSeparators(acsFile), f.errorString()).toStdString());
    const QDir folder = QFileInfo(acsFile).absoluteDir();

    Character c;
    std::map<QString, int> pictureIndex;                    // by lower-case name
    // Keeps the line of the statement, so that a bad frame found in the second pass is still
    // reported where it was written.
    struct Pending { int line; QString name; QStringList frames; };
    std::vector<Pending> animations;                         // resolved once every picture is known
    std::optional<std::pair<int, QString>> rest;             // line, picture name
    bool headerSeen = false;
    bool nameSeen = false;

    QTextStream in(&f);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Counted before blank and comment lines are skipped, so that the number in a message
        // matches the line in the file.
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Runs of blanks count as one separator. A name or a picture file of several words is
        // joined again with single blanks, so a file name holding two blanks in a row cannot be
        // found.
        QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        const QString keyword = words.takeFirst();

        if (!headerSeen) {
            if (keyword != QLatin1String(kFormatHeader))
                fail(acsFile, lineNo, QStringLiteral("not a character file: the first statement must be \"%1 %2\"")
                                          .arg(QLatin1String(kFormatHeader)).arg(kFormatVersion));
            if (words.size() != 1 || words.first() != QString::number(kFormatVersion))
                fail(acsFile, lineNo, QStringLiteral("unsupported format version \"%1\" (expected %2)")
                                          .arg(words.join(QLatin1Char(' '))).arg(kFormatVersion));
            headerSeen = true;
        } else if (keyword == QLatin1String("name")) {
            if (nameSeen)
                fail(acsFile, lineNo, QStringLiteral("the name is given twice"));
            if (words.isEmpty())
                fail(acsFile, lineNo, QStringLiteral("\"name\" needs the character's name"));
            c.name = words.join(QLatin1Char(' '));
            nameSeen = true;
        } else if (keyword == QLatin1String("picture")) {
            if (words.size() < 2)
                fail(acsFile, lineNo, QStringLiteral("\"picture\" needs a name and a file"));
            const QString name = words.takeFirst();
            if (!nameRule().match(name).hasMatch())
                fail(acsFile, lineNo, QStringLiteral("bad picture name \"%1\"").arg(name));
            if (pictureIndex.count(name.toLower()))
                fail(acsFile, lineNo, QStringLiteral("picture \"%1\" is given twice").arg(name));
            const QString path = folder.filePath(words.join(QLatin1Char(' ')));
            QImageReader reader(path);
            const QImage image = reader.read();
            if (image.isNull())
                fail(acsFile, lineNo, QStringLiteral("cannot read picture %1: %2")
                                          .arg(QDir::toNativeSeparators(path), reader.errorString()));
            // The index is taken before the picture is added: the first picture gets 0, which is
            // also the default of rest.
            pictureIndex[name.toLower()] = int(c.pictures.size());
            c.pictures.push_back(QPixmap::fromImage(image));
            // Grows width and height separately: pictures of 100 x 150 and 120 x 90 give a room of
            // 120 x 150.
            c.size = c.size.expandedTo(image.size());
        } else if (keyword == QLatin1String("rest")) {
            if (rest)
                fail(acsFile, lineNo, QStringLiteral("the rest picture is given twice"));
            if (words.size() != 1)
                fail(acsFile, lineNo, QStringLiteral("\"rest\" needs one picture name"));
            rest = std::make_pair(lineNo, words.first());
        } else if (keyword == QLatin1String("animation")) {
            if (words.size() < 2)
                fail(acsFile, lineNo, QStringLiteral("\"animation\" needs a name and at least one frame"));
            const QString name = words.takeFirst();
            if (!nameRule().match(name).hasMatch())
                fail(acsFile, lineNo, QStringLiteral("bad animation name \"%1\"").arg(name));
            for (const Pending& a : animations)
                if (a.name.compare(name, Qt::CaseInsensitive) == 0)
                    fail(acsFile, lineNo, QStringLiteral("animation \"%1\" is given twice").arg(name));
            animations.push_back({lineNo, name, words});
        } else {
            fail(acsFile, lineNo, QStringLiteral("unknown statement \"%1\"").arg(keyword));
        }
    }
    if (!headerSeen)
        throw std::runtime_error(QStringLiteral("%1: not a character file (it has no statements)")
                                     .arg(QDir::toNativeSeparators(acsFile)).toStdString());
    // Without this check the default rest index 0 would point at nothing.
    if (c.pictures.empty())
        fail(acsFile, lineNo, QStringLiteral("the character has no picture"));

    // Turns a picture name into its index. The line passed in is that of the statement using the
    // name, not the last line read.
    auto picture = [&](int line, const QString& name) {
        const auto it = pictureIndex.find(name.toLower());
        if (it == pictureIndex.end())
            fail(acsFile, line, QStringLiteral("unknown picture \"%1\"").arg(name));
        return it->second;
    };
    if (rest)
        c.rest = picture(rest->first, rest->second);
    for (const Pending& a : animations) {
        Animation anim{a.name, {}};
        for (const QString& word : a.frames) {
            const QStringList parts = word.split(QLatin1Char(':'));
            if (parts.size() > 2)
                fail(acsFile, a.line, QStringLiteral("bad frame \"%1\" (expected picture or picture:milliseconds)").arg(word));
            // "wave:220" gives the picture wave for 220 ms and "wave" alone gives 150 ms. "wave:"
            // and "wave:0" are refused below, the first because an empty text is no number, the
            // second because the time must be at least 1.
            Frame frame{picture(a.line, parts.first()), kDefaultFrameMs};
            if (parts.size() == 2) {
                bool ok = false;
                frame.ms = parts.at(1).toInt(&ok);
                if (!ok || frame.ms < 1 || frame.ms > kMaxFrameMs)
                    fail(acsFile, a.line, QStringLiteral("bad frame time \"%1\" (1 to %2 milliseconds)")
                                              .arg(parts.at(1)).arg(kMaxFrameMs));
            }
            anim.frames.push_back(frame);
        }
        c.animations[a.name.toLower()] = std::move(anim);
    }
    return c;
}

// The character's window: its current picture, standing on the window's bottom
// edge, on a see-through background.
class CharacterWindow : public QWidget {
public:
    CharacterWindow() : QWidget(nullptr, kFloatingFlags) {
        setObjectName(QStringLiteral("AssistantCharacter"));
        setAttribute(Qt::WA_TranslucentBackground);
        // Showing the character leaves the keyboard focus in the window the user is working in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_QuitOnClose, false);   // never keeps the program running
        setCursor(Qt::PointingHandCursor);
    }

    void setPicture(const QPixmap& picture) {
        m_picture = picture;
        update();
    }

    std::function<void(QMouseEvent*)> onDoubleClick;
    std::function<void()> onDragged;

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_picture.isNull())
            return;
        QPainter p(this);
        // Centred across and aligned to the bottom, so that pictures of different sizes keep their
        // feet in one place. In a 120 x 150 window a 100 x 90 picture is drawn at 10, 60.
        p.drawPixmap((width() - m_picture.width()) / 2, height() - m_picture.height(), m_picture);
    }
    // The base class would pass a double click on to mousePressEvent(). It is not called here, so
    // the second press does not start a drag.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (onDoubleClick)
            onDoubleClick(e);
    }
    // The user drags the character aside with the left button, as she would a window.
    void mousePressEvent(QMouseEvent* e) override {
        // The offset from the window's corner to the pointer. With the window at 500, 300 and the
        // pointer at 510, 320 it is 10, 20, and taking it off each later pointer position keeps
        // the same spot under the pointer.
        if (e->button() == Qt::LeftButton)
            m_grab = e->globalPosition().toPoint() - pos();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!m_grab)
            return;
        move(e->globalPosition().toPoint() - *m_grab);
        if (onDragged)
            onDragged();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_grab.reset();
    }

private:
    QPixmap m_picture;
    std::optional<QPoint> m_grab;   // where the pointer holds the character while dragging
};

// The speech balloon: a rounded box with a tail towards the character.
class BalloonWindow : public QWidget {
public:
    // Created as a child of the character's window, which deletes it. It takes no input, so clicks
    // on the balloon go to whatever lies under it.
    explicit BalloonWindow(QWidget* owner) : QWidget(owner, kFloatingFlags | Qt::WindowTransparentForInput) {
        setObjectName(QStringLiteral("AssistantBalloon"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_QuitOnClose, false);
    }

    QString text() const { return m_text; }
    void setText(const QString& text) {
        m_text = text;
        setAccessibleName(text);   // what a screen reader (and a test) reads
        // Wraps the text at kBalloonMaxWidth and sizes the window around the result: padding on
        // both sides, the tail's height, and one pixel at each edge for the outline. A text of 200
        // x 30 gives 222 x 66. paintEvent() takes the same amounts off again, so the two must
        // change together.
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, kBalloonMaxWidth, 10000), Qt::TextWordWrap, text);
        resize(r.width() + 2 * kBalloonPadding + 2, r.height() + 2 * kBalloonPadding + kBalloonTail + 2);
        update();
    }
    /// Tail at the bottom (balloon above the character) or at the top.
    void setTailDown(bool down) {
        m_tailDown = down;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = m_tailDown ? QRectF(1, 1, width() - 2, height() - kBalloonTail - 2)
                                      : QRectF(1, kBalloonTail + 1, width() - 2, height() - kBalloonTail - 2);
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        // The tail sits at six tenths of the width. placeBalloon() uses the same share to point it
        // at the character.
        const qreal x = box.left() + box.width() * 0.6;
        QPolygonF tail;
        if (m_tailDown)
            tail << QPointF(x - 9, box.bottom() - 1) << QPointF(x + 3, height() - 1.0) << QPointF(x + 6, box.bottom() - 1);
        else
            tail << QPointF(x - 9, box.top() + 1) << QPointF(x + 3, 1.0) << QPointF(x + 6, box.top() + 1);
        path.addPolygon(tail);
        // The foot of the tail overlaps the box by one pixel, so simplified() can merge the two
        // into one outline with no line between them.
        path = path.simplified();
        p.setPen(QPen(QColor(90, 90, 110), 1.2));
        p.setBrush(QColor(255, 255, 236));
        p.drawPath(path);
        p.setPen(QColor(30, 30, 40));
        p.drawText(box.adjusted(kBalloonPadding, kBalloonPadding, -kBalloonPadding, -kBalloonPadding),
                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    bool m_tailDown = true;
};

// One queued call. Which of text, pos and value counts depends on kind; the others stay at their
// defaults.
struct Request {
    enum Kind { Show, Hide, MoveTo, Play, Speak, BalloonStyle, BalloonVisible } kind;
    QString text;              // animation name (lower case) or spoken text
    QPoint pos;
    int value = 0;             // balloon style, balloon visible
};

// 20 characters would give 1600 ms and are raised to 3000; 50 give 4000; from 150 on the time
// stays at 12000.
int speakingTime(const QString& text) {
    return std::clamp(int(text.size()) * kSpeakMsPerChar, kSpeakMinMs, kSpeakMaxMs);
}

} // namespace

// The queue's rule is that requests wait only while current is set. When current is empty,
// enqueue() plays straight away, so whatever ends a request must clear current and then either
// play on or empty the queue.
struct AssistantCharacter::Private {
    QString id;
    std::optional<Character> character;
    std::unique_ptr<CharacterWindow> window;
    BalloonWindow* balloon = nullptr;          // owned by the window
    QPointer<QWidget> owner;                   // the window the character belongs to, if any

    std::deque<Request> queue;
    std::optional<Request> current;            // the request playing on the timer
    // Timer ticks since the current request began; begin() sets it back to 0. For Play it is also
    // the index of the frame to show.
    int step = 0;
    QPoint moveFrom;
    QTimer timer;
    bool instant = false;                      // finishQueue(): no waiting
    // Only bit 0 is looked at. Load leaves the style as it is.
    int balloonStyle = 1;
    QStringList log;

    void showPicture(int index) {
        if (character)
            window->setPicture(character->pictures.at(size_t(index)));
    }
    void showRest() {
        if (character)
            showPicture(character->rest);
    }
    // Finds an animation whatever the case of the name; null when it is unknown or no character is
    // loaded. The pointer leads into the loaded character and ends with the next Load, so it is
    // looked up again at each step rather than kept.
    const Animation* animation(const QString& name) const {
        if (!character)
            return nullptr;
        const auto it = character->animations.find(name.toLower());
        return it == character->animations.end() ? nullptr : &it->second;
    }

    // Above the character when there is room on its screen, else below it.
    void placeBalloon() {
        const QRect body = window->geometry();
        QScreen* screen = QGuiApplication::screenAt(body.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // With no screen at all, the area starts at the character's own top. That leaves no room
        // above, and the balloon goes below.
        const QRect area = screen ? screen->availableGeometry() : QRect(body.topLeft(), QSize(10000, 10000));
        const bool above = body.top() - balloon->height() >= area.top();
        balloon->setTailDown(above);
        // Puts the tail over the middle of the character, unless the clamp below shifts the
        // balloon to keep it on the screen. The inner max keeps the upper bound from falling under
        // the lower one, which std::clamp requires; a balloon wider than the screen starts at its
        // left edge.
        int x = body.center().x() - balloon->width() * 6 / 10;
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() - balloon->width()));
        // The balloon overlaps the character's window by a few pixels, so the tail touches it.
        // With the character's top at 500 and a balloon 100 high, the balloon goes to 404 and
        // reaches down to 504.
        balloon->move(x, above ? body.top() - balloon->height() + 4 : body.bottom() - 4);
    }
    void showBalloon(const QString& text) {
        balloon->setText(text);
        placeBalloon();
        balloon->show();
    }

    void enqueue(Request r) {
        queue.push_back(std::move(r));
        if (!current)
            playNext();
    }

    // Plays the queue until a request needs time; that one goes on in onTimer().
    void playNext() {
        // Requests that begin() completes on the spot are used up in this loop, so several may run
        // within one call. The request is moved into current only after begin() has read it.
        while (!queue.empty()) {
            Request r = std::move(queue.front());
            queue.pop_front();
            if (begin(r)) {
                current = std::move(r);
                return;
            }
        }
    }

    // Starts a request; true when it goes on on the timer.
    bool begin(const Request& r) {
        step = 0;
        switch (r.kind) {
        case Request::Show:
            if (!character) {
                qWarning().noquote() << "Assistant character: Show without a loaded character";
                return false;
            }
            // A character already on the screen keeps its picture and its place.
            if (!window->isVisible()) {
                showRest();
                // Kept above its owner's window, and with it behind the windows over it.
                if (owner && owner->window()->windowHandle()) {
                    // Asking for the id makes Qt create the native window. Before that
                    // windowHandle() is null, and the owner has to be set before the window is
                    // shown.
                    window->winId();
                    window->windowHandle()->setTransientParent(owner->window()->windowHandle());
                }
                window->show();
            }
            return false;
        case Request::Hide:
            balloon->hide();
            window->hide();
            return false;
        case Request::MoveTo:
            // A hidden character, or one hurried by finishQueue(), jumps to the place instead of
            // gliding.
            if (instant || !window->isVisible()) {
                window->move(r.pos);
                placeBalloon();
                return false;
            }
            moveFrom = window->pos();
            timer.start(kMoveStepMs);
            return true;
        case Request::Play: {
            const Animation* a = animation(r.text);
            if (instant || !window->isVisible() || !a || a->frames.empty()) {
                showRest();
                return false;
            }
            // The first frame is shown here as step 0; onTimer() shows the others from step 1 on.
            showPicture(a->frames.front().picture);
            timer.start(a->frames.front().ms);
            return true;
        }
        case Request::Speak:
            if (!(balloonStyle & 1) || !window->isVisible())
                return false;
            // The balloon is shown before instant is checked, so finishQueue() skips the reading
            // time but still leaves the text on display.
            showBalloon(r.text);
            if (instant)
                return false;
            timer.start(speakingTime(r.text));
            return true;
        case Request::BalloonStyle:
            balloonStyle = r.value;
            if (!(balloonStyle & 1))
                balloon->hide();
            return false;
        case Request::BalloonVisible:
            // Brings back the last spoken text; there must be one, and the style and the
            // character's visibility must allow it.
            if (r.value && window->isVisible() && (balloonStyle & 1) && !balloon->text().isEmpty())
                showBalloon(balloon->text());
            else
                balloon->hide();
            return false;
        }
        return false;
    }

    // Called when the single-shot timer runs out. A branch that needs more time restarts the timer
    // and returns; a break means the request is done.
    void onTimer() {
        if (!current)
            return;
        ++step;
        switch (current->kind) {
        case Request::MoveTo:
            if (step < kMoveSteps) {
                const double t = double(step) / kMoveSteps;
                // Smoothstep: slow at both ends, fastest in the middle. At step 3 of 12, t is 0.25
                // and eased 0.15625, so a glide of 320 pixels has covered 50; at step 6 it has
                // covered half.
                const double eased = t * t * (3 - 2 * t);
                window->move(moveFrom + (current->pos - moveFrom) * eased);
                placeBalloon();
                timer.start(kMoveStepMs);
                return;
            }
            // The last step sets the target itself, so rounding on the way cannot leave the
            // character a pixel off.
            window->move(current->pos);
            placeBalloon();
            break;
        case Request::Play:
            // Frames "wave:220 rest" show wave for 220 ms, then rest for 150 ms. The next tick
            // finds no frame at index 2 and goes back to the rest picture.
            if (const Animation* a = animation(current->text); a && step < int(a->frames.size())) {
                showPicture(a->frames.at(size_t(step)).picture);
                timer.start(a->frames.at(size_t(step)).ms);
                return;
            }
            showRest();
            break;
        // For Speak only the reading time is over: the balloon stays open while the next request
        // starts.
        default:
            break;
        }
        // Cleared even when nothing is queued; otherwise enqueue() would take the request for
        // still playing and start nothing more.
        current.reset();
        playNext();
    }

    // The current request jumps to its end.
    void finishCurrent() {
        // A tick left over from this request would otherwise be counted as a step of the next one.
        timer.stop();
        if (!current)
            return;
        if (current->kind == Request::MoveTo) {
            window->move(current->pos);
            placeBalloon();
        } else if (current->kind == Request::Play) {
            showRest();
        }
        current.reset();
    }
};

AssistantCharacter::AssistantCharacter(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->window = std::make_unique<CharacterWindow>();
    // Null for a parent that is not a widget; the character then floats above all windows.
    d->owner = qobject_cast<QWidget*>(parent);
    if (d->owner)
        d->window->setWindowFlags(kOwnedFlags);
    d->window->onDragged = [this] {
        if (d->balloon->isVisible())
            d->placeBalloon();
    };
    d->balloon = new BalloonWindow(d->window.get());
    // Each step starts the timer anew, since frames may have different times.
    d->timer.setSingleShot(true);
    connect(&d->timer, &QTimer::timeout, this, [this] { d->onTimer(); });
    d->window->onDoubleClick = [this](QMouseEvent* e) {
        const QPoint at = e->globalPosition().toPoint();
        // Handlers of the signal run inside runHandler, so that their failures are dealt with
        // there and not in Qt's event delivery.
        runHandler([&] { emit DblClick(d->id, mouseButtonCodeOf(e->button()), shiftStateOf(e->modifiers()), at.x(), at.y()); });
    };
    // Until moved, the character waits near the bottom right corner of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With an available area of 1920 x 1040 at 0, 0 this is 1735, 835, because right() and
        // bottom() are 1919 and 1039.
        d->window->move(area.right() - kScreenMargin - 160, area.bottom() - kScreenMargin - 180);
    }
}

// Defined here because the unique_ptr can delete Private only where the struct is complete.
AssistantCharacter::~AssistantCharacter() = default;

void AssistantCharacter::Load(const QString& characterId, const QString& acsFile) {
    Character c = readCharacter(acsFile);   // throws before anything changes
    // Requests still waiting were meant for the previous character and are dropped without being
    // played. The window's position, the balloon style and the log are kept.
    d->queue.clear();
    d->timer.stop();
    d->current.reset();
    d->balloon->hide();
    d->window->hide();
    d->id = characterId;
    d->window->setWindowTitle(c.name.isEmpty() ? characterId : c.name);
    d->window->resize(c.size);
    // The title and size above are read from c before it is moved away. showRest() has to follow,
    // since it draws from the character now in place.
    d->character = std::move(c);
    d->showRest();
}

QString AssistantCharacter::characterId() const { return d->id; }
bool AssistantCharacter::isLoaded() const { return d->character.has_value(); }

void AssistantCharacter::Show() {
    d->log << QStringLiteral("Show");
    d->enqueue({Request::Show, {}, {}, 0});
}

void AssistantCharacter::Hide() {
    d->log << QStringLiteral("Hide");
    d->enqueue({Request::Hide, {}, {}, 0});
}

// Not queued, so it also cuts short what is playing. With the queue and current both empty, the
// next request starts inside its own call.
void AssistantCharacter::Stop() {
    d->log << QStringLiteral("Stop");
    d->queue.clear();
    d->timer.stop();
    if (d->current && d->current->kind == Request::Play)
        d->showRest();
    d->current.reset();   // a glide stops where it is
    d->balloon->hide();
}

void AssistantCharacter::setBalloonStyle(int style) {
    d->log << QStringLiteral("BalloonStyle %1").arg(style);
    d->enqueue({Request::BalloonStyle, {}, {}, style});
}

void AssistantCharacter::MoveTo(int x, int y) {
    d->log << QStringLiteral("MoveTo %1 %2").arg(x).arg(y);
    d->enqueue({Request::MoveTo, {}, QPoint(x, y), 0});
}

void AssistantCharacter::Play(const QString& animation) {
    d->log << QStringLiteral("Play %1").arg(animation);
    // Checked when called, not when its turn comes. The request is in the log either way; with no
    // character loaded every name is unknown.
    if (!d->animation(animation)) {
        qWarning().noquote() << QStringLiteral("Assistant character \"%1\": no animation named \"%2\"")
                                    .arg(d->id, animation);
        return;
    }
    d->enqueue({Request::Play, animation, {}, 0});
}

void AssistantCharacter::Speak(const QString& text) {
    d->log << QStringLiteral("Speak %1").arg(text);
    d->enqueue({Request::Speak, text, {}, 0});
}

void AssistantCharacter::setBalloonVisible(bool visible) {
    d->log << QStringLiteral("BalloonVisible %1").arg(visible ? QStringLiteral("true") : QStringLiteral("false"));
    d->enqueue({Request::BalloonVisible, {}, {}, visible ? 1 : 0});
}

bool AssistantCharacter::isVisible() const { return d->window->isVisible(); }
QWidget* AssistantCharacter::window() const { return d->window.get(); }
QStringList AssistantCharacter::requests() const { return d->log; }
void AssistantCharacter::clearRequests() { d->log.clear(); }

void AssistantCharacter::finishQueue() {
    // While instant is set, begin() never leaves a request to the timer, so playNext() runs the
    // queue to its end. It must be cleared again, or later requests would no longer glide or wait.
    d->instant = true;
    d->finishCurrent();
    d->playNext();
    d->instant = false;
}

} // namespace ui
