#pragma once
// The calls of a file system as a test makes the journal of writes in doubt meet
// them (see db::setJournalCalls): a home folder that refuses what some network
// and user-space file systems refuse.
#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace journalshim {

inline bool isFolder(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

/// The fsync of every folder (or, `folder` false, of every file) refused with `error`; the others made.
inline std::function<int(int)> syncRefused(bool folder, int error) {
    return [folder, error](int fd) {
        if (isFolder(fd) != folder) return ::fsync(fd);
        errno = error;
        return -1;
    };
}

} // namespace journalshim
