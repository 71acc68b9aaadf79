/*
 * Checks the rules for a set of vital signs directly, without a window or a database. Each set
 * goes to checkVitalSigns as typed, blanks of the input masks included, and comes back as a
 * message with the number of the box at fault; an empty message means the set is accepted.
 */
#include <gtest/gtest.h>

#include "workspace/VitalSigns.h"

using workspace::checkVitalSigns;

TEST(VitalSignsTest, IncompleteOrImplausibleSetsAreRefusedWithTheirBox) {
    // Boxes count from 0: blood pressure, temperature, pulse, respiratory rate. A reading with a
    // part missing, such as "120/   ", is incomplete, not out of range.
    const struct { const char* why; const char* bp; const char* temp; const char* pulse; const char* rate; const char* message; int box; } kCases[] = {
        {"no blood pressure", "   /   ", "37.00", "", "", "Can't Save Incomplete Vital Signs", 0},
        {"no temperature", "120/80 ", "  .  ", "", "", "Can't Save Incomplete Vital Signs", 1},
        {"one-part pressure", "120/   ", "37.00", "", "", "Can't Save Incomplete Vital Signs", 0},
        {"systolic too high", "350/80 ", "37.00", "", "", "Blood Pressure must be a number from 20 to 300.", 0},
        {"diastolic too low", "120/10 ", "37.00", "", "", "Blood Pressure must be a number from 20 to 300.", 0},
        {"cold", "120/80 ", "29.00", "", "", "Temperature must be a number from 30 to 45.", 1},
        {"pulse too fast", "120/80 ", "37.00", "300", "", "Pulse Rate must be a number from 20 to 250.", 2},
        {"pulse with a blank inside", "120/80 ", "37.00", "8 0", "", "Pulse Rate must be a number from 20 to 250.", 2},
        {"two full stops", "120/80 ", "37.00", "", "1.2.", "Respiratory Rate must be a number from 4 to 80.", 3},
        {"breathing too fast", "120/80 ", "37.00", "", "90", "Respiratory Rate must be a number from 4 to 80.", 3},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const auto fault = checkVitalSigns({c.bp, c.temp, c.pulse, c.rate});
        EXPECT_EQ(fault.message, QLatin1String(c.message));
        EXPECT_EQ(fault.box, c.box);
    }
}

TEST(VitalSignsTest, PlausibleSetsPassWithEmptyRates) {
    // The last set sits on the limits themselves: 300, 20, 45, 250 and 4 are all accepted, so the
    // ranges include their ends.
    const struct { const char* bp; const char* temp; const char* pulse; const char* rate; } kCases[] = {
        {"120/80 ", "37.00", "", ""},
        {" 90/60 ", "36.5 ", " 72 ", "18"},
        {"300/20 ", "45.00", "250", "4"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.bp);
        EXPECT_TRUE(checkVitalSigns({c.bp, c.temp, c.pulse, c.rate}).message.isEmpty());
    }
}
