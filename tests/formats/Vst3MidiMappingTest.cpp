// The VST3 edit controller's answer to which parameter a MIDI channel's
// controller drives, asked by kiv-host for channels and controller numbers in
// and beyond the wrapper's table of 16 channels and 130 controllers.

#include "HostProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

TEST (Vst3MidiMapping, ControllersInTheTableDriveTheirStandInsAndOthersNone)
{
    const auto run = HostProcess::run ({ "midimapping", KIV_VST3_BUNDLE });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    std::istringstream lines (run.out);
    std::string line;
    int asked = 0, inTable = 0;
    std::vector<std::string> wrong;
    while (std::getline (lines, line))
    {
        std::istringstream fields (line);
        std::string command, answer;
        int channel = 0, controller = 0;
        ASSERT_TRUE (std::getline (fields, command, '\t') && fields >> channel >> controller && fields.get() == '\t' &&
                     std::getline (fields, answer))
            << line;
        ASSERT_EQ (command, "midimapping");

        const bool assigned = channel >= 0 && channel < 16 && controller >= 0 && controller < 130;
        const auto expected =
            assigned ? "MIDI CC " + std::to_string (channel) + "|" + std::to_string (controller) : "none";
        if (answer != expected)
            wrong.push_back ("channel " + std::to_string (channel) + ", controller " + std::to_string (controller) +
                             ": " + answer + " instead of " + expected);
        ++asked;
        inTable += assigned ? 1 : 0;
    }

    // Channels -1 to 16 and 1000, controllers -1 to 132 and 1000.
    EXPECT_EQ (asked, 19 * 135);
    EXPECT_EQ (inTable, 16 * 130);
    if (! wrong.empty())
        ADD_FAILURE() << wrong.size() << " wrong answers, the first: " << wrong.front();
}
