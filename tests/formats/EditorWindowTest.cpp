// The plug-in's editor through each format's real wrapper and in the
// standalone application, on a virtual display: it shows the panel, grows by
// its corner, and opens again at the size it was left at.
#include "BuiltFormat.h"
#include "HostProcess.h"
#include "TemporaryFolder.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace
{
const juce::Colour panelBackground (0xff1c1c1e);

struct EditorTarget
{
    std::string name;
    std::string path;
    bool isApplication; // a window of its own, with a title bar around the editor
};

std::vector<EditorTarget> targets()
{
    std::vector<EditorTarget> all;
    for (const auto& format : BuiltFormat::all())
        all.push_back ({ format.name, format.path, false });
    all.push_back ({ "Standalone", KIV_STANDALONE_APPLICATION, true });
    return all;
}

// "editor<TAB>step<TAB>width<TAB>height..." lines by step.
std::map<std::string, std::vector<int>> readSteps (const std::string& out)
{
    std::map<std::string, std::vector<int>> steps;
    std::istringstream lines (out);
    std::string line;
    while (std::getline (lines, line))
    {
        std::istringstream fields (line);
        std::string tag, step;
        fields >> tag >> step;
        if (tag != "editor")
            continue;
        int number = 0;
        while (fields >> number)
            steps[step].push_back (number);
    }
    return steps;
}

juce::Image loadPicture (const std::filesystem::path& path)
{
    return juce::ImageFileFormat::loadFrom (juce::File (path.string()));
}

// Kept for a person to look at when KIV_SCREENSHOT_DIR names a folder.
void keepForReview (const std::filesystem::path& picture, const std::string& name)
{
    if (const auto* folder = std::getenv ("KIV_SCREENSHOT_DIR"); folder != nullptr && *folder != 0)
        std::filesystem::copy_file (picture, std::filesystem::path (folder) / (name + ".png"),
                                    std::filesystem::copy_options::overwrite_existing);
}

// The panel fills the middle; the corner's grip lies at the bottom right.
void expectPanel (const juce::Image& picture, const std::vector<int>& size)
{
    ASSERT_TRUE (picture.isValid());
    ASSERT_EQ (size.size(), 2u);
    EXPECT_EQ (picture.getWidth(), size[0]);
    EXPECT_EQ (picture.getHeight(), size[1]);
    EXPECT_EQ (picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2), panelBackground);

    bool gripShows = false;
    for (int y = picture.getHeight() - 18; y < picture.getHeight() - 1; ++y)
        for (int x = picture.getWidth() - 18; x < picture.getWidth() - 1; ++x)
            gripShows = gripShows || picture.getPixelAt (x, y) != panelBackground;
    EXPECT_TRUE (gripShows);
}
} // namespace

class EditorWindowTest : public testing::TestWithParam<EditorTarget>
{
};

TEST_P (EditorWindowTest, OpensGrowsByItsCornerAndOpensAgainAtThatSize)
{
    const auto& target = GetParam();
    const TemporaryFolder folder;
    const auto opened = folder / "opened.png", resized = folder / "resized.png";
    const auto run = HostProcess::runOnVirtualDisplay (
        { "editor", target.path, "--out", opened.string(), "--drag-corner", "199", "--out-resized", resized.string() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    auto steps = readSteps (run.out);
    ASSERT_EQ (steps["opened"].size(), 2u) << run.out;
    ASSERT_EQ (steps["resized"].size(), 2u) << run.out;
    ASSERT_EQ (steps["reopened"].size(), 3u) << run.out;

    // What the window holds besides the editor: nothing for a plug-in, a title
    // bar and the like for the application. The editor opens at 796 x 553.
    const int extraWidth = steps["opened"][0] - 796, extraHeight = steps["opened"][1] - 553;
    if (! target.isApplication)
    {
        EXPECT_EQ (extraWidth, 0);
        EXPECT_EQ (extraHeight, 0);
    }
    // 199 pixels wider at the same proportions: 995 x 691, a scale of 1.25.
    EXPECT_EQ (steps["resized"][0] - extraWidth, 995);
    EXPECT_EQ (steps["resized"][1] - extraHeight, 691);
    // Closed and opened again, it keeps the scale it was left at.
    EXPECT_EQ (steps["reopened"][0], steps["resized"][0]);
    EXPECT_EQ (steps["reopened"][1], steps["resized"][1]);

    expectPanel (loadPicture (opened), steps["opened"]);
    expectPanel (loadPicture (resized), steps["resized"]);
    keepForReview (opened, "editor-" + target.name);
    keepForReview (resized, "editor-" + target.name + "-resized");
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorWindowTest, testing::ValuesIn (targets()),
                          [] (const testing::TestParamInfo<EditorTarget>& info) { return info.param.name; });

TEST (EditorWindow, OpensAndClosesFiftyTimesInOneInstance)
{
    const TemporaryFolder folder;
    const auto run = HostProcess::runOnVirtualDisplay (
        { "editor", BuiltFormat::all().front().path, "--out", (folder / "opened.png").string(), "--reopen", "50" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (readSteps (run.out)["reopened"], (std::vector<int> { 796, 553, 50 }));
}
