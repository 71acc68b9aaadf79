/*
 * Pins one flag to false on fresh and shared parameters alike.
 */
#include "session/clsParameters.h"

#include <gtest/gtest.h>

TEST(clsParameters, NoDirectReturnSuppliesIsAlwaysFalse) {
    EXPECT_FALSE(clsParameters().NoDirectReturnSupplies());
    // Held by reference; a copy would fail the address check.
    clsParameters& shared = session::SharedParameters();
    EXPECT_EQ(&shared, &session::SharedParameters()) << "one shared instance";
    EXPECT_FALSE(shared.NoDirectReturnSupplies());
}
