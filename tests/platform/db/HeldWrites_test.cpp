// What the client library writes for one round trip leaves the workstation together:
// every write of it falls while the socket holds its data (TCP_CORK), never one
// that goes out alone ahead of the rest. The library's writes are watched at the
// socket calls themselves, so the test does not hang on how fast the machine is.
#include "platform/db/Connection.h"

#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

// The writes of the watched time, by whether the socket held them.
struct Watch {
    std::mutex lock;
    std::map<int, bool> corked;   // by socket
    bool on = false;
    int held = 0, loose = 0;
};
Watch& watch() {
    static Watch w;
    return w;
}

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// The program's calls of the C library's socket functions pass through these first
// (this test program's own definitions come before the library's).
extern "C" int setsockopt(int socket, int level, int option, const void* value, socklen_t length) {
    static const auto next = real<int (*)(int, int, int, const void*, socklen_t)>("setsockopt");
    const int result = next(socket, level, option, value, length);
#ifdef TCP_CORK
    if (result == 0 && level == IPPROTO_TCP && option == TCP_CORK && length >= socklen_t(sizeof(int))) {
        std::lock_guard guard(watch().lock);
        watch().corked[socket] = *static_cast<const int*>(value) != 0;
    }
#endif
    return result;
}

extern "C" ssize_t send(int socket, const void* data, size_t size, int flags) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t, int)>("send");
    {
        std::lock_guard guard(watch().lock);
        if (watch().on) ++(watch().corked[socket] ? watch().held : watch().loose);
    }
    return next(socket, data, size, flags);
}

namespace {

using testsupport::TestDb;

// A round trip of many statements, larger than the client library's write buffer
// (it writes at every 8 KB): several writes, each held until the last has gone.
TEST(HeldWritesTest, EveryWriteOfARoundTripIsHeldUntilItsLast) {
#ifndef TCP_CORK
    GTEST_SKIP() << "no TCP_CORK on this system";
#endif
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    TestDb db{TestDb::Schema::None};
    if (db->settings().host.startsWith(u'/')) GTEST_SKIP() << "a local socket holds nothing";
    db->ensureDatabases({"Hemodialysis"});
    db.exec("create table Hemodialysis..tbNotes (ID integer primary key, Note varchar(2000))");
    const QString note(1500, u'x');
    {
        std::lock_guard guard(watch().lock);
        watch().on = true;
    }
    {
        db::Transaction tx(db.conn());
        for (int id = 1; id <= 40; ++id) db->send("insert into Hemodialysis..tbNotes (ID, Note) values (?, ?)", {id, note});
        tx.commit();
    }
    QList<db::Statement> reads;
    for (int id = 1; id <= 40; ++id) reads << db::Statement{QStringLiteral("select Note from Hemodialysis..tbNotes where ID = ? and Note = ?"), {id, note}};
    const QList<db::Recordset> answers = db->queryAll(reads);
    int held = 0, loose = 0;
    {
        std::lock_guard guard(watch().lock);
        watch().on = false;
        held = watch().held;
        loose = watch().loose;
    }
    ASSERT_EQ(answers.size(), 40);
    EXPECT_EQ(answers.back().text("Note"), note);
    EXPECT_GE(held, 4) << "the round trips of 60 KB took several writes each";
    EXPECT_EQ(loose, 0) << "writes that left alone, ahead of the rest of their round trip";
}

} // namespace
