#pragma once
#include <QFont>

// The look the windows were laid out for: their geometry is in twips at 96 dpi,
// drawn for an 8-point sans with narrow metrics.
namespace ui {

/// The application font of every window: an 8-point sans metric-compatible with
/// the one the geometry was drawn for (Liberation Sans, else Arimo, else Arial),
/// sized for 96 dpi whatever the screen reports, since the twips are.
QFont designFont();

/// Sets the Fusion style and the design font for the whole application. The
/// program and the tests call it once, right after creating the application.
void applyDesignLook();

} // namespace ui
