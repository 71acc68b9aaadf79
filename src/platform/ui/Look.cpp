#include "Look.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <QScreen>
#include <QStringList>

#include "platform/ui/ScreenFit.h"

namespace ui {

namespace {
constexpr double kDesignPoints = 8.0;
constexpr double kDesignDpi = 96.0;
} // namespace

QFont designFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // A screen that reports another dpi would grow the text but not the twips.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : kDesignDpi;
    font.setPointSizeF(kDesignPoints * kDesignDpi / (dpi > 0 ? dpi : kDesignDpi));
    return font;
}

void applyDesignLook() {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setFont(designFont());
    fitWindowsToScreen();
}

int titleBarWidth(const QString& title) {
    QFont font = designFont();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    constexpr int kButtons = 2 * 32;   // a dialog's close button and one more
    constexpr int kMargins = 48;       // the window's icon and the bar's padding
    return QFontMetrics(font).horizontalAdvance(title) + kButtons + kMargins;
}

void keepSelectionColourUnfocused(QWidget* view) {
    QPalette pal = view->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(pal);
}

} // namespace ui
