// A nurse's save of one vital sign through the program's connection, and what
// she is told of it: the write that the tests of lost commits cut and ask after.
#pragma once
#include "platform/db/Connection.h"

#include <optional>

namespace vitalsave {

constexpr auto kVitalSign = "insert into Hemodialysis..tbVitals (BP, Temp) values (?, ?)";

struct Outcome {
    bool refused = false;
    db::Error::Kind kind = db::Error::Kind::Refused;
    QString message;
};

// One vital sign in one transaction, under the window's key when one is given (a
// step's own otherwise, where every write is keyed).
inline Outcome save(db::Connection& c, db::SaveKey* key = nullptr, const char* bp = "130/80") {
    try {
        std::optional<db::SavingUnder> under;
        if (key) under.emplace(c, *key);
        db::Transaction tx(c);
        c.send(kVitalSign, {bp, 37.1});
        tx.commit();
        return {};
    } catch (const db::Error& e) {
        return {true, e.kind(), e.message()};
    }
}

// The same write on its own, outside any transaction: a step of one statement.
inline Outcome saveAlone(db::Connection& c, const char* bp = "130/80") {
    try {
        c.exec(kVitalSign, {bp, 37.1});
        return {};
    } catch (const db::Error& e) {
        return {true, e.kind(), e.message()};
    }
}

} // namespace vitalsave
