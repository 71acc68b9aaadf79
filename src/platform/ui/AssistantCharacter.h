#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// The character file (".acs") is a small text file of ours, one statement a
// line, words separated by blanks; blank lines and lines starting with '#' are
// skipped. Picture files are looked up beside the character file.
//
//     assistant-character 1                 first statement: format and version
//     name Merlin                           the character's name (optional)
//     picture rest merlin.png               a picture and its file (at least one)
//     picture wave merlin_wave.png
//     rest rest                             shown between animations (default: the first picture)
//     animation announce wave:220 rest      frames: picture[:milliseconds], 150 ms when not given
//
// Picture and animation names are letters, digits and '_', and compare without
// regard to case. Any other statement, a repeated name, an unknown picture or an
// unreadable picture file makes the file malformed. assets/README.md tells more.

namespace ui {

/// The assistant character: a small frameless window, above the others, showing
/// a character picture with a speech balloon. Requests (Show, Hide, MoveTo,
/// Play, Speak and the balloon settings) are queued and played one after
/// another; a request made while nothing is playing starts at once, so Stop
/// followed by Hide hides the character at once.
class AssistantCharacter : public QObject {
    Q_OBJECT
public:
    /// With a widget as parent, the character belongs to that widget's window: it
    /// stays above that window only. Without one it stays above every window. The
    /// user can drag the character aside with the left button.
    explicit AssistantCharacter(QObject* parent = nullptr);
    ~AssistantCharacter() override;

    /// Loads the character from its file; throws std::runtime_error with a clear
    /// message (file name, line) for a file that is missing or malformed, and then
    /// keeps the character it had. The character starts hidden.
    void Load(const QString& characterId, const QString& acsFile);
    QString characterId() const;
    bool isLoaded() const;

    void Show();
    void Hide();
    /// Drops every queued request and stops the current one, at once; the speech
    /// balloon closes.
    void Stop();
    /// 1 (bit 0) shows spoken text in the balloon; without it Speak shows nothing.
    void setBalloonStyle(int style);
    /// Moves the character's window to this screen position (pixels, top left
    /// corner); a visible character glides there.
    void MoveTo(int x, int y);
    /// An unknown animation is ignored (logged with qWarning).
    void Play(const QString& animation);
    /// Shows the text in the balloon for a time that fits its length; the
    /// balloon stays until hidden, stopped or replaced.
    void Speak(const QString& text);
    void setBalloonVisible(bool visible);

    /// Shown after the requests played so far.
    bool isVisible() const;
    /// The character's window (for tests).
    QWidget* window() const;

    /// What was requested, in order (for tests): "Show", "Hide", "Stop",
    /// "MoveTo 650 450", "Play announce", "Speak You have discharge notice.",
    /// "BalloonStyle 1", "BalloonVisible false" / "BalloonVisible true".
    QStringList requests() const;
    void clearRequests();
    /// Plays the queue at once without waiting (tests); normally requests play on
    /// timers.
    void finishQueue();

signals:
    /// A double click on the character: button 1 left, 2 right (4 middle); shift
    /// 1 Shift, 2 Ctrl, 4 Alt, added; x, y the pointer's screen position.
    void DblClick(const QString& characterId, int button, int shift, int x, int y);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ui
