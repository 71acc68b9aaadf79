#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <sys/types.h>

namespace reporting {

/// A file written for the user (an export) beside its place, in the same folder,
/// and put in place only when it is whole: until commit() an older file of that
/// name stays as it was, and a file that fails or is dropped leaves nothing behind.
/// A new file gets the mode the desktop gives files (0666 less the umask); one put
/// over an older file keeps the older file's mode. Every failure throws ReportError
/// naming the file and what the system said ("no room left on the drive").
class ExportFile : public QIODevice {
public:
    /// Opens the file beside `fileName` (a symbolic link: beside the file it names).
    explicit ExportFile(const QString& fileName);
    /// Removes the file beside unless it was put in place.
    ~ExportFile() override;
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    /// Puts the file in place once all that was written has reached the drive; it
    /// throws where any write failed or the drive refuses it now, and leaves the
    /// older file as it was.
    void commit();

    /// Copies in what a writer made in a file of its own (from its start), to the end.
    void copyFrom(int fd);

    bool isSequential() const override { return true; }

    /// The words for a failure of the system's call, `err` being its errno.
    static QString cause(int err);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool writeOut();
    [[noreturn]] void fail(int err, const QString& words = {});
    void drop();

    QString m_fileName;      // as the user named it
    QByteArray m_target;     // where it is put in place
    QByteArray m_temporary;  // the file beside it, until it is put in place
    QByteArray m_pending;    // written, not yet handed to the system
    int m_fd = -1;
    int m_error = 0;         // the first failure of a write
    bool m_keepMode = false;
    mode_t m_mode = 0;
};

} // namespace reporting
