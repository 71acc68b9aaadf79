#include "frmSplash.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "platform/ui/Handlers.h"
#include "platform/ui/Twips.h"

namespace {

// The title, a letter to each label: "Visual" and "LUMORA" over "Hemodialysis",
// with the unit's station code beside them.
const struct {
    const char* letters;
    const char* family;
    int points;
    int left, top;   // twips
} kWords[] = {
    {"Visual", "Arial", 20, 2520, 300},
    {"LUMORA", "Arial Black", 30, 2520, 840},
    {"Hemodialysis", "Arial Black", 24, 2520, 1800},
    {"HD", "Arial Black", 14, 8280, 360},
};

constexpr int kWidth = 9600, kHeight = 4080;   // twips
constexpr int kLastAlpha = 200;                // the fade stops before this alpha
constexpr int kAlphaStep = 3;

// A drop of blood in the unit's navy: the logo beside the title.
QPixmap logo(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath drop;
    drop.moveTo(size * 0.5, size * 0.05);
    drop.cubicTo(size * 0.85, size * 0.45, size * 0.9, size * 0.6, size * 0.9, size * 0.65);
    drop.arcTo(QRectF(size * 0.1, size * 0.25, size * 0.8, size * 0.7), 0, -180);
    drop.cubicTo(size * 0.1, size * 0.6, size * 0.15, size * 0.45, size * 0.5, size * 0.05);
    p.fillPath(drop, ui::colourFromBgr(0x800000));
    p.setPen(QPen(Qt::white, size / 14.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size * 0.5, size * 0.5), QPointF(size * 0.5, size * 0.8));
    p.drawLine(QPointF(size * 0.35, size * 0.65), QPointF(size * 0.65, size * 0.65));
    return picture;
}

} // namespace

long SetFormOpacity(QWidget* window, int alpha) {
    if (alpha < 0 || alpha > 255)
        return 1;
    if (!window)
        return 2;
    window->setWindowOpacity(alpha / 255.0);
    return 0;
}

frmSplash::frmSplash(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(ui::twips(kWidth), ui::twips(kHeight));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    imgLogo = ui::make<QLabel>(this, QStringLiteral("imgLogo"), 360, 360, 1920, 1920);
    imgLogo->setPixmap(logo(imgLogo->width()));
    buildTitle();

    lblMenu = ui::make<QLabel>(this, QStringLiteral("lblMenu"), 360, 2880, 8880, 300);
    lblMenu->setText(QStringLiteral("Patient list, registration, dialysis sheets, charges, requests, returns and reports"));
    lblPlatform = ui::make<QLabel>(this, QStringLiteral("lblPlatform"), 360, 3420, 8880, 300);
    lblPlatform->setText(QStringLiteral("For Windows"));
    lblPlatform->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, ui::guarded(this, &frmSplash::Timer1_Timer));
}

// Each letter sits right after the one before it, in a label as large as the letter needs.
void frmSplash::buildTitle() {
    int next = 0;
    for (const auto& word : kWords) {
        QFont font(QLatin1String(word.family), word.points);
        font.setBold(QLatin1String(word.family) == QLatin1String("Arial Black"));
        const QFontMetrics metrics(font);
        int x = ui::twips(word.left);
        for (const char* c = word.letters; *c; ++c, ++next) {
            const QString letter = QString(QLatin1Char(*c));
            QLabel* label = ui::make<QLabel>(this, QStringLiteral("Label%1").arg(next + 1));
            label->setFont(font);
            label->setText(letter);
            label->setAlignment(Qt::AlignCenter);
            const QSize size = label->sizeHint().expandedTo(QSize(metrics.horizontalAdvance(letter), metrics.height()));
            label->setGeometry(x, ui::twips(word.top), size.width(), size.height());
            x += size.width();
            Label[size_t(next)] = label;
        }
    }
}

QList<int> frmSplash::fadeAlphas() {
    QList<int> alphas;
    for (int alpha = 0; alpha <= kLastAlpha; alpha += kAlphaStep)
        alphas << alpha;
    return alphas;
}

void frmSplash::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

// Fades in from clear, the window taking no input meanwhile, then closes itself
// a moment later. Stays a little translucent: the last alpha is 198. Each step
// comes from the event loop (no loop is run under the show).
void frmSplash::Form_Load() {
    if (SetFormOpacity(this, 0) != 0) {
        Timer1->start(5);
        return;
    }
    setEnabled(false);
    m_fade = fadeAlphas();
    m_fadeStep = new QTimer(this);
    connect(m_fadeStep, &QTimer::timeout, this, ui::guarded(this, &frmSplash::fadeStep));
    m_fadeStep->start(0);
}

void frmSplash::fadeStep() {
    if (m_fade.isEmpty()) {
        m_fadeStep->stop();
        setEnabled(true);
        Timer1->start(5);
        return;
    }
    SetFormOpacity(this, m_fade.takeFirst());
}

void frmSplash::Timer1_Timer() {
    Timer1->stop();
    close();
}
