#pragma once
#include <QDateTime>
#include <QString>

#include <functional>
#include <utility>

class QWidget;
namespace session {
class WindowSave;
template <class Sent> class SaveOf;
}

namespace charging {

class ChargeEntryGrid;
struct ChargeContext;
struct ChargeTry;
struct Refusal;

/// A charge slip's save on the window's save road (session::WindowSave), the same
/// for every mode of the charge engine (Post Charge, the receivable entries): the
/// entry grid's lines posted under the window's key, an earlier try found stored
/// told and split by what its slip holds, and the lines left out named.
class SlipSave {
public:
    /// `context` is the posting's patient and settings; `showRefusal` tells a
    /// refusal of the posting's checks as the window shows it (on its line).
    SlipSave(QWidget* window, ChargeEntryGrid& entry, std::function<ChargeContext()> context,
             std::function<void(const Refusal&)> showRefusal);

    session::WindowSave& road() const;

    /// The window's own checks run before the access validation, unless a save of
    /// the slip is in doubt: its posting runs them once its receipt has told whether
    /// that try is stored (the lines may all be gone from the screen since).
    bool checksFirst() const;

    /// Before the access validation: what the open cell shows typed entered, a save
    /// in doubt asked after (still not known: told, and false), and, where the checks
    /// come first, what the posting would refuse or a posting that would write no line
    /// (told, and false).
    bool readyToValidate();

    enum class Posted {
        Not,            ///< nothing (the nurse was told why)
        Whole,          ///< the lines on screen are stored on slip(), now or by an earlier try
        StoredBefore,   ///< an earlier try is stored on slip(), and the grid holds only what it does not
    };
    /// Posts the grid's lines for `validatedUser` and tells what the posting left out.
    Posted post(const QString& validatedUser);
    /// The slip of the last posting (or of the try found stored), and when it wrote
    /// its rows (invalid for a try found stored).
    const QString& slip() const { return m_slip; }
    const QDateTime& at() const { return m_at; }

private:
    // The lines of a stored try changed since: what the stored tries hold goes from
    // the grid, the rest stays (see splitStored).
    std::pair<QString, QString> keepWhatTheSlipDoesNotHold();

    QWidget* m_window;
    ChargeEntryGrid& m_entry;
    std::function<ChargeContext()> m_context;
    std::function<void(const Refusal&)> m_showRefusal;
    session::SaveOf<ChargeTry>* m_save;
    QString m_slip;
    QDateTime m_at;
};

/// A posting stored whose slip (or the list it prints from) could not be read after
/// it: the charges stand, and the slip prints again from the list.
QString slipNotReadMessage(const QString& slip);

} // namespace charging
