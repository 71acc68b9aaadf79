#pragma once
#include <QString>

#include <memory>

class QLockFile;

namespace ui {

/// Keeps a second copy of the program from starting for the same user: a lock
/// file in the user's runtime folder (or the temp folder, with the user's name).
/// A lock left behind by a process that has died is taken over.
class SingleInstance {
public:
    /// name: the lock's name, e.g. the program's; folder: where the lock lives
    /// (empty: the user's runtime folder).
    explicit SingleInstance(const QString& name, const QString& folder = {});
    ~SingleInstance();   // releases the lock when held
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// True when this instance holds the lock (now or already); false while a
    /// running process holds it.
    bool tryLock();
    bool isLocked() const;
    void unlock();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace ui
