// An export on a drive that runs out of room part way, or that is read-only: the
// older file of that name whole, nothing broken left, and words that say why.
#include "platform/reporting/ExportFile.h"
#include "platform/reporting/Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace reporting;

namespace {

const char* kLines = R"([report]
title = Lines
[table Lines]
location = Billing.dbo.tbLines
[layout]
<h1>Daily Lines</h1>
<table class="grid" width="100%">
<thead><tr><th>Item</th><th align="right">Amount</th></tr></thead>
{{#rows Lines}}<tr><td>{{Item}}</td><td align="right">{{Amount|#,##0.00}}</td></tr>{{/rows}}
</table>
)";

// Distinct words on every row, so that no format packs them into a few bytes.
db::Recordset distinctLines(int count)
{
    QList<QVariant> cells;
    for (int i = 0; i < count; ++i)
        cells << QStringLiteral("Item %1 %2").arg(i).arg(QString::number(quint64(i) * 2654435761u % 1000003u, 36))
              << 1000.25 + i * 7.5;
    return db::Recordset({"Item", "Amount"}, cells);
}

const struct Format {
    int type;
    const char* extension;
    const char* tooLarge;   // the words where the file may grow no further
} kFormats[] = {
    {PdfFormat, "pdf", "the file is too large for the drive"},
    {RichTextFormat, "rtf", "the file is too large for the drive"},
    // (The workbook is made whole before it is written out; the limit stops it there.)
    {SpreadsheetFormat, "xlsx", "the workbook could not be made: the file is too large for the drive"},
};

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool putFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Every name in a folder, the hidden ones too.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString& file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The files of this process can grow to `bytes` and no further, until the end of
// the scope; a write past it fails (EFBIG) instead of ending the process.
class SizeLimit {
public:
    explicit SizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~SizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;

private:
    rlimit m_before {};
    void (*m_signal)(int) = nullptr;
};

// A small drive of its own (a tmpfs of `bytes`), mounted on a folder while it lives;
// only for a test that runs as root (mounted() false otherwise).
class SmallDrive {
public:
    explicit SmallDrive(qint64 bytes)
    {
        if (::geteuid() != 0 || !m_dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        m_mounted = ::mount("hemo-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.constData()) == 0;
    }
    ~SmallDrive()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDrive(const SmallDrive&) = delete;
    SmallDrive& operator=(const SmallDrive&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    bool makeReadOnly() const
    {
        return ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

qint64 pagesOf(qint64 bytes)
{
    return (bytes + 4095) / 4096 * 4096;
}

struct ExportFileTest : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<Report> report = Report::fromText(QString::fromUtf8(kLines), "Lines.rpt");
    void SetUp() override { report->table("Lines")->SetDataSource(distinctLines(100)); }

    // The export's words; empty where it was done.
    QString exportTo(int format, const QString& file)
    {
        report->ExportOptions() = {DiskFileDestination, format, file};
        try {
            report->Export(false);
        } catch (const ReportError& e) {
            return e.message();
        }
        return {};
    }
    // A whole export: the older good file of that name.
    QByteArray whole(const Format& f)
    {
        const QString file = dir.filePath(QStringLiteral("whole.%1").arg(f.extension));
        EXPECT_EQ(exportTo(f.type, file), QString());
        return bytesOf(file);
    }
};

} // namespace

// A drive with less room than the export needs, for each format, under a new name
// and over an older file: told in words, the older file whole, nothing left beside it.
// The room runs out in two ways: a file size limit on this process (anywhere), and a
// small drive filled up (where the test may mount one).
TEST_F(ExportFileTest, AnExportThatDoesNotFitIsToldAndLeavesTheOlderFileWhole)
{
    for (const Format& f : kFormats) {
        const QByteArray older = whole(f);
        const qint64 room = older.size() / 2;   // runs out part way
        ASSERT_LT(pagesOf(room), older.size()) << f.extension;
        for (const bool over : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(f.extension, over ? "over an older file" : "a new name").toStdString());
            {
                QTemporaryDir place;
                const QString file = place.filePath(QStringLiteral("Lines.%1").arg(f.extension));
                if (over) {
                    ASSERT_TRUE(putFile(file, older));
                }
                QString words;
                {
                    const SizeLimit limit{rlim_t(room)};
                    words = exportTo(f.type, file);
                }
                EXPECT_EQ(words, QStringLiteral("The file \"%1\" cannot be written: %2.").arg(file, f.tooLarge));
                EXPECT_EQ(namesIn(place.path()), over ? QStringList{QFileInfo(file).fileName()} : QStringList());
                if (over) {
                    EXPECT_EQ(bytesOf(file), older);
                }
            }
            const SmallDrive drive(pagesOf(room) + (over ? pagesOf(older.size()) : 0));
            if (!drive.mounted())
                continue;
            const QString file = drive.path() + QStringLiteral("/Lines.") + f.extension;
            if (over) {
                ASSERT_TRUE(putFile(file, older));
            }
            EXPECT_EQ(exportTo(f.type, file), QStringLiteral("The file \"%1\" cannot be written: no room left on the drive.").arg(file));
            EXPECT_EQ(namesIn(drive.path()), over ? QStringList{QFileInfo(file).fileName()} : QStringList());
            if (over) {
                EXPECT_EQ(bytesOf(file), older);
            }
        }
    }
}

// A read-only drive refuses every format in words and keeps what it holds. (Where
// the test may not mount one, a folder this user may not write in.)
TEST_F(ExportFileTest, AReadOnlyPlaceIsToldAndKeepsItsFiles)
{
    const QByteArray older = "an older file of that name, whole\n";
    SmallDrive drive(1 << 20);
    QTemporaryDir folder;
    QString place = folder.path(), why = QStringLiteral("this user may not write in that folder");
    if (drive.mounted()) {
        place = drive.path();
        why = QStringLiteral("the drive is read-only");
    }
    for (const Format& f : kFormats)
        ASSERT_TRUE(putFile(QStringLiteral("%1/Older.%2").arg(place, f.extension), older));
    if (drive.mounted()) {
        ASSERT_TRUE(drive.makeReadOnly());
    } else if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(place, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        GTEST_SKIP() << "run as root where no drive can be mounted: nothing here is read-only to it";
    }
    const QStringList before = namesIn(place);
    for (const Format& f : kFormats)
        for (const char* name : {"New", "Older"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(name, f.extension).toStdString());
            const QString file = QStringLiteral("%1/%2.%3").arg(place, name, f.extension);
            EXPECT_EQ(exportTo(f.type, file), QStringLiteral("The file \"%1\" cannot be written: %2.").arg(file, why));
        }
    EXPECT_EQ(namesIn(place), before);
    for (const Format& f : kFormats)
        EXPECT_EQ(bytesOf(QStringLiteral("%1/Older.%2").arg(place, f.extension)), older);
    QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// An older file made read-only is kept from an export over it, as from any change.
// (Root may change any file: there is nothing to see.)
TEST_F(ExportFileTest, AnOlderFileMadeReadOnlyIsKept)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    for (const Format& f : kFormats) {
        const QString file = dir.filePath(QStringLiteral("Kept.%1").arg(f.extension));
        ASSERT_TRUE(putFile(file, "kept"));
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
        EXPECT_EQ(exportTo(f.type, file), QStringLiteral("The file \"%1\" cannot be written: the file there is read-only.").arg(file));
        EXPECT_EQ(bytesOf(file), "kept");
    }
    EXPECT_EQ(namesIn(dir.path()), (QStringList{"Kept.pdf", "Kept.rtf", "Kept.xlsx"}));
}

// A folder taken away after it was chosen.
TEST_F(ExportFileTest, AFolderThatIsGoneIsTold)
{
    for (const Format& f : kFormats) {
        const QString file = dir.filePath(QStringLiteral("gone/Lines.%1").arg(f.extension));
        EXPECT_EQ(exportTo(f.type, file), QStringLiteral("The file \"%1\" cannot be written: the folder does not exist.").arg(file));
    }
    EXPECT_EQ(namesIn(dir.path()), QStringList());
}

// A new export gets the mode the desktop gives files (what the umask leaves of
// 0666), not one of its own; one over an older file keeps the older file's mode.
// A whole export leaves the file alone in its folder.
TEST_F(ExportFileTest, AnExportHasTheDesktopsModeOrTheOlderFiles)
{
    const struct { mode_t umask; std::optional<mode_t> older; mode_t mode; } kCases[] = {
        {022, {}, 0644}, {027, {}, 0640}, {022, 0600, 0600}, {077, 0664, 0664},
    };
    for (const Format& f : kFormats)
        for (const auto& c : kCases) {
            SCOPED_TRACE(QStringLiteral("%1, umask %2, older %3").arg(f.extension).arg(c.umask, 3, 8, QLatin1Char('0'))
                             .arg(c.older ? QString::number(*c.older, 8) : QStringLiteral("none")).toStdString());
            QTemporaryDir place;
            const QString file = place.filePath(QStringLiteral("Lines.%1").arg(f.extension));
            if (c.older) {
                ASSERT_TRUE(putFile(file, "older"));
                ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), *c.older), 0);
            }
            const mode_t before = ::umask(c.umask);
            const QString words = exportTo(f.type, file);
            ::umask(before);
            EXPECT_EQ(words, QString());
            EXPECT_EQ(QString::number(modeOf(file), 8), QString::number(c.mode, 8));
            EXPECT_GT(bytesOf(file).size(), 4096);
            EXPECT_EQ(namesIn(place.path()), QStringList{QFileInfo(file).fileName()});
        }
}

// The name of a symbolic link: the file it names is replaced, the link stays.
TEST_F(ExportFileTest, AnExportThroughALinkReplacesTheFileItNames)
{
    ASSERT_TRUE(putFile(dir.filePath("real.rtf"), "older"));
    ASSERT_TRUE(QFile::link(dir.filePath("real.rtf"), dir.filePath("link.rtf")));
    EXPECT_EQ(exportTo(RichTextFormat, dir.filePath("link.rtf")), QString());
    EXPECT_TRUE(QFileInfo(dir.filePath("link.rtf")).isSymLink());
    EXPECT_TRUE(bytesOf(dir.filePath("real.rtf")).startsWith("{\\rtf1"));
}
