#pragma once
#include "platform/db/Connection.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace dialysistest {

/// The demo unit with its nurse signed in, the clock pinned on the morning
/// after the demo's sessions.
struct DemoUnitTest : ::testing::Test {
    static inline const QDateTime kNow{QDate(2024, 5, 8), QTime(10, 0)};

    testsupport::SessionDb db;
    testsupport::ComponentOnTestDb component{db};

    void SetUp() override {
        db->pinClock(kNow);
        db.seedDemo();
        ASSERT_TRUE(testsupport::signInDemoNurse(kNow));
    }
};

} // namespace dialysistest
