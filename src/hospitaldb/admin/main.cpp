// hemodialysis-admin: creates and upgrades the database, adds users, sets
// access codes and the supervisor password, loads the demo unit.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <termios.h>
#include <unistd.h>

#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "hospitaldb/Schema.h"
#include "hospitaldb/UpgradeProgressPrinter.h"
#include "hospitaldb/WardClock.h"
#include "hospitaldb/WardServer.h"
#include "hospitaldb/ward/WardAdmin.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/KeptFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/DeclaredLengths.h"
#include "platform/db/PgLink.h"
#include "platform/db/PrivateFile.h"

namespace {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

const char* const kUsage =
    "Usage: hemodialysis-admin [--sqlite PATH | --pg \"host=H port=P dbname=D user=U\"] COMMAND [ARGS]\n"
    "       (--pg also takes libpq's sslmode=MODE and sslrootcert=FILE; its words in\n"
    "       quotes, or as the words that follow it; a value with blanks between single\n"
    "       quotes, as libpq reads it: sslrootcert='/etc/ward ca/ca.crt')\n"
    "\n"
    "Commands:\n"
    "  init [--time-zone ZONE]      create the schema in a new database (on a server, the\n"
    "                               database too when it is missing and the user may, and\n"
    "                               the database's time zone: ZONE, or this machine's)\n"
    "  set-hospital NAME ADDRESS [ADDRESS2]\n"
    "                               enter the hospital (or change its name and address)\n"
    "  demo                         load the demo unit into a new database\n"
    "  add-user CODE LAST FIRST [--rights all|none|RIGHT,RIGHT,...]\n"
    "                               add an employee of the unit (asks for the access code)\n"
    "  set-access-code CODE         set an employee's access code (asks for it)\n"
    "  set-supervisor-password      set the supervisor password (asks for it)\n"
    "  post-return MEMO [USER]      post a credit memo's pending returns as the pharmacy\n"
    "                               would: stock back, stock-card returns, requests posted\n"
    "  post-assessment NUMBER [USER]\n"
    "                               post a paid cash assessment as the cashier would: the\n"
    "                               receipt, and its lines in the unit's log book, where\n"
    "                               the session waits for its dialysis sheet\n"
    "  upgrade [--progress SECONDS] bring the schema to this program's version; each step,\n"
    "                               the rows it places and, while a step runs long or\n"
    "                               another workstation's upgrade or the schema's lock is\n"
    "                               awaited, a line at least every SECONDS (3) go to\n"
    "                               standard error\n"
    "  set-time-zone [ZONE]         on a server, set the ward's time zone for the database's\n"
    "                               times (ZONE as Asia/Manila; without it, this machine's)\n"
    "  version                      show the schema versions of the program and the database\n"
    "  tables                       list the tables of the ward's own data (the hospital's\n"
    "                               masters) in the order they load, with their columns\n"
    "  import TABLE FILE.csv        load one table from a CSV file (its header the table's\n"
    "                               columns): all rows or none, by the table's key\n"
    "  import FOLDER                load every TABLE.csv of a folder, in one go\n"
    "  export TABLE FILE.csv        write a table out in the form import takes\n"
    "  unit-settings                show the unit's switches, their values and meanings\n"
    "  set-unit NAME VALUE          set one of the unit's switches\n"
    "  check                        name what the ward still lacks, with the command that\n"
    "                               fills it\n"
    "\n"
    "Without --sqlite or --pg the database of the program's settings file is used.\n"
    "Secrets are never arguments: they are read from the terminal without echo, or\n"
    "one per line from standard input (the PostgreSQL password first, unless PGPASSWORD is set).\n";

/// A failure to report: message and exit code.
struct Failure {
    QString message;
    int code = kFailed;
};

// A word of the command line that the tool does not know, as a refusal names it: by
// its place, never by its text. One rule for every such word (a secret typed where a
// command, an option or a connection's key stands, in whatever spelling), so none is
// ever repeated.
QString wordAt(int place) {
    return QStringLiteral("word %1").arg(place);
}

void say(const QString& text) {
    std::cout << text.toStdString() << std::endl;
}

struct Command {
    QString name;
    int namedAt = 0;   ///< the command's place on the command line
    QStringList args;
    std::optional<QString> sqlite;
    std::optional<QString> pg;
    QString rights = QStringLiteral("none");
    std::chrono::milliseconds progress{3000};
    QString timeZone;   ///< the ward's, as the keeper named it (empty: this machine's)
};

Command parse(const QStringList& argv) {
    Command cmd;
    for (int i = 1; i < argv.size(); ++i) {
        const QString& a = argv[i];
        auto value = [&](const QString& option) {
            if (i + 1 >= argv.size())
                throw Failure{QStringLiteral("%1 needs a value.").arg(option), kBadUsage};
            return argv[++i];
        };
        if (a == QLatin1String("--sqlite"))
            cmd.sqlite = value(a);
        else if (a == QLatin1String("--pg")) {
            // One quoted argument, or the key=value words that follow it (up to the command).
            QString conn = value(a);
            static const QRegularExpression more(QStringLiteral("^\\s*\\w+\\s*="));
            while (i + 1 < argv.size() && more.match(argv[i + 1]).hasMatch())
                conn += ' ' + argv[++i];
            cmd.pg = conn;
        }
        else if (a == QLatin1String("--rights"))
            cmd.rights = value(a);
        else if (a == QLatin1String("--time-zone"))
            cmd.timeZone = value(a);
        else if (a == QLatin1String("--progress")) {
            bool ok = false;
            const int seconds = value(a).toInt(&ok);
            if (!ok || seconds < 0)
                throw Failure{QStringLiteral("--progress needs a number of seconds."), kBadUsage};
            cmd.progress = std::chrono::seconds(seconds);
        }
        else if (a == QLatin1String("-h") || a == QLatin1String("--help"))
            cmd.name = QStringLiteral("help");
        else if (a.startsWith(QLatin1String("--")))
            throw Failure{QStringLiteral("Unknown option: %1 of the command line.").arg(wordAt(i)), kBadUsage};
        else if (cmd.name.isEmpty()) {
            cmd.name = a;
            cmd.namedAt = i;
        }
        else
            cmd.args << a;
    }
    if (cmd.sqlite && cmd.pg)
        throw Failure{QStringLiteral("Give either --sqlite or --pg, not both."), kBadUsage};
    return cmd;
}

void expectArgs(const Command& cmd, int count, const char* shape) {
    if (cmd.args.size() != count)
        throw Failure{QStringLiteral("%1 %2").arg(cmd.name, QLatin1String(shape)), kBadUsage};
}

// Reads a secret: from the terminal without echo (twice when it is new), or
// one line from standard input when that is not a terminal.
QString readSecret(const QString& prompt, bool confirm) {
    auto readLine = [](const QString& text, bool terminal) {
        if (terminal)
            std::cerr << text.toStdString() << std::flush;
        termios saved{};
        if (terminal) {
            tcgetattr(STDIN_FILENO, &saved);
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        std::string line;
        const bool got = bool(std::getline(std::cin, line));
        if (terminal) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
            std::cerr << std::endl;
        }
        if (!got)
            throw Failure{QStringLiteral("No input for: %1").arg(text.trimmed())};
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return QString::fromStdString(line);
    };
    const bool terminal = isatty(STDIN_FILENO);
    const QString first = readLine(prompt, terminal);
    if (terminal && confirm && readLine(QStringLiteral("Repeat: "), terminal) != first)
        throw Failure{QStringLiteral("The two entries differ; nothing was changed.")};
    return first;
}

QString readNewSecret(const QString& what) {
    const QString secret = readSecret(what + QStringLiteral(": "), true);
    if (secret.trimmed().isEmpty())
        throw Failure{QStringLiteral("The %1 must not be empty; nothing was changed.").arg(what.toLower())};
    return secret;
}

// The words of --pg as libpq reads its keyword strings: key=value pairs apart by
// blanks (blanks around "=" allowed); a value in single quotes may hold blanks; a
// backslash takes the next character as it is (\' and \\).
std::vector<std::pair<QString, QString>> connectionWords(const QString& text) {
    std::vector<std::pair<QString, QString>> words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    const auto escaped = [&](QString& into) {   // at a backslash: the next character as it is
        if (++i < n)
            into += text[i++];
    };
    // A URI (postgresql://user:password@host/db) is libpq's other way of writing them, and
    // may hold a password: refused before anything of it is read, so none is repeated.
    static const QRegularExpression uri(QStringLiteral("^\\s*postgres(ql)?://"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (uri.match(text).hasMatch())
        throw Failure{QStringLiteral("--pg takes the connection's key=value words, not a URI: write "
                                     "\"host=H port=P dbname=D user=U\" (the password is asked for)."),
                      kBadUsage};
    for (skipBlanks(); i < n; skipBlanks()) {
        const qsizetype from = i;
        while (i < n && text[i] != QLatin1Char('=') && !text[i].isSpace())
            ++i;
        const QString key = text.mid(from, i - from);
        const int place = int(words.size()) + 1;
        skipBlanks();
        if (i >= n || text[i] != QLatin1Char('='))
            throw Failure{QStringLiteral("--pg: its %1 is not key=value (a value with blanks goes between single "
                                         "quotes: sslrootcert='/etc/ward ca/ca.crt').")
                              .arg(wordAt(place)),
                          kBadUsage};
        ++i;
        skipBlanks();
        QString value;
        if (i < n && text[i] == QLatin1Char('\'')) {
            for (++i;;) {
                if (i >= n)
                    throw Failure{QStringLiteral("--pg: the value of its %1 has no closing quote (').")
                                      .arg(wordAt(place)),
                                  kBadUsage};
                if (text[i] == QLatin1Char('\\'))
                    escaped(value);
                else if (text[i] == QLatin1Char('\''))
                    break;
                else
                    value += text[i++];
            }
            ++i;
        } else {
            while (i < n && !text[i].isSpace()) {
                if (text[i] == QLatin1Char('\\'))
                    escaped(value);
                else
                    value += text[i++];
            }
        }
        words.emplace_back(key, value);
    }
    return words;
}

// "host=db1 port=5432 dbname=hemo user=hemo sslrootcert='/etc/ward ca/ca.crt'": the
// keys and values mean what they mean to libpq, written as libpq takes them.
db::Settings parsePg(const QString& text) {
    db::Settings s;
    s.engine = db::Engine::PostgreSQL;
    static const QStringList keys = {QStringLiteral("host"),    QStringLiteral("port"),
                                     QStringLiteral("dbname"),  QStringLiteral("user"),
                                     QStringLiteral("sslmode"), QStringLiteral("sslrootcert")};
    // A value that is one word to libpq and the server: another setting typed into it
    // (a password behind a blank, a comma or a semicolon) would go to the server as a name.
    static const QRegularExpression separator(QStringLiteral("[\\s,;=]"));
    const auto words = connectionWords(text);
    for (std::size_t w = 0; w < words.size(); ++w) {
        const auto& [key, value] = words[w];
        // A key the tool does not know is named by its place alone: it may be a secret
        // (a password in any spelling), and no value is ever repeated.
        if (!keys.contains(key))
            throw Failure{QStringLiteral("--pg: its %1 is not one of its keys (use %2; a password is never given as "
                                         "an argument: it is asked for).")
                              .arg(wordAt(int(w) + 1), keys.join(QStringLiteral(", "))),
                          kBadUsage};
        if (value.isEmpty())
            throw Failure{QStringLiteral("--pg: %1= has no value.").arg(key), kBadUsage};
        if (key != QLatin1String("sslrootcert") && value.contains(separator))
            throw Failure{QStringLiteral("--pg: the value of %1= holds a blank, a comma, a semicolon or an equals "
                                         "sign, which it cannot take. Give each key=value as a word of its own.")
                              .arg(key),
                          kBadUsage};
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port")) {
            bool ok = false;
            s.port = value.toInt(&ok);
            if (!ok || s.port < 1 || s.port > 65535)
                throw Failure{QStringLiteral("--pg: invalid port (a number from 1 to 65535)."), kBadUsage};
        } else if (key == QLatin1String("dbname"))
            s.database = value;
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("sslmode")) {
            s.sslMode = value;
            if (!LUMORA_User::ComponentSettings::sslModes().contains(s.sslMode))
                throw Failure{QStringLiteral("--pg: invalid sslmode (use %1).")
                                  .arg(LUMORA_User::ComponentSettings::sslModes().join(QStringLiteral(", "))),
                              kBadUsage};
        } else
            s.sslRootCert = QFileInfo(value).absoluteFilePath();
    }
    if (s.database.isEmpty() || s.user.isEmpty())
        throw Failure{QStringLiteral("--pg needs dbname= and user=."), kBadUsage};
    return s;
}

// Whether the command's database is open, and its file when it is an embedded one: a
// database lost under the command is told in the tool's own words. (One that cannot be
// opened is told as the database layer tells it.)
bool g_opened = false;
QString g_openedFile;

// What the tool says of a database error: the database layer's words suit a window
// (what was typed stays on screen), not a command.
QString toolMessage(const db::Error& e) {
    switch (e.kind()) {
    case db::Error::Kind::Refused:
    case db::Error::Kind::EarlierSaveStored:   // (the tool saves nothing under a window's key)
        return e.message();
    case db::Error::Kind::Unreachable:
        if (!g_opened)
            return e.message();
        if (!g_openedFile.isEmpty())
            return QStringLiteral("The database file \"%1\" cannot be reached (moved, removed or not readable): "
                                  "nothing was changed. Run the command again when the file is back in its place.")
                .arg(QDir::toNativeSeparators(g_openedFile));
        return QStringLiteral("The database server cannot be reached: nothing was changed. Run the command again "
                              "when the server is back.");
    case db::Error::Kind::OutcomeUnknown:
        return QStringLiteral("The connection to the database server was lost as the command finished, and the "
                              "server cannot yet say whether its change was kept. Look at the database when the "
                              "server is back before running the command again.");
    }
    return e.message();
}

// The log lines of a step, held back until it is known whether they are news: a
// database found missing and then made is not a failure to report.
class HeldLogLines {
public:
    HeldLogLines() { s_lines = &m_lines; m_before = qInstallMessageHandler(&HeldLogLines::hold); }
    ~HeldLogLines() {
        qInstallMessageHandler(m_before);
        s_lines = nullptr;
        if (!m_dropped)
            for (const auto& [type, context, text] : m_lines)
                qt_message_output(type, QMessageLogContext(nullptr, 0, nullptr, context.constData()), text);
    }
    HeldLogLines(const HeldLogLines&) = delete;
    HeldLogLines& operator=(const HeldLogLines&) = delete;
    void drop() { m_dropped = true; }

private:
    struct Line {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (s_lines)
            s_lines->push_back({type, QByteArray(context.category), text});
    }
    static inline std::vector<Line>* s_lines = nullptr;
    std::vector<Line> m_lines;
    QtMessageHandler m_before = nullptr;
    bool m_dropped = false;
};

// The database's name as an identifier of the server's: in double quotes, each one
// inside doubled, so that the name is only ever a name.
QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Makes the shared server's database that `init` is to fill, from the server's
// own database "postgres", owned by the database user of the settings, in UTF-8
// whatever the server's own encoding (its template1's).
void createServerDatabase(const db::Settings& target) {
    db::Settings server = target;
    server.database = QStringLiteral("postgres");
    try {
        db::Connection::open(server)->exec(QStringLiteral("create database ") + quotedName(target.database) +
                                           QStringLiteral(" encoding 'UTF8' template template0"));
    } catch (const db::Error& e) {
        // A server gone is told as such; refused (its log line says by which code),
        // the database user may not make databases there.
        if (e.unreachable())
            throw;
        throw Failure{QStringLiteral("The database \"%1\" does not exist on %2:%3, and the database user \"%4\" may "
                                     "not create it. Have the server's administrator create it in UTF-8, then run "
                                     "init again:\n"
                                     "  sudo -u postgres createdb -E UTF8 -T template0 --owner=%4 %1")
                          .arg(target.database, target.host)
                          .arg(target.port)
                          .arg(target.user)};
    }
    say(QStringLiteral("Created the database \"%1\" on %2:%3.").arg(target.database, target.host).arg(target.port));
}

// A shared server's database; `init` makes it when it is not there yet, other
// commands say how.
std::unique_ptr<db::Connection> openServerDatabase(const Command& cmd, const db::Settings& target) {
    constexpr auto kUnknownDatabase = "3D000";
    HeldLogLines lines;
    try {
        return db::Connection::open(target);
    } catch (const db::StartFailure& e) {
        if (e.serverCode() != QLatin1String(kUnknownDatabase))
            throw;
        lines.drop();   // told in the tool's own words
        if (cmd.name != QLatin1String("init"))
            throw Failure{QStringLiteral("The database \"%1\" does not exist on %2:%3 yet. Create it and its tables "
                                         "with the command init.")
                              .arg(target.database, target.host)
                              .arg(target.port)};
    }
    createServerDatabase(target);
    return db::Connection::open(target);
}

std::unique_ptr<db::Connection> openDatabase(const Command& cmd, const LUMORA_User::ComponentSettings& settings) {
    db::Settings target = settings.database;
    QString hint = QStringLiteral("hemodialysis-admin init");
    if (cmd.sqlite) {
        target = db::Settings{};
        target.engine = db::Engine::SQLite;
        target.sqlitePath = QFileInfo(*cmd.sqlite).absoluteFilePath();
        hint = QStringLiteral("hemodialysis-admin --sqlite %1 init").arg(*cmd.sqlite);
    } else if (cmd.pg) {
        target = parsePg(*cmd.pg);
        // A refusal of the password names where it came from.
        const QByteArray env = qgetenv("PGPASSWORD");
        if (!env.isNull()) {
            target.password = QString::fromLocal8Bit(env);
            target.passwordFrom = db::Settings::PasswordFrom::Environment;
        } else {
            target.password =
                readSecret(QStringLiteral("PostgreSQL password for %1@%2: ").arg(target.user, target.host), false);
            target.passwordFrom = db::Settings::PasswordFrom::Typed;
        }
    }

    // What the program keeps is its user's alone, whoever made it (an earlier version).
    LUMORA_User::keepFilesPrivate(settings);
    if (target.engine == db::Engine::SQLite) {
        const QFileInfo file(target.sqlitePath);
        if (!file.exists()) {
            if (cmd.name != QLatin1String("init"))
                throw Failure{QStringLiteral("The database file \"%1\" does not exist. Create it with: %2")
                                  .arg(QDir::toNativeSeparators(target.sqlitePath), hint)};
            // Patients and access-code hashes: the file is its owner's alone, and so is
            // each folder made for it (the program's own data folder whatever it was).
            db::createPrivateFile(target.sqlitePath, !cmd.sqlite && settings.embeddedDefault);
        } else if (!file.isFile()) {
            throw Failure{QStringLiteral("\"%1\" is not a database file.")
                              .arg(QDir::toNativeSeparators(target.sqlitePath))};
        }
    }
    // The server's notices ("relation ... already exists, skipping") are no words of the
    // tool's: the server is asked to send none to its session.
    if (target.engine == db::Engine::PostgreSQL)
        qputenv("PGOPTIONS", qgetenv("PGOPTIONS") + " -c client_min_messages=error");
    // The keeper's commands are deliberate work that may take long (a demo unit, an
    // upgrade, a wait on another's lock): no limit of the program's own cuts them on
    // the shared server (0: none).
    if (target.engine == db::Engine::PostgreSQL) {
        target.timeoutSeconds = 0;
        target.idleInTransactionSeconds = 0;
    }
    auto c = target.engine == db::Engine::PostgreSQL ? openServerDatabase(cmd, target) : db::Connection::open(target);
    g_opened = true;
    if (target.engine == db::Engine::SQLite)
        g_openedFile = target.sqlitePath;
    return c;
}

void requireSchema(db::Connection& c) {
    const int have = hospitaldb::schemaVersion(c);
    if (have == 0)
        throw Failure{QStringLiteral("The database has no schema yet; run init first.")};
    if (have < hospitaldb::latestSchemaVersion())
        throw Failure{QStringLiteral("The database has schema version %1 and this program version %2; "
                                     "run upgrade first.")
                          .arg(have)
                          .arg(hospitaldb::latestSchemaVersion())};
    if (have > hospitaldb::latestSchemaVersion())
        hospitaldb::upgradeSchema(c);   // refuses a newer database with its own message
}

QStringList parseRights(const QString& given) {
    const QStringList all = hospitaldb::rightsColumns();
    if (given.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return all;
    if (given.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return {};
    QStringList out;
    for (const QString& item : given.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.trimmed();
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const QString& r) { return r.compare(name, Qt::CaseInsensitive) == 0; });
        if (it == all.end())
            throw Failure{QStringLiteral("Unknown right \"%1\". Rights: %2")
                              .arg(name, all.join(QStringLiteral(", "))),
                          kBadUsage};
        out << *it;
    }
    return out;
}

// NAME ADDRESS [ADDRESS2], none of them blank.
void checkHospitalArgs(const Command& cmd) {
    if (cmd.args.size() < 2 || cmd.args.size() > 3)
        throw Failure{QStringLiteral("set-hospital needs NAME and ADDRESS and takes an optional ADDRESS2."), kBadUsage};
    for (const QString& a : cmd.args)
        if (a.trimmed().isEmpty())
            throw Failure{QStringLiteral("The hospital's name and address must not be empty."), kBadUsage};
}

// Enters the hospital that every workstation and paper names (its name and
// address), or changes them: the unit's one hospital row. Its switches keep the
// schema's defaults; the supervisor password is set apart.
void setHospital(db::Connection& c, const QStringList& args) {
    const QString table = QStringLiteral("Patient_Data..tbHospitalInfo");
    const QStringList columns{QStringLiteral("Company"), QStringLiteral("Address1"), QStringLiteral("Address2")};
    QVariantList values;
    const auto lengths = db::declaredLengths(c, table);
    for (int i = 0; i < columns.size(); ++i) {
        const QString value = i < args.size() ? args[i].trimmed() : QString();
        const int limit = lengths.value(columns[i].toLower());
        if (limit > 0 && value.size() > limit)
            throw Failure{QStringLiteral("The hospital's %1 has %2 characters; it holds at most %3.")
                              .arg(i == 0 ? QStringLiteral("name") : QStringLiteral("address"))
                              .arg(value.size())
                              .arg(limit),
                          kBadUsage};
        values << value;
    }
    db::Transaction tx(c);
    c.lock(table);
    const bool entered = c.scalar("select count(*) from Patient_Data..tbHospitalInfo").toInt() > 0;
    if (entered)
        c.exec("update Patient_Data..tbHospitalInfo set Company = ?, Address1 = ?, Address2 = ?", values);
    else
        c.exec("insert into Patient_Data..tbHospitalInfo (Company, Address1, Address2) values (?, ?, ?)", values);
    tx.commit();
    say(entered ? QStringLiteral("Changed the hospital to %1.").arg(values[0].toString())
                : QStringLiteral("Entered the hospital %1.").arg(values[0].toString()));
}

// The database's sessions keep the ward's time: the zone the keeper named, or this machine's.
void setWardTimeZone(db::Connection& c, const QString& named) {
    const QString zone = named.isEmpty() ? hospitaldb::machineTimeZone() : named;
    hospitaldb::setDatabaseTimeZone(c, zone);
    say(QStringLiteral("Set the time zone of the database to %1%2: the times it keeps and charges by are the ward's "
                       "clock in that zone (hemodialysis-admin set-time-zone ZONE changes it).")
            .arg(zone, named.isEmpty() ? QStringLiteral(" (this machine's)") : QString()));
}

int run(const Command& cmd) {
    static const QStringList known{"init", "demo", "add-user", "set-access-code", "set-supervisor-password",
                                   "upgrade", "version", "post-return", "post-assessment", "set-hospital",
                                   "set-time-zone", "tables", "import", "export", "unit-settings", "set-unit",
                                   "check"};
    if (cmd.name.isEmpty())
        throw Failure{QStringLiteral("No command given."), kBadUsage};
    if (!known.contains(cmd.name))
        throw Failure{QStringLiteral("Unknown command: %1 of the command line.").arg(wordAt(cmd.namedAt)),
                      kBadUsage};

    QStringList rights;
    if (cmd.name == QLatin1String("add-user")) {
        expectArgs(cmd, 3, "needs CODE LAST FIRST.");
        const QString code = cmd.args[0].trimmed();
        if (code.isEmpty() || code.size() > 20)
            throw Failure{QStringLiteral("The employee code must have 1 to 20 characters."), kBadUsage};
        if (cmd.args[1].trimmed().isEmpty() || cmd.args[2].trimmed().isEmpty())
            throw Failure{QStringLiteral("The last and first names must not be empty."), kBadUsage};
        rights = parseRights(cmd.rights);
    } else if (cmd.name == QLatin1String("set-access-code")) {
        expectArgs(cmd, 1, "needs CODE.");
    } else if (cmd.name == QLatin1String("post-return")) {
        if (cmd.args.isEmpty() || cmd.args.size() > 2 || cmd.args[0].trimmed().isEmpty())
            throw Failure{QStringLiteral("post-return needs MEMO and takes an optional USER."), kBadUsage};
    } else if (cmd.name == QLatin1String("post-assessment")) {
        if (cmd.args.isEmpty() || cmd.args.size() > 2 || cmd.args[0].trimmed().isEmpty())
            throw Failure{QStringLiteral("post-assessment needs NUMBER and takes an optional USER."), kBadUsage};
    } else if (cmd.name == QLatin1String("set-hospital")) {
        checkHospitalArgs(cmd);
    } else if (cmd.name == QLatin1String("set-time-zone")) {
        if (cmd.args.size() > 1 || (cmd.args.size() == 1 && !cmd.timeZone.isEmpty()))
            throw Failure{QStringLiteral("set-time-zone takes one ZONE at most."), kBadUsage};
    } else if (cmd.name == QLatin1String("import")) {
        if (cmd.args.isEmpty() || cmd.args.size() > 2)
            throw Failure{QStringLiteral("import needs TABLE FILE.csv, or FOLDER."), kBadUsage};
    } else if (cmd.name == QLatin1String("export")) {
        expectArgs(cmd, 2, "needs TABLE FILE.csv.");
    } else if (cmd.name == QLatin1String("set-unit")) {
        expectArgs(cmd, 2, "needs NAME VALUE.");
    } else {
        expectArgs(cmd, 0, "takes no arguments.");
    }
    // The list of tables needs no database.
    if (cmd.name == QLatin1String("tables")) {
        say(hospitaldb::wardTablesText());
        return 0;
    }

    // The cipher key (and, without --sqlite or --pg, the database) come from the
    // program's settings file, so the codes written here are the ones it checks.
    const auto settings = LUMORA_User::ComponentSettings::load();
    auto c = openDatabase(cmd, settings);
    const QString where = c->settings().describe();
    // A ward's server database that does not keep its text in UTF-8 gets nothing
    // written (its version is still shown).
    if (cmd.name != QLatin1String("version")) hospitaldb::requireUtf8(*c);

    if (cmd.name == QLatin1String("init")) {
        hospitaldb::createSchema(*c);
        say(QStringLiteral("Created the schema (version %1) in %2.").arg(hospitaldb::schemaVersion(*c)).arg(where));
        if (c->engine() == db::Engine::PostgreSQL) setWardTimeZone(*c, cmd.timeZone);
    } else if (cmd.name == QLatin1String("set-time-zone")) {
        if (c->engine() != db::Engine::PostgreSQL)
            throw Failure{QStringLiteral("An embedded database keeps the times of the workstation's own clock: "
                                         "set-time-zone is for a database on a server.")};
        setWardTimeZone(*c, cmd.args.isEmpty() ? cmd.timeZone : cmd.args[0]);
    } else if (cmd.name == QLatin1String("upgrade")) {
        // What the database held when this upgrade's turn came: of upgrades
        // started together, the others find it already upgraded.
        int from = 0;
        {
            // On standard error: standard output keeps what it did.
            hospitaldb::UpgradeProgressPrinter printer(
                cmd.progress, [](const QString& line) { std::cerr << line.toStdString() << std::endl; });
            hospitaldb::UpgradeProgress progress;
            progress.interval = cmd.progress;
            progress.report = [&printer](const QString& line) { printer.line(line); };
            progress.waiting = [&printer](const QString& text) {
                printer.waiting(text);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));   // then the turn is tried again
            };
            progress.lockAwaited = [&printer](const QString& text) { printer.waiting(text); };
            from = hospitaldb::upgradeSchema(*c, progress);
        }
        const int to = hospitaldb::schemaVersion(*c);
        say(from == to ? QStringLiteral("The schema is already at version %1.").arg(to)
                       : QStringLiteral("Upgraded the schema from version %1 to %2.").arg(from).arg(to));
        // Rows written before that cannot be true: kept as written, named for the unit to correct.
        if (from < to)
            for (const QString& line : hospitaldb::upgradeNotes(*c, from)) say(line);
    } else if (cmd.name == QLatin1String("version")) {
        say(QStringLiteral("Program schema version: %1").arg(hospitaldb::latestSchemaVersion()));
        say(QStringLiteral("Database schema version: %1 (%2)").arg(hospitaldb::schemaVersion(*c)).arg(where));
    } else if (cmd.name == QLatin1String("demo")) {
        requireSchema(*c);
        hospitaldb::seedDemo(*c, settings.accessCodeKey);
        say(QStringLiteral("Loaded the demo unit into %1.").arg(where));
    } else if (cmd.name == QLatin1String("add-user")) {
        requireSchema(*c);
        const QString code = cmd.args[0].trimmed();
        if (hospitaldb::employeeExists(*c, code))
            throw Failure{QStringLiteral("Employee %1 already exists.").arg(code)};
        const QString secret = readNewSecret(QStringLiteral("Access code"));
        db::Transaction tx(*c);
        hospitaldb::addEmployee(*c, code, cmd.args[1].trimmed(), cmd.args[2].trimmed(), {},
                                hospitaldb::hashAccessCode(secret, settings.accessCodeKey), rights);
        // The unit's staff also validate returns at the unit's nursing station.
        c->exec("insert into Password..tbPasswordDepartment (EmployeeID, DepartmentCode) values (?, ?)",
                {code, QStringLiteral("HD")});
        tx.commit();
        say(QStringLiteral("Added employee %1 with %2 of %3 rights.")
                .arg(code)
                .arg(rights.size())
                .arg(hospitaldb::rightsColumns().size()));
    } else if (cmd.name == QLatin1String("set-access-code")) {
        requireSchema(*c);
        const QString code = cmd.args[0].trimmed();
        if (!hospitaldb::employeeExists(*c, code))
            throw Failure{QStringLiteral("Unknown employee code: %1").arg(code)};
        const QString secret = readNewSecret(QStringLiteral("Access code"));
        hospitaldb::setAccessCodeHash(*c, code, hospitaldb::hashAccessCode(secret, settings.accessCodeKey));
        say(QStringLiteral("Changed the access code of employee %1.").arg(code));
    } else if (cmd.name == QLatin1String("post-return")) {
        requireSchema(*c);
        hospitaldb::registerProcedures(c->procedures());
        const QString memo = cmd.args[0].trimmed();
        const QString user = cmd.args.size() > 1 ? cmd.args[1].trimmed() : QStringLiteral("PHARMACY");
        const auto rs = c->call(QStringLiteral("INVENTORY..Pharma_PostCreditMemo"), {memo, user});
        say(QStringLiteral("Posted %1 returned line(s) of credit memo %2.").arg(rs.number("Posted")).arg(memo));
    } else if (cmd.name == QLatin1String("post-assessment")) {
        requireSchema(*c);
        hospitaldb::registerProcedures(c->procedures());
        const QString number = cmd.args[0].trimmed();
        const QString user = cmd.args.size() > 1 ? cmd.args[1].trimmed() : QStringLiteral("CASHIER");
        const auto rs = c->call(QStringLiteral("Billing..spCashier_PostAssessment"), {number, user});
        say(QStringLiteral("Posted assessment %1: %2 line(s) in the unit's log book.").arg(number).arg(rs.number("Posted")));
    } else if (cmd.name == QLatin1String("set-hospital")) {
        requireSchema(*c);
        setHospital(*c, cmd.args);
    } else if (hospitaldb::isWardCommand(cmd.name)) {
        requireSchema(*c);
        const hospitaldb::WardOutput out{say, [](const QString& line) { std::cerr << line.toStdString() << std::endl; }};
        if (!hospitaldb::runWardCommand(*c, cmd.name, cmd.args, out)) return kFailed;
    } else if (cmd.name == QLatin1String("set-supervisor-password")) {
        requireSchema(*c);
        if (c->scalar("select count(*) from Patient_Data..tbHospitalInfo").toInt() == 0)
            throw Failure{QStringLiteral("The database has no hospital row yet (load the demo unit or enter the "
                                         "hospital first: hemodialysis-admin set-hospital NAME ADDRESS).")};
        const QString secret = readNewSecret(QStringLiteral("Supervisor password"));
        c->exec("update Patient_Data..tbHospitalInfo set OPDPassword = ?", {hospitaldb::hashSecret(secret)});
        say(QStringLiteral("Changed the supervisor password."));
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hemodialysis-admin"));
    try {
        const Command cmd = parse(QCoreApplication::arguments());
        if (cmd.name == QLatin1String("help")) {
            std::cout << kUsage;
            return 0;
        }
        return run(cmd);
    } catch (const Failure& f) {
        std::cerr << "hemodialysis-admin: " << f.message.toStdString() << '\n';
        if (f.code == kBadUsage)
            std::cerr << kUsage;
        return f.code;
    } catch (const db::Error& e) {
        std::cerr << "hemodialysis-admin: " << toolMessage(e).toStdString() << '\n';
        return kFailed;
    } catch (const hospitaldb::WardDataRefused& e) {
        std::cerr << "hemodialysis-admin: " << e.what() << " Nothing was changed.\n";
        return kFailed;
    } catch (const std::exception& e) {
        std::cerr << "hemodialysis-admin: " << e.what() << '\n';
        return kFailed;
    }
}
