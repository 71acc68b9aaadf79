/*
 * Measures a live widget tree for what a user could not read or reach: text wider than its place,
 * controls over one another or outside their parent, controls beyond the screen or the scroll
 * bars, and colours of low contrast. Check and Reach are two recursive walks that collect faults
 * as lines of text, an empty list meaning none found; both turn through the stacked pages first,
 * because geometry read from a page that was not laid out means nothing. Check also gathers the
 * placed controls and compares them in pairs once its walk is over, and hands tables and trees to
 * clippedCells. The last two functions set up the conditions: useSmallestScreen has to run before
 * the application object exists, since Qt picks its platform plugin there, while
 * resizeAsAFractionalDesktop needs a window already on screen.
 */
#include "Legibility.h"

#include "platform/ui/FlexGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QWindow>

#include <QFontMetricsF>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "platform/ui/Look.h"
#include "platform/ui/ScreenFit.h"

namespace testsupport {

// A control without an objectName is named by its class and its nearest named ancestor, for
// example "QLabel in addressPage", so that a fault can still be traced; with no named ancestor the
// class name stands alone.
QString controlName(const QWidget* w) {
    if (!w->objectName().isEmpty())
        return w->objectName();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return QStringLiteral("%1 in %2").arg(QLatin1String(w->metaObject()->className()), p->objectName());
    return QLatin1String(w->metaObject()->className());
}

namespace {

// What a caption shows: "&Save" reads "Save", "&&" one ampersand.
QString shown(const QString& caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // The character after an ampersand is copied without being looked at, so "Save && &Quit"
        // gives "Save & Quit". An ampersand that ends the caption has nothing after it to mark and
        // stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

// Line breaks are written out as a backslash and an n, so that a fault about a caption of several
// lines stays one line.
QString quoted(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString sizeText(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

QString nameOf(const QWidget* w) { return controlName(w); }

// The pages a control lies on: it shows only while each of them is the current one.
using Pages = QList<QPair<const QStackedWidget*, int>>;

// Two controls exclude each other when both lie in the same stack on different pages: page 0 and
// page 1 of one stack give false. Controls in unrelated stacks, or in none, can be on screen at
// the same time and give true.
bool shownTogether(const Pages& a, const Pages& b) {
    for (const auto& [stack, page] : a)
        for (const auto& [otherStack, otherPage] : b)
            if (stack == otherStack && page != otherPage)
                return false;
    return true;
}

// Decides more than the name says: overlaps() reports a pair of controls only if at least one of
// them passes this test, and isLeaf() uses it to stop the walk. Lists, tables and trees count as
// input boxes here.
bool isInputBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// What a user sees as a control of its own (frames, tabs and plain panels hold controls).
bool isControl(const QWidget* w) {
    if (isInputBox(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QProgressBar*>(w) ||
        qobject_cast<const QTabBar*>(w))
        return true;
    // A label counts once something of it can be seen: text, a picture, a frame or a filled
    // background. An empty plain label is just blank space, and a box may lie over it without a
    // fault.
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() || !label->pixmap().isNull() || label->frameShape() != QFrame::NoFrame ||
               label->autoFillBackground();
    return false;
}

// Controls whose inner parts are their own business (a combo's box, a grid's cells).
bool isLeaf(const QWidget* w) {
    return isInputBox(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QTabBar*>(w);
}

// One control as walk() found it, kept until overlaps() compares them all. The ink is a list
// because a label with gaps between its words shows in several separate pieces; any other control
// has its whole rectangle as the single piece.
struct Placed {
    QWidget* w;
    QList<QRect> ink;   // what of it shows, in the window's coordinates
    Pages pages;
};

// Where a label's text shows: a box laid over the label's blanks hides nothing (some
// designs write "Weight:          kgs." and put the box in the gap), one over a word does.
QList<QRect> labelInk(const QLabel* label, const QRect& rect) {
    // A frame, a fill or a picture covers the blanks too, and wrapped, rich or multi-line text
    // cannot be located by measuring one line, so in these cases the whole rectangle counts as
    // ink.
    if (label->frameShape() != QFrame::NoFrame || label->autoFillBackground() || !label->pixmap().isNull() ||
        label->wordWrap() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())) || label->text().contains(QLatin1Char('\n')))
        return {rect};
    const QFontMetrics fm(label->font());
    // QLabel treats an ampersand as a shortcut mark only when it has a buddy; without one the
    // ampersand is drawn and takes up width.
    const QString text = label->buddy() ? shown(label->text()) : label->text();
    const QRect room = QRect(QPoint(0, 0), rect.size()).marginsRemoved(label->contentsMargins())
                           .adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    // The rectangle of the single line of text, placed by the label's alignment inside its
    // margins. It is in the label's own coordinates until the loop below shifts it to the
    // window's.
    const QRect line = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                           QSize(fm.horizontalAdvance(text), fm.height()), room);
    QList<QRect> ink;
    int start = -1;
    // Runs one step past the last character: the end of the text counts as a blank and closes the
    // last word. "Weight:   kgs." gives two pieces, characters 0 to 6 and 10 to 13, and the three
    // blanks between them stay free for a box.
    for (int i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text[i].isSpace();
        if (!blank && start < 0)
            start = i;
        if (blank && start >= 0) {
            // Both edges are measured from the start of the text, so that the blanks and words
            // before this one push it to where it is drawn.
            const int left = fm.horizontalAdvance(text.left(start));
            const int right = fm.horizontalAdvance(text.left(i));
            // Cut to the label's rectangle, because text that runs past the label's edge is not
            // drawn there and hides nothing.
            ink << (QRect(line.left() + left, line.top(), right - left, line.height()).translated(rect.topLeft()) & rect);
            start = -1;
        }
    }
    return ink;
}

// Whether a window stands on a screen of a fractional scale (125 %, 150 % text), whose
// desktop gives it a pixel less than it asked for.
bool fractionalScale(const QWidget* window) {
    // A ratio of 1.25 or 1.5 differs from its whole part and gives true; 1.0 and 2.0 give false.
    const qreal ratio = window->devicePixelRatioF();
    return ratio != std::floor(ratio);
}

// The rows of a list or grid read at a glance: those a window shows when it opens.
constexpr int kFirstRows = 12;

// A tab lays out its page only when it first shows it, and a strip of tabs on a
// page that never showed is never laid out: each page is shown once, as a user
// looking through the window would, then the window goes back to the tabs it had.
void turnEveryPage(QWidget* parent) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Hidden controls are passed over, but the pages of a stack are not lost by this: the loop
        // below makes each one current and then descends into it.
        if (!w || w->isWindow() || w->isHidden())
            continue;
        auto* stack = qobject_cast<QStackedWidget*>(w);
        if (!stack || stack->count() < 2) {
            turnEveryPage(w);
            continue;
        }
        // A QTabWidget keeps its pages in a stack of its own whose parent is the tab widget.
        // Turning that stack directly would leave the tab bar on another tab, so the pages are
        // turned through the tab widget where there is one.
        auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
        const int current = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            if (tabs && tabs->widget(i) == stack->widget(i))
                tabs->setCurrentIndex(i);
            else
                stack->setCurrentIndex(i);
            // Delivers the waiting layout requests at once. Without this the new page would keep
            // its old geometry until the event loop ran again, and the measurements would be taken
            // before that.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // Descends while the page is the current one, so that stacks nested in it are laid out
            // at the size they really get.
            turnEveryPage(stack->widget(i));
        }
        if (tabs)
            tabs->setCurrentIndex(current);
        else
            stack->setCurrentIndex(current);
        // The page that is shown again may have been asked for a new layout in the meantime, so
        // the requests are delivered once more before anyone measures.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Serves a single run: the placed controls and the faults pile up in the object and are not
// cleared, so a second run() would report the first one's findings again.
class Check {
public:
    Check(QWidget* window, const QString& windowName, const std::vector<AllowedOverlap>& allowed,
          const QStringList& keptOutside, const QStringList& readElsewhere)
        : m_window(window), m_name(windowName), m_allowed(allowed), m_keptOutside(keptOutside),
          m_readElsewhere(readElsewhere) {}

    QStringList run() {
        // Applies the style's fonts and metrics first; on a window not shown yet, sizes would
        // otherwise be taken with settings that change when it appears.
        m_window->ensurePolished();
        // A window manager cuts a title wider than its window's title bar (the pixel a
        // desktop at a fractional scale takes off is its rounding, within the bar's padding).
        const QString title = m_window->windowTitle().trimmed();
        const int rounding = fractionalScale(m_window) ? 1 : 0;
        // With a title that needs 300 px, a window of 299 px passes at a scale of 125 % and faults
        // at 100 %; 298 px faults at both. A widget embedded in another has no title bar and is
        // not tested.
        if (m_window->isWindow() && !title.isEmpty() && m_window->width() + rounding < ui::titleBarWidth(title))
            m_faults << QStringLiteral("%1: the title %2 needs %3 px, the window is %4 wide")
                            .arg(m_name, quoted(title)).arg(ui::titleBarWidth(title)).arg(m_window->width());
        // The order of these three steps matters: the walk reads geometry that turning the pages
        // has brought up to date, and the overlap check reads the list that the walk has filled.
        turnEveryPage(m_window);
        walk(m_window, QPoint(0, 0), m_window->size(), {}, false);
        overlaps();
        return m_faults;
    }

private:
    void fault(const QWidget* w, const QString& what) { m_faults << QStringLiteral("%1: %2 %3").arg(m_name, nameOf(w), what); }

    // The origin is the parent's top left corner in the window's coordinates and the area is its
    // size. The pages are the stack pages passed on the way down, and scrolled is true from the
    // first scroll area's viewport downwards.
    void walk(QWidget* parent, QPoint origin, QSize area, const Pages& pages, bool scrolled) {
        const auto* stack = qobject_cast<const QStackedWidget*>(parent);
        const auto* scrollArea = qobject_cast<const QAbstractScrollArea*>(parent);
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow())
                continue;
            // A stack hides the pages that are not current; each is still looked at.
            const int page = stack ? stack->indexOf(w) : -1;
            if (w->isHidden() && page < 0)
                continue;
            // A scroll area's own bars and corners are its business.
            if (scrollArea && w != scrollArea->viewport())
                continue;
            Pages on = pages;
            if (page >= 0)
                on.append({stack, page});
            const QRect g = w->geometry();
            // A control of no width or height shows nothing, so neither it nor its children are
            // looked at.
            if (g.isEmpty())
                continue;
            w->ensurePolished();
            // Below a viewport a position outside the parent is normal, since the bars bring it
            // into view, so the test is left out there. Elsewhere a box at 150,10 of 60x20 in a
            // parent of 200x100 faults, as it ends at 210. Names in m_keptOutside are spared this
            // test alone; their text and overlaps are still checked.
            if (!scrolled && !QRect(QPoint(0, 0), area).contains(g) && !m_keptOutside.contains(w->objectName()))
                fault(w, QStringLiteral("lies outside %1: %2,%3 %4 in %5")
                             .arg(parent == m_window ? QStringLiteral("the window") : nameOf(parent))
                             .arg(g.x()).arg(g.y()).arg(sizeText(g.size()), sizeText(area)));
            // Called for group boxes as well, which have a caption to measure but are not controls
            // in the sense of isControl() and so do not enter the overlap check.
            texts(w, g.size());
            if (isControl(w)) {
                const QRect r = g.translated(origin);
                const auto* label = qobject_cast<const QLabel*>(w);
                m_placed.push_back({w, label ? labelInk(label, r) : QList<QRect>{r}, on});
            }
            // The scrolled flag is handed down and not reset, so that panels nested in a viewport
            // stay exempt from the outside test too.
            if (!isLeaf(w))
                walk(w, origin + g.topLeft(), g.size(), on, scrolled || (scrollArea && w == scrollArea->viewport()));
        }
    }

    // Sends a control to the measurement that fits its type; a type without a branch passes
    // unmeasured. The line edits inside combo and spin boxes do not arrive here, because the walk
    // stops at the outer box.
    void texts(QWidget* w, QSize size) {
        if (auto* label = qobject_cast<QLabel*>(w))
            labelText(label, size);
        else if (auto* check = qobject_cast<QCheckBox*>(w))
            optionText(check, check->text(), QStyle::SE_CheckBoxContents, size);
        else if (auto* option = qobject_cast<QRadioButton*>(w))
            optionText(option, option->text(), QStyle::SE_RadioButtonContents, size);
        else if (auto* button = qobject_cast<QPushButton*>(w))
            buttonText(button, size);
        else if (auto* frame = qobject_cast<QGroupBox*>(w))
            frameCaption(frame, size);
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            tabCaptions(tabs);
        else if (auto* box = qobject_cast<QLineEdit*>(w))
            boxText(box, size);
        else if (auto* list = qobject_cast<QAbstractItemView*>(w))
            listText(list);
    }

    // Text that fills its room exactly still fits; one pixel more in either direction is a fault.
    void tooBig(const QWidget* w, const QString& text, QSize needed, QSize room) {
        if (needed.width() > room.width() || needed.height() > room.height())
            fault(w, QStringLiteral("%1 needs %2 px, has %3").arg(quoted(text), sizeText(needed), sizeText(room)));
    }

    void labelText(QLabel* label, QSize size) {
        // A label showing a picture has no text to measure.
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        const int frame = 2 * label->frameWidth() + label->contentsMargins().left() + label->contentsMargins().right();
        if (label->wordWrap()) {
            // Wrapped text may run down, never across: its longest word must fit, and every line.
            const QFontMetrics fm(label->font());
            int widest = 0;
            static const QRegularExpression blanks(QStringLiteral("\\s+"));
            for (const QString& word : label->text().split(blanks, Qt::SkipEmptyParts))
                widest = std::max(widest, fm.horizontalAdvance(label->buddy() ? shown(word) : word));
            // The height comes from heightForWidth at the label's actual width: the narrower the
            // label, the more lines the text breaks into and the more height it needs.
            tooBig(label, label->text(), QSize(widest + frame + 2 * std::max(0, label->margin()),
                                               label->heightForWidth(size.width())),
                   size);
        } else {
            // The size hint of unwrapped text already includes frame and margins, so it is held
            // against the label's full size and nothing is added.
            tooBig(label, label->text(), label->sizeHint(), size);
        }
    }

    void buttonText(QPushButton* button, QSize size) {
        // A button with a picture and no caption is accepted as it is; the picture's size is not
        // compared with the button.
        if (button->text().isEmpty()) {
            if (button->icon().isNull())
                fault(button, QStringLiteral("is a blank button: neither caption nor picture"));
            return;
        }
        // The style decides how much of a button its border takes, so it is asked with an option
        // filled in as the button fills it when painting. Flatness is passed on because a style
        // may draw a flat button's border differently.
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.rect = QRect(QPoint(0, 0), size);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        if (button->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
        QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        // The picture stands beside the caption with 4 px between them: a caption of 60 px with a
        // 16 px icon needs 80 px.
        if (!button->icon().isNull())
            needed.rwidth() += button->iconSize().width() + 4;
        tooBig(button, button->text(), needed, room.size());
    }

    // Serves check boxes and radio buttons alike; the caller names the style element that tells
    // where the text starts after the mark.
    void optionText(QAbstractButton* option, const QString& text, QStyle::SubElement contents, QSize size) {
        if (text.isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(option);
        opt.rect = QRect(QPoint(0, 0), size);
        opt.text = text;
        const QRect room = option->style()->subElementRect(contents, &opt, option);
        // The room is where the text starts; the text may run to the control's edge.
        const QSize needed = option->fontMetrics().size(Qt::TextShowMnemonic, text);
        // In a control 120 px wide whose text starts at 20, the caption has 100 px.
        tooBig(option, text, needed, QSize(size.width() - room.left(), size.height()));
    }

    void frameCaption(QGroupBox* frame, QSize size) {
        if (frame->title().isEmpty())
            return;
        QStyleOptionGroupBox opt;
        opt.initFrom(frame);
        opt.rect = QRect(QPoint(0, 0), size);
        opt.text = frame->title();
        opt.lineWidth = 1;
        // The style places the caption according to the parts listed here. A checkable frame must
        // list its check box too, or the caption would be reckoned to start where the box is
        // drawn.
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (frame->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        opt.textAlignment = frame->alignment();
        const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
        const QSize needed = frame->fontMetrics().size(Qt::TextShowMnemonic, frame->title());
        // The caption may run from its start to the frame's right edge. A start left of the frame
        // counts as 0, so that it does not add room that is not there.
        tooBig(frame, frame->title(), needed, QSize(size.width() - std::max(0, label.left()), size.height()));
    }

    void tabCaptions(QTabBar* tabs) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            const QRect r = tabs->tabRect(i);
            // Tabs that together are wider than their strip end up partly outside it. Such a tab
            // gets this fault alone, since its caption's room says nothing more.
            if (!tabs->rect().contains(r)) {
                fault(tabs, QStringLiteral("tab %1 lies outside its tab strip").arg(quoted(tabs->tabText(i))));
                continue;
            }
            QStyleOptionTab opt;
            opt.initFrom(tabs);
            opt.rect = r;
            opt.text = tabs->tabText(i);
            opt.shape = tabs->shape();
            opt.icon = tabs->tabIcon(i);
            opt.iconSize = tabs->iconSize();
            const QRect room = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &opt, tabs);
            const QSize needed = tabs->fontMetrics().size(Qt::TextShowMnemonic, tabs->tabText(i));
            // The width is compared with what the style leaves for text beside the icon and
            // padding, the height with the whole tab.
            if (needed.width() > room.width() || needed.height() > r.height())
                fault(tabs, QStringLiteral("tab %1 needs %2 px, has %3")
                                .arg(quoted(tabs->tabText(i)), sizeText(needed), sizeText(QSize(room.width(), r.height()))));
        }
    }

    // A control the design lays wholly under a sibling (a code under its description) shows nothing to read.
    static bool covered(const QWidget* w) {
        // The control must have a parent, which holds for whatever walk() found among a parent's
        // children. One visible sibling has to contain it entirely; two that cover half each do
        // not count.
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i)   // the later ones lie above
            if (auto* above = qobject_cast<const QWidget*>(siblings[i]); above && !above->isHidden() &&
                                                                             above->geometry().contains(w->geometry()))
                return true;
        return false;
    }

    void listText(QAbstractItemView* list) {
        QList<int> readElsewhere;
        // An entry reads "name:column", so "visits:3" leaves out column 3 of the view named
        // visits. An entry without a number after the colon turns into column 0.
        for (const QString& column : m_readElsewhere)
            if (column.section(QLatin1Char(':'), 0, 0) == list->objectName())
                readElsewhere << column.section(QLatin1Char(':'), 1).toInt();
        // These lines already begin with the view's objectName, so they get the window's name in
        // front and do not go through fault(), which would name the view a second time.
        for (const QString& cell : clippedCells(*list, kFirstRows, readElsewhere))
            m_faults << QStringLiteral("%1: %2").arg(m_name, cell);
    }

    // A value the window puts in a box must show whole; typing past the end is the user's to scroll.
    void boxText(QLineEdit* box, QSize size) {
        const QString text = box->displayText();
        // Skips a box with nothing to read: empty or blank, hiding its characters as a password
        // box does, or lying under another control. In a masked box the displayed text includes
        // the mask's own characters, and these are measured too.
        if (text.trimmed().isEmpty() || box->echoMode() != QLineEdit::Normal || covered(box))
            return;
        const QMargins m = box->textMargins() + box->contentsMargins();
        const int frame = box->hasFrame() ? 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
        // A box 100 px wide with a frame of 2 px and no extra margins leaves 100 - 4 - 4 = 92 px
        // for its text.
        const int room = size.width() - frame - m.left() - m.right() - 2 * 2;   // the box's own inner margin
        const int needed = box->fontMetrics().horizontalAdvance(text);
        if (needed > room)
            fault(box, QStringLiteral("%1 needs %2 px, has %3").arg(quoted(text)).arg(needed).arg(room));
        if (box->fontMetrics().height() > size.height() - frame)
            fault(box, QStringLiteral("%1 is %2 px high, has %3").arg(quoted(text)).arg(box->fontMetrics().height())
                           .arg(size.height() - frame));
    }

    // The order within a pair does not matter, and an empty name stands for any control: a pair of
    // an empty name and "total" lets everything overlap the control total.
    bool allowed(const QWidget* a, const QWidget* b) const {
        const auto names = [](const QString& name, const QWidget* w) { return name.isEmpty() || name == w->objectName(); };
        for (const AllowedOverlap& o : m_allowed)
            if ((names(o.first, a) && names(o.second, b)) || (names(o.first, b) && names(o.second, a)))
                return true;
        return false;
    }

    void overlaps() {
        for (size_t i = 0; i < m_placed.size(); ++i) {
            const Placed& a = m_placed[i];
            for (size_t j = 0; j < m_placed.size(); ++j) {
                const Placed& b = m_placed[j];
                // The first of a pair must be an input box, so two captions are not compared. A
                // box and a caption meet once, with the box first, whichever was found earlier;
                // two boxes would meet twice, and the j < i test drops the second time.
                if (i == j || !isInputBox(a.w) || (isInputBox(b.w) && j < i))
                    continue;
                // Controls that just touch do not meet: one that ends at pixel 9 and one that
                // starts at pixel 10 share no pixel.
                const bool meet = std::any_of(a.ink.begin(), a.ink.end(), [&](const QRect& x) {
                    return std::any_of(b.ink.begin(), b.ink.end(), [&](const QRect& y) { return x.intersects(y); });
                });
                // A shared place is no fault if the two are on different pages of a stack, if one
                // contains the other, or if the caller has allowed the pair.
                if (!meet || !shownTogether(a.pages, b.pages) || a.w->isAncestorOf(b.w) ||
                    b.w->isAncestorOf(a.w) || allowed(a.w, b.w))
                    continue;
                const auto* label = qobject_cast<const QLabel*>(b.w);
                const auto* button = qobject_cast<const QAbstractButton*>(b.w);
                const QString text = label ? QStringLiteral(" ") + quoted(label->text())
                                     : button && !button->text().isEmpty() ? QStringLiteral(" ") + quoted(button->text())
                                                                           : QString();
                fault(a.w, QStringLiteral("overlaps %1%2").arg(nameOf(b.w), text));
            }
        }
    }

    QWidget* m_window;
    QString m_name;
    // These three are references to the caller's lists and are not copied, so the lists must
    // outlive the object. legibilityFaults() builds and runs it within one expression.
    const std::vector<AllowedOverlap>& m_allowed;
    const QStringList& m_keptOutside;
    const QStringList& m_readElsewhere;
    std::vector<Placed> m_placed;
    QStringList m_faults;
};

// The relative luminance of a colour, as contrast ratios are reckoned.
double luminance(QRgb c) {
    // Undoes the sRGB curve of one colour channel, so that the weighted sum below adds up light
    // and not stored values. Black gives 0 and white 1, as the three weights sum to 1.
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
    // Ranges from 1, for equal colours, to 21, for black on white: (1 + 0.05) / (0 + 0.05). The
    // order of the two colours does not matter.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString rectText(const QRect& r) { return QStringLiteral("%1,%2 %3").arg(r.x()).arg(r.y()).arg(sizeText(r.size())); }

// What a user works with: boxes, lists, buttons, tabs and the captions that name them.
bool isLeafControl(const QWidget* w) {
    // Narrower than isControl() for labels: a picture, a frame or mere blanks do not make a label
    // something the user has to reach.
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().trimmed().isEmpty();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabBar*>(w);
}

// Gives the scroll area if the widget is its viewport, and null for any other widget, including
// one without a parent.
QAbstractScrollArea* areaOfViewport(const QWidget* w) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w ? area : nullptr;
}

// What a scroll area's bars bring into its viewport, in the viewport's coordinates.
QRect scrollReach(const QAbstractScrollArea* area) {
    // Widens the viewport by how far each bar can still travel, taking one step of a bar as one
    // pixel. A viewport 200 px wide with a bar at 30 in a range of 0 to 100 gains 30 px on the
    // left and 70 on the right, 300 in all. A bar that is switched off adds nothing, as the user
    // has nothing to pull.
    QRect reach = area->viewport()->rect();
    if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        const QScrollBar* h = area->horizontalScrollBar();
        reach.adjust(-(h->value() - h->minimum()), 0, h->maximum() - h->value(), 0);
    }
    if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        const QScrollBar* v = area->verticalScrollBar();
        reach.adjust(0, -(v->value() - v->minimum()), 0, v->maximum() - v->value());
    }
    return reach;
}

// Asks of each control whether a user can bring it onto the screen, by scrolling if need be. Like
// Check, it holds the caller's list by reference and is meant for one run.
class Reach {
public:
    Reach(QWidget* window, const QString& name, const QStringList& keptOutside)
        : m_window(window), m_name(name), m_keptOutside(keptOutside) {}

    QStringList run() {
        // The widget under test may be embedded, while the screen cuts off the top-level window,
        // so the room is taken from that window and check() climbs up to it.
        QWidget* top = m_window->window();
        m_room = shownPart(top);
        turnEveryPage(m_window);
        walk(m_window);
        return m_faults;
    }

private:
    void fault(const QString& what) { m_faults << QStringLiteral("%1: %2").arg(m_name, what); }

    // The part of a window the screen shows, from its top left corner; a window too big faults.
    QSize shownPart(QWidget* top) {
        // Without a screen there is nothing to compare with, and the whole window counts as shown.
        const QScreen* screen = top->screen();
        if (!screen)
            return top->size();
        const QRect free = screen->availableGeometry();
        if (top->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            // Placed by the desktop: a pixel more at a fractional scale is its rounding.
            if (!free.adjusted(-1, -1, 1, 1).contains(top->frameGeometry()))
                fault(QStringLiteral("the maximised window lies at %1, the screen's free area is %2")
                          .arg(rectText(top->frameGeometry()), rectText(free)));
            return top->size();
        }
        const QMargins frame = ui::windowFrame(top);
        // The desktop's frame needs room as well: on a free area of 1024x728, a window of 1020x700
        // with 4 px at the sides and bottom and 30 at the top needs 1028x734 and faults.
        const QSize needed = top->size().grownBy(frame);
        if (needed.width() > free.width() || needed.height() > free.height())
            fault(QStringLiteral("the window needs %1 with its frame, the screen's free area is %2")
                      .arg(sizeText(needed), sizeText(free.size())));
        return ui::roomOnScreen(top);
    }

    void walk(QWidget* parent) {
        const auto* stack = qobject_cast<const QStackedWidget*>(parent);
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || (w->isHidden() && !(stack && stack->indexOf(w) >= 0)))
                continue;
            // A scroll area's own bars are its business; what it shows is in its viewport.
            if (area && w != area->viewport())
                continue;
            // A control kept outside on purpose is left out here together with all it contains,
            // unlike in Check, where the name lifts one test.
            if (m_keptOutside.contains(w->objectName()))
                continue;
            if (isLeafControl(w))
                check(w);
            if (!isLeafControl(w) && !qobject_cast<QAbstractItemView*>(w))
                walk(w);
        }
    }

    // Follows a control up to its window: through each scroll area by what its bars
    // reach, through every other parent by what the parent shows of it.
    void check(QWidget* control) {
        // At the start of each turn of the loop r is in the coordinates of p; the translate at its
        // end carries it over to those of p's parent. Skipping a step would compare rectangles of
        // two different origins.
        QRect r = control->geometry();
        QWidget* p = control->parentWidget();
        for (; p && !p->isWindow(); p = p->parentWidget()) {
            if (const QAbstractScrollArea* area = areaOfViewport(p)) {
                if (!scrollReach(area).contains(r)) {
                    fault(QStringLiteral("%1 lies beyond what %2 scrolls to: %3, the bars reach %4")
                              .arg(nameOf(control), nameOf(area), rectText(r), rectText(scrollReach(area))));
                    return;
                }
                // Once the bars can reach the control it is taken as scrolled to the viewport's
                // top left corner, since its present offset no longer matters. It is cut to the
                // viewport's size: a control of 300x20 in a viewport of 200x100 goes on as 200x20.
                r = QRect(QPoint(0, 0), r.size().boundedTo(p->size()));
            } else {
                // A control cut in part by its frame or page is the legibility check's to name.
                r &= p->rect();
                // Nothing is left of the control inside this parent, and no bar can bring it back.
                if (r.isEmpty()) {
                    fault(QStringLiteral("%1 lies outside %2, out of reach").arg(nameOf(control), nameOf(p)));
                    return;
                }
            }
            r.translate(p->pos());
        }
        if (!p)
            return;
        // What the window's own edge cuts off is dropped first, so that the comparison with the
        // screen concerns just the part the window shows.
        r &= p->rect();
        if (!r.isEmpty() && !QRect(QPoint(0, 0), m_room).contains(r))
            fault(QStringLiteral("%1 lies off the screen: %2 of a window the screen shows %3 of")
                      .arg(nameOf(control), rectText(r), sizeText(m_room)));
    }

    QWidget* m_window;
    QString m_name;
    const QStringList& m_keptOutside;
    QSize m_room;
    QStringList m_faults;
};

} // namespace

// Reads headings and cells from the model and compares their width with the columns; height is not
// measured. A negative firstRows means all rows. A view that is neither a table nor a tree, or
// that has no model, gives an empty list. In a tree the top-level rows are looked at, not their
// children.
QStringList clippedCells(const QAbstractItemView& view, int firstRows, const QList<int>& skipColumns) {
    QStringList faults;
    const QAbstractItemModel* model = view.model();
    const auto* table = qobject_cast<const QTableView*>(&view);
    const auto* tree = qobject_cast<const QTreeView*>(&view);
    if (!model || (!table && !tree))
        return faults;
    const QHeaderView* top = table ? table->horizontalHeader() : tree->header();
    const QHeaderView* left = table ? table->verticalHeader() : nullptr;
    const QStyle* style = view.style();
    // Qt's standard delegate keeps the focus frame's margin plus one pixel free on both sides of a
    // cell's text; a margin of 2 makes 2 * (2 + 1) = 6 px.
    const int cellMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    const int headingMargin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, top);
    // The grid line is drawn inside the column's width and takes a pixel from the text.
    const int gridLine = table && table->showGrid() ? 1 : 0;
    // A view on which no icon size was set reports an invalid one, and the style's small icon size
    // is used in its place.
    const QSize iconSize = view.iconSize().isValid()
                               ? view.iconSize()
                               : QSize(style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view),
                                       style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view));
    const QString name = view.objectName();

    // The widest line of a text in a font the item's own font role refines.
    const auto width = [](const QFont& base, const QVariant& role, const QString& text, const QVariant& alignment) {
        // What the item's font sets wins, and what it leaves open comes from the view or header:
        // an item that asks only for bold is measured bold in the view's own family and size.
        const QFont font = role.canConvert<QFont>() ? qvariant_cast<QFont>(role).resolve(base) : base;
        const QFontMetricsF metrics(font);
        qreal widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(ui::inkOf(line, Qt::Alignment(alignment.toInt()))));
        return qRound(widest);   // a part of a pixel cut from the last letter leaves it readable
    };
    // An icon or pixmap that is present but null draws nothing and takes no room.
    const auto hasPicture = [](const QVariant& v) {
        return (v.canConvert<QIcon>() && !qvariant_cast<QIcon>(v).isNull()) ||
               (v.canConvert<QPixmap>() && !qvariant_cast<QPixmap>(v).isNull());
    };
    const auto check = [&](const QString& where, const QString& text, int needed, int room) {
        if (!text.trimmed().isEmpty() && needed > room)
            faults << QStringLiteral("%1 %2: %3 needs %4 px, has %5").arg(name, where, quoted(text)).arg(needed).arg(room);
    };

    // The columns a user sees (a hidden one, or one of no width, holds values nobody reads).
    std::vector<int> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        const bool hidden = table ? table->isColumnHidden(c) : tree->isColumnHidden(c);
        const int room = table ? table->columnWidth(c) : tree->columnWidth(c);
        if (!hidden && room > 0 && !skipColumns.contains(c))
            columns.push_back(c);
    }
    // The rows from the top that are looked at.
    std::vector<int> rows;
    // Hidden rows do not use up the limit: with firstRows 12 and row 0 hidden, rows 1 to 12 are
    // read.
    for (int r = 0; r < model->rowCount() && (firstRows < 0 || int(rows.size()) < firstRows); ++r)
        if (!(table ? table->isRowHidden(r) : tree->isRowHidden(r, QModelIndex())))
            rows.push_back(r);

    if (top && !top->isHidden()) {
        for (int c : columns) {
            const QString text = model->headerData(c, Qt::Horizontal).toString();
            int needed = width(top->font(), model->headerData(c, Qt::Horizontal, Qt::FontRole), text,
                               model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole)) +
                         headingMargin;
            if (hasPicture(model->headerData(c, Qt::Horizontal, Qt::DecorationRole)))
                needed += iconSize.width() + headingMargin / 2;
            // The sort arrow takes room in the one column that is sorted. With a heading margin of
            // 8 and a mark of 16, a text of 40 px needs 40 + 8 + 16 + 4 = 68 px there and 48
            // elsewhere.
            if (top->isSortIndicatorShown() && top->sortIndicatorSection() == c)
                needed += style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, top) + headingMargin / 2;
            check(QStringLiteral("heading %1").arg(c), text, needed, top->sectionSize(c));
        }
    }
    // Row headings share a single width, that of the vertical header; a tree has none, and its
    // pointer is null.
    if (left && !left->isHidden() && left->width() > 0) {
        for (int r : rows) {
            const QString text = model->headerData(r, Qt::Vertical).toString();
            check(QStringLiteral("row %1 heading").arg(r), text,
                  width(left->font(), model->headerData(r, Qt::Vertical, Qt::FontRole), text,
                        model->headerData(r, Qt::Vertical, Qt::TextAlignmentRole)) +
                      headingMargin,
                  left->width());
        }
    }
    for (int r : rows) {
        for (int c : columns) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data().toString();
            int needed = width(view.font(), index.data(Qt::FontRole), text, index.data(Qt::TextAlignmentRole)) +
                         cellMargin + gridLine;
            if (hasPicture(index.data(Qt::DecorationRole)))
                needed += iconSize.width() + cellMargin / 2;
            // With a decorated root the first column gives up one indentation to the expander,
            // even at the top level.
            if (tree && c == 0 && tree->rootIsDecorated())
                needed += tree->indentation();
            check(QStringLiteral("row %1 column %2").arg(r).arg(c), text, needed,
                  table ? table->columnWidth(c) : tree->columnWidth(c));
        }
    }
    return faults;
}

namespace {

// How often each colour is drawn in a part of a control, as it is on screen.
QHash<QRgb, int> colourCounts(QWidget& control, const QRect& area) {
    // A null area stands for the whole control. The picture is drawn from the widget itself, its
    // children included, and turned into a format without transparency, so that one colour is
    // counted under one key.
    const QImage image = control.grab(area.isNull() ? QRect(QPoint(0, 0), control.size()) : area)
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return counts;
}

// The table must not be empty, because its first entry is read before the loop; both callers test
// for that. When two colours are equally frequent, the order of the hash decides between them.
QRgb commonest(const QHash<QRgb, int>& counts) {
    QRgb ground = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    return ground;
}

} // namespace

// Gives an invalid colour when nothing was drawn, as for a control of no size.
QColor groundColour(QWidget& control, const QRect& area) {
    const QHash<QRgb, int> counts = colourCounts(control, area);
    return counts.isEmpty() ? QColor() : QColor(commonest(counts));
}

// Which pixels are text is not known, so the commonest colour is taken as the background and the
// strongest contrast of any other colour against it is returned. The blended pixels at the edges
// of letters contrast less and do not lower the result, but a dark frame or icon in the control
// counts as text would. One colour throughout gives 1.0.
double textContrast(QWidget& control) {
    const QHash<QRgb, int> counts = colourCounts(control, {});
    if (counts.isEmpty())
        return 1.0;
    const QRgb background = commonest(counts);
    double best = 1.0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        best = std::max(best, contrast(background, it.key()));
    return best;
}

QStringList legibilityFaults(QWidget* window, const QString& windowName, const std::vector<AllowedOverlap>& allowed,
                             const QStringList& keptOutside, const QStringList& readElsewhere) {
    return Check(window, windowName, allowed, keptOutside, readElsewhere).run();
}

QStringList unreachableControls(QWidget* window, const QString& windowName, const QStringList& keptOutside) {
    return Reach(window, windowName, keptOutside).run();
}

// Does nothing unless the window is visible on a screen of fractional scale and neither maximised
// nor full screen, so it can be called on any screen.
void resizeAsAFractionalDesktop(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle || !window->isVisible() || !fractionalScale(window) ||
        (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // The size goes to the native window and not to the widget, so that the change reaches the
    // widget from the platform, as a desktop's own resize does: 800x600 becomes 799x599.
    const QSize given = window->size() - QSize(1, 1);
    handle->resize(given);
    // The platform tells the window of its new size through the event queue.
    for (int i = 0; i < 10 && window->size() != given; ++i)
        QCoreApplication::processEvents();
}

void useSmallestScreen() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // A plugin chosen from outside is respected, and so is an offscreen one given with options,
    // since the whole value is compared. A second call therefore stops here, finding the value
    // that the first one set.
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    // A run on a real desktop that names no plugin (scripts/on-wayland-desktop) draws where
    // the program itself chooses to, as it does on a ward's desktop.
    if (platform.isEmpty() && qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY"))
        return;
    // Each test process writes its own file and removes it when it ends: a file shared by
    // the processes of a parallel run was once missing at another process's start.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/hemo-tests-screen-XXXXXX.json"));
    // Opening comes before fileName() is asked, as the real name is made up at that moment. If the
    // file cannot be created, the environment stays as it was.
    if (!config.open())
        return;
    // A pixel ratio of 1 makes fractionalScale() false on this screen, so the allowance of one
    // pixel in the title check does not apply.
    config.write(R"({"screens": [{"name": "1024x768", "x": 0, "y": 0, "width": 1024, "height": 728,)"
                 R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // The plugin opens the file by its name while this object still has it open, so the text must
    // be written out before the variable points to it.
    if (config.flush())
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}

} // namespace testsupport
