// Host validation: each built format driven by `kiv-host validate` under load,
// with faults and bad input, every block checked.

#include "BuiltFormat.h"
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
// Fixed, so that a failure repeats with the command the test prints.
const std::string seed = "20240611";
// Sanitizer builds run fewer blocks: the same checks, in a quarter of the time.
const std::string blocks =
    std::getenv ("KIV_VALIDATION_BLOCKS") != nullptr ? std::getenv ("KIV_VALIDATION_BLOCKS") : "12000";
const std::string timeLimit = "120"; // seconds; below the test's own timeout, with a clearer message

constexpr int validationFailed = 5;

std::string summaryLine (const std::string& out)
{
    std::smatch match;
    return std::regex_search (out, match, std::regex ("validate (ok|FAIL) [^\n]*")) ? match.str() : std::string();
}

// The key=value counts of the summary line.
std::map<std::string, double> counts (const std::string& summary)
{
    std::map<std::string, double> values;
    const std::regex pair ("(\\w+)=(-?[0-9.]+)");
    for (auto it = std::sregex_iterator (summary.begin(), summary.end(), pair); it != std::sregex_iterator(); ++it)
        values[(*it)[1].str()] = std::stod ((*it)[2].str());
    return values;
}

std::string commandLine (const std::vector<std::string>& arguments)
{
    std::string line = "kiv-host";
    for (const auto& argument : arguments)
        line += " " + argument;
    return line;
}
} // namespace

class HostValidationTest : public testing::TestWithParam<BuiltFormat>
{
protected:
    HostProcess::Result validate (std::vector<std::string> options) const
    {
        std::vector<std::string> arguments { "validate", GetParam().path, "--seed", seed, "--time-limit", timeLimit };
        arguments.insert (arguments.end(), options.begin(), options.end());
        const auto run = HostProcess::run (arguments);
        std::cout << commandLine (arguments) << "\n" << summaryLine (run.out) << std::endl;
        return run;
    }
};

TEST_P (HostValidationTest, SurvivesHosts)
{
    const auto run = validate ({ "--blocks", blocks });
    ASSERT_EQ (run.exitCode, 0) << run.err << run.out;

    const auto summary = summaryLine (run.out);
    ASSERT_EQ (summary.rfind ("validate ok ", 0), 0u) << run.out;
    EXPECT_NE (run.out.find ("validate\tseed\t" + seed), std::string::npos) << run.out;

    // Every part ran: the instances cycled, each rate and block size, the
    // random run, state, bypass and the decay after "Panic".
    auto c = counts (summary);
    EXPECT_GE (c["instances"], 31);
    EXPECT_GE (c["prepares"], 36);
    EXPECT_GT (c["blocks"], std::stod (blocks));
    EXPECT_GT (c["parameterSets"], 1000);
    EXPECT_GT (c["midiEvents"], 1000);
    EXPECT_GE (c["stateRoundTrips"], 4);
    EXPECT_GE (c["damagedStates"], 4);
    EXPECT_GE (c["bypassedBlocks"], 16);
    EXPECT_GT (c["chordDb"], -40.0);
}

// With hold on, a held arpeggio that "Panic" stopped stays silent when a new
// ARP Mode rebuilds the pattern.
TEST_P (HostValidationTest, HeldArpeggioStaysSilentAfterPanic)
{
    const auto run = validate ({ "--blocks", "0", "--arp-after-panic" });
    EXPECT_EQ (run.exitCode, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P (Built, HostValidationTest, testing::ValuesIn (BuiltFormat::all()),
                          [] (const testing::TestParamInfo<BuiltFormat>& param) { return param.param.name; });

// The checks fail when they should: faults the validator plants in what the
// plug-in hands back are reported, with the check and the seed.
TEST (HostValidation, PlantedFaultsAreCaught)
{
    const struct
    {
        std::string fault;
        std::string message;
    } cases[] = {
        { "nan", "NaN at channel 0" },
        { "peak", "beyond +-128" },
        { "held", "after \"Panic\" the last half second is at" },
    };

    for (const auto& [fault, message] : cases)
    {
        SCOPED_TRACE (fault);
        const auto run = HostProcess::run (
            { "validate", BuiltFormat::lv2().path, "--seed", seed, "--blocks", "0", "--inject", fault });
        EXPECT_EQ (run.exitCode, validationFailed) << run.out;
        EXPECT_NE (run.err.find (message), std::string::npos) << run.err;
        EXPECT_NE (run.err.find ("(seed " + seed + ")"), std::string::npos) << run.err;
        EXPECT_EQ (summaryLine (run.out).rfind ("validate FAIL ", 0), 0u) << run.out;
    }
}
