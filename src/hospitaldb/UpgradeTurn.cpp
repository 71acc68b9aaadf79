#include "UpgradeTurn.h"

#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The server-wide lock of the upgrade's turn ("HemoUpgr"), held by the session
// that upgrades: the server frees it when that session ends, however it ends.
constexpr qint64 kTurnKey = 0x48656d6f55706772;
// What an upgrading session shows the server's other sessions (its application name).
constexpr auto kPublished = "hemodialysis upgrade";

UpgradeReport*& runningReport() {
    static UpgradeReport* running = nullptr;
    return running;
}

// An embedded database in memory has no other workstation.
bool sharedFile(const db::Connection& c) {
    const QString path = c.settings().sqlitePath;
    return !path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file::memory"));
}

} // namespace

struct UpgradeTurn::Impl {
    db::Connection& c;
    bool held = false;
    QString appName;                      ///< PostgreSQL: the session's own name, given back at the end
    std::unique_ptr<QLockFile> turnFile;  ///< SQLite: the turn, beside the database file
    QString publishedFile;                ///< SQLite: what the upgrade makes known

    explicit Impl(db::Connection& connection) : c(connection) {}

    // What another upgrade has made known; empty when nothing.
    QString othersWord() {
        if (c.engine() == db::Engine::PostgreSQL)
            return c.scalar("select application_name from pg_stat_activity where pid <> pg_backend_pid() "
                            "and datname = current_database() and application_name like ? "
                            "order by backend_start limit 1",
                            {QString::fromLatin1(kPublished) + QLatin1Char('%')})
                .toString();
        QFile f(publishedFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
};

UpgradeTurn::UpgradeTurn(db::Connection& c, const UpgradeProgress& progress) : d(std::make_unique<Impl>(c)) {
    if (c.engine() == db::Engine::PostgreSQL) {
        d->appName = c.scalar("select current_setting('application_name')").toString();
        if (progress.waiting) {
            while (!c.scalar("select pg_try_advisory_lock(?)", {kTurnKey}).toBool())
                progress.waiting(waitingText(d->othersWord()));
        } else {
            c.exec("select pg_advisory_lock(?)", {kTurnKey});
        }
        d->held = true;
        return;
    }
    if (!sharedFile(c))
        return;
    d->turnFile = std::make_unique<QLockFile>(c.settings().sqlitePath + QStringLiteral(".upgrade-turn"));
    d->turnFile->setStaleLockTime(0);   // held as long as its program lives, however long the upgrade takes
    d->publishedFile = c.settings().sqlitePath + QStringLiteral(".upgrade-progress");
    if (progress.waiting) {
        while (!d->turnFile->tryLock(0)) {
            if (d->turnFile->error() != QLockFile::LockFailedError)
                throw db::Error(QStringLiteral("The upgrade's lock file \"%1.upgrade-turn\" cannot be made.")
                                    .arg(c.settings().sqlitePath));
            progress.waiting(waitingText(d->othersWord()));
        }
    } else if (!d->turnFile->lock()) {
        throw db::Error(QStringLiteral("The upgrade's lock file \"%1.upgrade-turn\" cannot be made.")
                            .arg(c.settings().sqlitePath));
    }
    d->held = true;
}

UpgradeTurn::~UpgradeTurn() {
    if (!d->held)
        return;
    if (d->c.engine() == db::Engine::PostgreSQL) {
        try {
            d->c.exec("select set_config('application_name', ?, false)", {d->appName});
            d->c.exec("select pg_advisory_unlock(?)", {kTurnKey});
        } catch (const db::Error&) {
            // The server frees the turn with the session; the error that ended the upgrade is the one reported.
        }
        return;
    }
    QFile::remove(d->publishedFile);
    d->turnFile->unlock();
}

void UpgradeTurn::awaitEnd(db::Connection& c, const UpgradeProgress& progress) {
    if (c.engine() != db::Engine::PostgreSQL) {
        const UpgradeTurn turn(c, progress);   // (taken once the other's ends, and given back at once)
        return;
    }
    Impl look(c);
    if (!progress.waiting) {
        c.exec("select pg_advisory_xact_lock(?)", {kTurnKey});
        return;
    }
    while (!c.scalar("select pg_try_advisory_xact_lock(?)", {kTurnKey}).toBool())
        progress.waiting(waitingText(look.othersWord()));
}

void UpgradeTurn::publish(int step, int latest, qint64 rows, qint64 of) {
    if (!d->held)
        return;
    QString word = QStringLiteral("%1 %2/%3").arg(QLatin1String(kPublished)).arg(step).arg(latest);
    if (of > 0)
        word += QStringLiteral(" %1/%2").arg(rows).arg(of);
    if (d->c.engine() == db::Engine::PostgreSQL) {
        // Beside the version and the workstation of the session's own name ("hemodialysis
        // 8.0.281 on ward-3"), which the server's keeper still reads: "hemodialysis upgrade
        // 49/51, 8.0.281 on ward-3". The server keeps 63 bytes of it.
        const QString versionAndHost = d->appName.section(QLatin1Char(' '), 1);
        if (!versionAndHost.isEmpty())
            word += QStringLiteral(", ") + versionAndHost;
        d->c.exec("select set_config('application_name', ?, false)", {word});
        return;
    }
    QSaveFile f(d->publishedFile);
    if (f.open(QIODevice::WriteOnly) && f.write(word.toUtf8()) >= 0)
        f.commit();   // (a word that cannot be written leaves the waiting ones less told, nothing more)
}

QString waitingText(const QString& published) {
    static const QRegularExpression word(QStringLiteral("^%1 (\\d+)/(\\d+)(?: (\\d+)/(\\d+))?(?:,.*)?$")
                                             .arg(QRegularExpression::escape(QLatin1String(kPublished))));
    const auto m = word.match(published.trimmed());
    if (!m.hasMatch())
        return QStringLiteral("Another workstation is upgrading the database. This program waits until it is done.\n\n"
                              "It has not said yet how far it is.");
    const int step = m.captured(1).toInt();
    QString text = QStringLiteral("Another workstation is upgrading the database to version %1. This program waits "
                                  "until it is done.\n\nSteps done: %2 of %1.")
                       .arg(m.captured(2))
                       .arg(step - 1);
    if (!m.captured(4).isEmpty())
        text += QStringLiteral(" Step %1: %2 of %3 rows placed.").arg(step).arg(m.captured(3), m.captured(4));
    return text;
}

UpgradeReport::UpgradeReport(UpgradeTurn& turn, const UpgradeProgress& progress, int latest)
    : m_turn(turn), m_progress(progress), m_latest(latest) {
    runningReport() = this;
}

UpgradeReport::~UpgradeReport() {
    if (runningReport() == this)
        runningReport() = nullptr;
}

void UpgradeReport::line(const QString& text) {
    if (m_progress.report)
        m_progress.report(text);
}

void UpgradeReport::stepBegun(int step, const QString& name) {
    m_step = step;
    m_lastReport = -1;
    m_turn.publish(step, m_latest);
    line(QStringLiteral("Step %1 of %2: %3").arg(step).arg(m_latest).arg(name));
}

void UpgradeReport::rowsPlaced(qint64 done, qint64 total) {
    using namespace std::chrono;
    const qint64 now = duration_cast<milliseconds>(steady_clock::now() - m_started).count();
    if (m_lastReport >= 0 && now - m_lastReport < m_progress.interval.count())
        return;
    m_lastReport = now;
    m_turn.publish(m_step, m_latest, done, total);
    line(QStringLiteral("Step %1 of %2: %3 of %4 rows placed").arg(m_step).arg(m_latest).arg(done).arg(total));
}

void upgradeRowsPlaced(qint64 done, qint64 total) {
    if (UpgradeReport* report = runningReport())
        report->rowsPlaced(done, total);
}

} // namespace hospitaldb
