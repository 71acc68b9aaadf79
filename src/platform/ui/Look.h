#pragma once
#include <QFont>
#include <QString>

class QWidget;

// The look the windows were laid out for: their geometry is in twips at 96 dpi,
// drawn for an 8-point sans with narrow metrics.
namespace ui {

/// The application font of every window: an 8-point sans metric-compatible with
/// the one the geometry was drawn for (Liberation Sans, else Arimo, else Arial),
/// sized for 96 dpi whatever the screen reports, since the twips are.
QFont designFont();

/// Sets the Fusion style and the design font for the whole application, and makes
/// every window fit the screen it opens on (fitWindowsToScreen). The program and the
/// tests call it once, right after creating the application.
void applyDesignLook();

/// The width a window needs for its title bar to show the title whole: the
/// title in a desktop's title-bar font (larger and bolder than the design font)
/// beside the window's buttons. A window manager elides a title beyond it.
int titleBarWidth(const QString& title);

/// A list or grid keeps its selection's colour when it does not have the focus,
/// as the platform's lists and grids do: the chosen row stays plain to see.
void keepSelectionColourUnfocused(QWidget* view);

} // namespace ui
