#include "Look.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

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
}

} // namespace ui
