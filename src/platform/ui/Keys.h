#pragma once
#include <Qt>

#include <functional>

class QKeyEvent;
class QString;
class QWidget;

// Key and mouse values as the windows' handlers receive them: KeyDown gets the
// key code (F2 = 113, Left = 37), KeyPress the character code (Enter = 13,
// Backspace = 8), Shift is 1 + 2 + 4 for Shift, Ctrl, Alt, and mouse buttons
// are 1 left, 2 right, 4 middle.
namespace ui {

inline constexpr int kEnterKey = 13;   ///< Enter, as a key code and as a character code
inline constexpr int kDownKey = 40;

/// The key codes the grids handle by name.
namespace key {
inline constexpr int kBackspace = 8, kTab = 9, kEnter = kEnterKey, kEscape = 27, kEnd = 35, kHome = 36, kLeft = 37,
                     kUp = 38, kRight = 39, kDown = kDownKey, kF2 = 113;
} // namespace key

int keyCodeOf(const QKeyEvent* e);         ///< 0 for keys without a code
int characterCodeOf(const QKeyEvent* e);   ///< 0 when the key types no character (Tab types none)
int shiftStateOf(Qt::KeyboardModifiers m);
int mouseButtonCodeOf(Qt::MouseButton b);

/// An entry window keeps what its boxes hold when Escape reaches the window itself
/// (no box took the key): the window stays open and Escape goes no further. The
/// window's own buttons and its close box close it, each with its own question.
void keepOpenOnEscape(QWidget* window);

/// Offers a key to a control's KeyDown handlers (key code, shift) and then to its
/// KeyPress handlers (character code), each of which may set its value to 0 to
/// drop the key. True when the key was dropped (the event is then accepted);
/// false when the control should handle it as usual.
bool offerKey(QKeyEvent* e, const std::function<void(int& keyCode, int shift)>& keyDown,
              const std::function<void(int& keyAscii)>& keyPress);

/// A key the box does not take: a sound, and, when `why` is given, a tip at the box
/// saying what it takes, so that nothing typed is dropped without a word.
void refuseKey(QWidget* box, const QString& why);

/// The tip the last refusal showed (empty when none since the last call); tests read it.
QString takeLastRefusal();

} // namespace ui
