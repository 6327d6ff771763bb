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

// How far a picture is from its reference: the pixels that differ in some
// channel by more than anti-aliasing may, and the largest difference.
struct PictureDifference
{
    int differingPixels = 0;
    int largest = 0;
};

PictureDifference compare (const juce::Image& picture, const juce::Image& reference)
{
    constexpr int allowed = 24;
    PictureDifference difference;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto a = picture.getPixelAt (x, y), b = reference.getPixelAt (x, y);
            const int channel = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                            std::abs (a.getBlue() - b.getBlue()));
            difference.largest = juce::jmax (difference.largest, channel);
            difference.differingPixels += channel > allowed ? 1 : 0;
        }
    return difference;
}

// A picture against its reference in the repository, or, when
// KIV_UPDATE_PANEL_PICTURES is set, made the new reference.
void expectLikeReference (const std::filesystem::path& picturePath, const std::string& name)
{
    keepForReview (picturePath, name);
    const auto reference = std::filesystem::path (KIV_REFERENCE_PICTURES) / (name + ".png");
    if (const auto* update = std::getenv ("KIV_UPDATE_PANEL_PICTURES"); update != nullptr && *update != 0)
    {
        std::filesystem::copy_file (picturePath, reference, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    const auto picture = loadPicture (picturePath);
    const auto expected = loadPicture (reference);
    ASSERT_TRUE (expected.isValid()) << "no reference picture " << reference;
    ASSERT_EQ (picture.getBounds(), expected.getBounds()) << name;
    const auto difference = compare (picture, expected);
    // A few pixels of anti-aliased edges at most; anything moved, missing or
    // recoloured changes far more.
    EXPECT_LE (difference.differingPixels, picture.getWidth() * picture.getHeight() / 1000)
        << name << ": largest channel difference " << difference.largest
        << " (KIV_UPDATE_PANEL_PICTURES=1 makes this build's pictures the references)";
}

// The panel fills the window: its background at the left edge beside the
// middle row, the master section's title bar where the scale puts it, and the
// corner's grip at the bottom right.
void expectPanel (const juce::Image& picture, const std::vector<int>& size, int extraWidth, int extraHeight)
{
    ASSERT_TRUE (picture.isValid());
    ASSERT_EQ (size.size(), 2u);
    EXPECT_EQ (picture.getWidth(), size[0]);
    EXPECT_EQ (picture.getHeight(), size[1]);
    const float scale = (float) (picture.getWidth() - extraWidth) / 796.0f;
    const auto panelAt = [&] (float x, float y)
    {
        // What the window adds lies above and around the editor alike.
        return picture.getPixelAt (extraWidth / 2 + (int) (x * scale),
                                   extraHeight - extraWidth / 2 + (int) (y * scale));
    };
    EXPECT_EQ (panelAt (8.0f, 276.0f), panelBackground);
    EXPECT_EQ (panelAt (30.0f, 215.0f), juce::Colour (0xffafaf9b));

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

    expectPanel (loadPicture (opened), steps["opened"], extraWidth, extraHeight);
    expectPanel (loadPicture (resized), steps["resized"], extraWidth, extraHeight);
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

// The panel as the VST3's editor shows it at scale 1 and 1.5, and with the
// voice-tuning dialog open, against the pictures kept in the repository.
TEST (PanelPictures, LookLikeTheirReferences)
{
    const auto vst3 = BuiltFormat::all().front().path;
    const TemporaryFolder folder;
    const auto opened = folder / "opened.png", larger = folder / "larger.png", dialog = folder / "dialog.png";

    // 398 pixels wider, the scale 1.5: 1194 by 830 as the corner keeps the proportions.
    auto run = HostProcess::runOnVirtualDisplay ({ "editor", vst3, "--out", opened.string(), "--drag-corner", "398",
                                                   "--out-resized", larger.string(), "--reopen", "0" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (readSteps (run.out)["resized"], (std::vector<int> { 1194, 830 }));
    expectLikeReference (opened, "panel");
    expectLikeReference (larger, "panel-at-1.5");

    // "SC", in the middle of its box at (210, 10, 30, 22), opens the dialog.
    run = HostProcess::runOnVirtualDisplay ({ "editor", vst3, "--out", opened.string(), "--click", "225,21",
                                              "--out-clicked", dialog.string(), "--reopen", "0" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (readSteps (run.out)["clicked"], (std::vector<int> { 796, 553 }));
    expectLikeReference (dialog, "voice-tuning-dialog");
}
