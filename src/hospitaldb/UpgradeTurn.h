#pragma once
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

namespace db { class Connection; }

namespace hospitaldb {

/// What an upgrade tells whoever runs it as it goes, and how it waits for another's.
struct UpgradeProgress {
    /// A line for each step begun ("Step 44 of 47: 044_issue_credits.sql") and, at most
    /// once every `interval` (at every count when it is zero), the rows a step has
    /// placed so far ("Step 44 of 47: 1200 of 5000 rows placed").
    std::function<void(const QString& line)> report;
    std::chrono::milliseconds interval{3000};
    /// While another workstation upgrades the database: called with what that upgrade
    /// has made known of its steps (waitingText), then again each time it returns, until
    /// the other upgrade has ended. It returns after a short wait, keeping its window
    /// alive meanwhile. Without it the upgrade waits for the other's end unheard.
    std::function<void(const QString& text)> waiting;
    /// While the upgrade waits for the schema's lock, which another connection holds:
    /// called from a thread of its own, at most once every `interval` (at least a
    /// second), with what it waits for and who holds it (see UpgradeLockWatch), and
    /// with an empty text once that wait is over. On PostgreSQL a step's wait on
    /// another's lock on a table is told so too. Without it that wait goes unheard.
    std::function<void(const QString& text)> lockAwaited;
};

/// This workstation's turn to upgrade a database. While one is held, an upgrade on
/// any other connection waits for it, however long, and reads what it makes known of
/// its steps (publish). Released when destroyed, and by the server (the program's
/// connection gone) or the system (the program gone) when the program dies. On
/// PostgreSQL it is held by the upgrading session across the upgrade's
/// transactions: only the admin tool upgrades, on a connection that must not go
/// through a pooler in transaction mode (the README says so).
class UpgradeTurn {
public:
    /// Takes the turn, first waiting for another's to end (through progress.waiting when given).
    UpgradeTurn(db::Connection& c, const UpgradeProgress& progress);
    ~UpgradeTurn();
    UpgradeTurn(const UpgradeTurn&) = delete;
    UpgradeTurn& operator=(const UpgradeTurn&) = delete;

    /// Waits until no other connection holds the turn (through progress.waiting when
    /// given), holding nothing itself afterwards. On PostgreSQL each look takes the
    /// turn for its own statement's transaction alone, so nothing of it stays on a
    /// server session that a pooler in transaction mode hands to another client.
    static void awaitEnd(db::Connection& c, const UpgradeProgress& progress);

    /// Makes known how far this upgrade is: step `step` of `latest` begun, `rows` of
    /// `of` rows placed in it so far (none counted when `of` is 0).
    void publish(int step, int latest, qint64 rows = 0, qint64 of = 0);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

/// What a waiting workstation shows of another's upgrade, from what that one made
/// known (UpgradeTurn::publish; empty when it has said nothing yet).
QString waitingText(const QString& published);

/// While it lives, the upgrade under way reports each step it begins and the rows
/// its routines place (upgradeRowsPlaced), and makes them known through its turn.
class UpgradeReport {
public:
    UpgradeReport(UpgradeTurn& turn, const UpgradeProgress& progress, int latest);
    ~UpgradeReport();
    UpgradeReport(const UpgradeReport&) = delete;
    UpgradeReport& operator=(const UpgradeReport&) = delete;

    void stepBegun(int step, const QString& name);
    void rowsPlaced(qint64 done, qint64 total);
    void line(const QString& text);

private:
    UpgradeTurn& m_turn;
    const UpgradeProgress& m_progress;
    int m_latest;
    int m_step = 0;
    qint64 m_lastReport = -1;   ///< when rows were last told, in ms of the clock below
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
};

/// A step's routine has placed `done` of its `total` rows: told at the rate the
/// upgrade under way asks for; nothing when no upgrade reports.
void upgradeRowsPlaced(qint64 done, qint64 total);

} // namespace hospitaldb
