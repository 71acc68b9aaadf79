#pragma once

namespace ui {

/// On an X display: keys typed while a modal window waits for the window manager
/// to give it the keyboard (the display still sends them to the window under it,
/// which the modal window blocks) are held and sent on to the modal window, in
/// the order typed, once it has the keyboard. Elsewhere it does nothing.
void keepKeysTypedAhead();

} // namespace ui
