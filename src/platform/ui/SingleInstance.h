#pragma once
#include <QString>

#include <memory>

class QLockFile;

namespace ui {

/// Keeps a second copy of the program from starting for the same user: a lock
/// file in the user's runtime folder (or the temp folder, with the user's name).
/// A lock left behind by a process that has died is taken over; one that cannot be
/// (its folder full or read-only) is told as that folder's trouble, never as another copy.
class SingleInstance {
public:
    /// name: the lock's name, e.g. the program's; folder: where the lock lives
    /// (empty: the user's runtime folder).
    explicit SingleInstance(const QString& name, const QString& folder = {});
    ~SingleInstance();   // releases the lock when held
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// True when this instance holds the lock (now or already); false while a
    /// running process holds it, or when the lock could not be taken at all (see
    /// heldByAnother() and trouble()).
    bool tryLock();
    /// After a refused tryLock(): whether another running copy holds the lock. When
    /// not, the lock file could not be written, and trouble() says where and why.
    bool heldByAnother() const { return m_heldByAnother; }
    /// Why the lock could not be taken, in words naming its folder and the cause
    /// ("the folder /run/user/1000: its disk is full"); empty when it was taken or
    /// another copy holds it.
    QString trouble() const { return m_trouble; }
    bool isLocked() const;
    void unlock();
    QString lockFilePath() const { return m_path; }

private:
    bool holderRuns(const QString& folder) const;

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_heldByAnother = false;
    QString m_trouble;
};

} // namespace ui
