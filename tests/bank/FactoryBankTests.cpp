// The factory bank: its document structure, and every sound played through the
// processor's real processing road.

#include "KivCore.h"
#include "ParameterTable.h"
#include "PresetFiles.h"
#include "TestTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifndef KIV_BANK_DESIGN_DIR
#error "KIV_BANK_DESIGN_DIR must name the folder of the bank's design tables"
#endif

namespace
{
// Reads the factory bank document once into BankSound records, each holding a value and a presence
// flag per parameter, then checks the document's XML layout, its category and program names, and
// that no two programs are alike. The sound tests form a value-parameterised suite with one
// instance per category from bankCategories, and they render each sound through a fresh KivCore.
// play feeds one silent block, then block-sized slices with note-ons at sample 0 and note-offs at
// the hold point. From those samples it derives overall RMS, peak and a sliding 0.4 s
// loudest-window RMS. listenWindow takes per-sound render lengths from the design CSV tables and
// falls back to two seconds.
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
// Counts the tests assert: programs in the bank, distinct category strings, and distinct first
// path levels of those categories.
constexpr int expectedPrograms = 358;
constexpr int expectedCategories = 26;
constexpr int expectedTopFolders = 4;
// Audible: RMS above -45 dBFS over the first two seconds, unless the design
// table gives the sound a longer window.
constexpr double audibleRms = 0.005623413; // -45 dBFS
constexpr double defaultWindowSeconds = 2.0;
// A held note's loudness may differ from its category's median by this much.
constexpr double balanceToleranceDb = 9.0;

// Parameters whose attributes the bank leaves out; a loaded bank sound has them at 0.
const std::set<int> leftOutOfBank { arpsyncmode, arpspecialmode, lfoinverted, portamentopoly };

// One program as read from the document. values is 0 wherever the attribute is absent or the
// parameter has none, and hasAttribute records which were really present, so a stored 0 can be
// told from a missing one.
struct BankSound
{
    juce::String category;
    juce::String name;
    float values[numParameters] {};
    bool hasAttribute[numParameters] {};
};

// The attributes of a bank program after its name and category, in the writer's order.
std::vector<int> bankAttributeOrder()
{
    // Takes the first numSavedParameters entries of the writer's order and drops leftOutOfBank,
    // giving the attribute columns expected after programname and category; the document test
    // checks there are 47 of them.
    std::vector<int> order;
    for (int i = 0; i < ParameterTable::numSavedParameters; ++i)
        if (leftOutOfBank.count (ParameterTable::writerOrder[i]) == 0)
            order.push_back (ParameterTable::writerOrder[i]);
    return order;
}

// Returns an empty list when the bank fails to load or lacks a programs child, so the count
// assertions report a size mismatch instead of crashing. Every child of programs becomes one
// BankSound whatever its tag; only the document test checks the tag.
std::vector<BankSound> readBank()
{
    std::vector<BankSound> sounds;
    const auto root = PresetFiles::loadFactoryBank();
    if (root == nullptr)
        return sounds;
    const auto* programs = root->getChildByName ("programs");
    if (programs == nullptr)
        return sounds;
    for (const auto* program : programs->getChildIterator())
    {
        BankSound sound;
        sound.category = program->getStringAttribute ("category");
        sound.name = program->getStringAttribute ("programname");
        for (int i = 0; i < numParameters; ++i)
        {
            const auto* attribute = ParameterTable::get (i).attribute;
            // A parameter with no attribute name never counts as present.
            sound.hasAttribute[i] = attribute != nullptr && program->hasAttribute (attribute);
            // Narrowing to float matches the single-precision values the document test expects the
            // writer to have stored.
            sound.values[i] = sound.hasAttribute[i] ? (float) program->getDoubleAttribute (attribute) : 0.0f;
        }
        sounds.push_back (sound);
    }
    return sounds;
}

// The function-local static parses the document once on first use, which can be during test
// registration through bankCategories, and every test shares it read-only after that.
const std::vector<BankSound>& bank()
{
    static const std::vector<BankSound> sounds = readBank();
    return sounds;
}

// A linear search keeps categories in order of first appearance, so the parameterised instances
// follow the bank's order.
std::vector<std::string> bankCategories()
{
    std::vector<std::string> categories;
    for (const auto& sound : bank())
        if (std::find (categories.begin(), categories.end(), sound.category.toStdString()) == categories.end())
            categories.push_back (sound.category.toStdString());
    return categories;
}

// A quote toggles quoted mode, a doubled quote inside quotes yields one literal quote, commas
// split only outside quotes, and every cell is trimmed. For example a,"b,""c""" gives the two
// cells a and b,"c. An empty line yields one empty cell.
juce::StringArray splitCsvLine (const juce::String& line)
{
    juce::StringArray cells;
    juce::String cell;
    bool quoted = false;
    for (int i = 0; i < line.length(); ++i)
    {
        const auto c = line[i];
        if (quoted && c == '"' && line[i + 1] == '"')
        {
            cell << '"';
            ++i;
        }
        else if (c == '"')
            quoted = ! quoted;
        else if (c == ',' && ! quoted)
        {
            cells.add (cell.trim());
            cell.clear();
        }
        else
            cell << juce::String::charToString (c);
    }
    cells.add (cell.trim());
    return cells;
}

// Keeps rows in file order, skipping blank lines and lines whose first character is #, so an
// indented # line is kept. The caller skips a table that comes back empty.
std::vector<juce::StringArray> readTable (const juce::File& file)
{
    std::vector<juce::StringArray> rows;
    juce::StringArray lines;
    file.readLines (lines);
    for (const auto& line : lines)
        if (line.trim().isNotEmpty() && ! line.startsWith ("#"))
            rows.push_back (splitCsvLine (line));
    return rows;
}

// Audibility windows that the design tables give single sounds ("listen=<seconds>"
// in their "check" column), keyed by category and name.
std::map<std::string, double> readListenWindows()
{
    // The first row of categories.csv is a header. Each later row gives a design table's file name
    // in column 0 and the bank category in column 1. In each table, row 0 is a header searched
    // case-insensitively for check, and column 0 of each later row is the sound name. A check cell
    // such as "listen=4 loud" sets that sound's window to 4 seconds, and a later listen= token
    // overwrites an earlier one.
    std::map<std::string, double> windows;
    const juce::File folder (KIV_BANK_DESIGN_DIR);
    const auto categories = readTable (folder.getChildFile ("categories.csv"));
    for (size_t c = 1; c < categories.size(); ++c)
    {
        const auto table = readTable (folder.getChildFile (categories[c][0]));
        if (table.empty())
            continue;
        const int checkColumn = table[0].indexOf ("check", true);
        // A table without a check column gives indexOf -1, so this loop ends at once.
        for (size_t r = 1; r < table.size() && checkColumn >= 0; ++r)
        {
            for (const auto& item : juce::StringArray::fromTokens (table[r][checkColumn], " ", {}))
                if (item.startsWith ("listen="))
                    windows[(categories[c][1] + "\\" + table[r][0]).toStdString()] =
                        item.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
        }
    }
    return windows;
}

// Builds the key the same way as readListenWindows, so a sound whose category or name differs in
// any character from the table falls back to defaultWindowSeconds.
double listenWindow (const BankSound& sound)
{
    static const auto windows = readListenWindows();
    const auto found = windows.find ((sound.category + "\\" + sound.name).toStdString());
    return found == windows.end() ? defaultWindowSeconds : found->second;
}

// rms covers every rendered sample, peak is the largest absolute sample on either channel,
// loudestWindowRms is the highest RMS over any 0.4 s run, and finite turns false on the first NaN
// or infinite sample.
struct Rendering
{
    double rms = 0.0;
    double peak = 0.0;
    double loudestWindowRms = 0.0;
    bool finite = true;
};

// Plays notes at velocity 100 into a fresh processor loaded with the sound:
// held for holdSeconds, measured over the first windowSeconds after the note-on.
Rendering play (const BankSound& sound, const std::vector<int>& notes, double holdSeconds, double windowSeconds)
{
    // A new processor per call, so no voice or effect state carries from one render into the next.
    KivCore core;
    core.setRateAndBufferSizeDetails (sampleRate, blockSize);
    // A host at 120 bpm, playing.
    TestTransport host;
    host.playing = true;
    // The play head is attached only to synced arpeggiator sounds; the others render with no host
    // transport.
    const bool synced = sound.values[arpenabled] > 0.5f && sound.values[arpsyncenabled] > 0.5f;
    if (synced)
        core.setPlayHead (&host);

    // Parameters without an attribute keep the processor's defaults. Those in leftOutOfBank do
    // have attributes, so they are set to the 0 that readBank stored.
    for (int i = 0; i < numParameters; ++i)
        if (ParameterTable::get (i).attribute != nullptr)
            core.setParameter (i, sound.values[i]);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // One silent block first, as a host runs the plug-in before the first note.
    buffer.clear();
    core.processBlock (buffer, midi);
    // The host is advanced after each block so that a synced arpeggiator sees time move in step
    // with the audio.
    host.advance (blockSize, sampleRate);

    // For a 2 s window, total is 88200 samples, rendered as 172 full blocks and a last one of 136.
    // window is 17640 samples.
    const int total = (int) std::lround (windowSeconds * sampleRate);
    const int release = (int) std::lround (holdSeconds * sampleRate);
    const int window = (int) (0.4 * sampleRate);
    std::vector<double> squares;
    squares.reserve ((size_t) total);
    Rendering result;
    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min (blockSize, total - start);
        // Shrinks the buffer for the last partial block, and clear() then makes the input silent
        // for every block.
        buffer.setSize (2, length, false, false, true);
        buffer.clear();
        midi.clear();
        if (start == 0)
            for (int note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // The note-off goes into whichever block holds the release sample, at its offset there.
        // When holdSeconds equals windowSeconds, release equals total, which no block contains, so
        // the note is held to the end.
        if (release >= start && release < start + length)
            for (int note : notes)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), release - start);
        core.processBlock (buffer, midi);
        host.advance (length, sampleRate);

        for (int i = 0; i < length; ++i)
        {
            const double left = buffer.getSample (0, i), right = buffer.getSample (1, i);
            result.finite = result.finite && std::isfinite (left) && std::isfinite (right);
            result.peak = std::max ({ result.peak, std::abs (left), std::abs (right) });
            // Averages the two channels' squares, so identical channels give the same RMS as
            // either one alone.
            squares.push_back (0.5 * (left * left + right * right));
        }
    }
    // host is declared after core and is destroyed first, so the play head is cleared before that
    // happens.
    core.setPlayHead (nullptr);

    // windowSum is a running sum over the last window squares. Each step adds the newest square
    // and, once past index 17640, drops the one that left the window, so from index window-1 on it
    // covers exactly window samples. std::max with 0 absorbs a slightly negative sum left by
    // floating-point cancellation. If fewer than window samples were rendered, loudestWindowRms
    // stays 0.
    double sum = 0.0, windowSum = 0.0;
    for (size_t i = 0; i < squares.size(); ++i)
    {
        sum += squares[i];
        windowSum += squares[i];
        if (i >= (size_t) window)
            windowSum -= squares[i - (size_t) window];
        if (i + 1 >= (size_t) window)
            result.loudestWindowRms =
                std::max (result.loudestWindowRms, std::sqrt (std::max (0.0, windowSum) / window));
    }
    result.rms = std::sqrt (sum / (double) squares.size());
    return result;
}

// Floors the gain at 1e-12, so silence reads as -240 dB instead of minus infinity.
double decibels (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

// Rejects names that are empty, carry surrounding whitespace, start or end with a dot, contain
// path or wildcard characters, or use characters outside printable ASCII. It also rejects names
// whose part before the first dot is a reserved device name in any case, so con.txt fails.
bool isLegalFileName (const juce::String& name)
{
    if (name.isEmpty() || name != name.trim() || name.startsWithChar ('.') || name.endsWithChar ('.'))
        return false;
    if (name.containsAnyOf ("/\\:*?\"<>|"))
        return false;
    for (auto c : name)
        if (c < 32 || c > 126)
            return false;
    static const juce::StringArray reserved { "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                              "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                              "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    return ! reserved.contains (name.upToFirstOccurrenceOf (".", false, false), true);
}

juce::String label (const BankSound& sound)
{
    return sound.category + "\\" + sound.name;
}

//==============================================================================
TEST (FactoryBankDocument, HasTheBankStructure)
{
    const auto root = PresetFiles::loadFactoryBank();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "kiv");
    // Attributes are checked by index, so the writer must emit curprogram before version.
    ASSERT_EQ (root->getNumAttributes(), 2);
    EXPECT_EQ (root->getAttributeName (0), "curprogram");
    EXPECT_EQ (root->getAttributeValue (0), "0");
    EXPECT_EQ (root->getAttributeName (1), "version");
    EXPECT_EQ (root->getAttributeValue (1), "1");

    ASSERT_EQ (root->getNumChildElements(), 2);
    const auto* programs = root->getChildElement (0);
    const auto* midimap = root->getChildElement (1);
    EXPECT_EQ (programs->getTagName(), "programs");
    EXPECT_EQ (midimap->getTagName(), "midimap");

    ASSERT_EQ (midimap->getNumChildElements(), 1);
    const auto* map = midimap->getChildElement (0);
    EXPECT_EQ (map->getTagName(), "map");
    ASSERT_EQ (map->getNumAttributes(), 2);
    EXPECT_EQ (map->getAttributeName (0), "param");
    EXPECT_EQ (map->getAttributeValue (0), "10");
    EXPECT_EQ (map->getAttributeName (1), "controllernumber");
    EXPECT_EQ (map->getAttributeValue (1), "20");

    EXPECT_EQ (programs->getNumChildElements(), expectedPrograms);
    const auto order = bankAttributeOrder();
    ASSERT_EQ (order.size(), 47u);
    for (const auto* program : programs->getChildIterator())
    {
        const auto name = program->getStringAttribute ("programname");
        SCOPED_TRACE (name.toStdString());
        EXPECT_EQ (program->getTagName(), "program");
        EXPECT_EQ (program->getNumChildElements(), 0);
        // 49 attributes: programname, then category, then the 47 columns from bankAttributeOrder
        // in that order.
        ASSERT_EQ (program->getNumAttributes(), 49);
        EXPECT_EQ (program->getAttributeName (0), "programname");
        EXPECT_EQ (program->getAttributeName (1), "category");
        for (size_t i = 0; i < order.size(); ++i)
        {
            const auto attribute = program->getAttributeName ((int) i + 2);
            ASSERT_EQ (attribute, ParameterTable::get (order[i]).attribute);
            const auto text = program->getAttributeValue ((int) i + 2);
            const auto value = (float) text.getDoubleValue();
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << attribute << "=" << text;
            // The stored single-precision value, written with nine significant digits.
            EXPECT_EQ (text, juce::String::formatted ("%.9g", (double) value)) << attribute;
        }
    }
}

TEST (FactoryBankDocument, CategoriesAndNamesMakeLegalUniqueFiles)
{
    // Asserting the size first stops the loop from reporting on a bank that failed to load.
    ASSERT_EQ ((int) bank().size(), expectedPrograms);
    std::set<std::string> topFolders;
    std::set<std::string> names;
    for (const auto& sound : bank())
    {
        // A category has one or two backslash-separated levels, and each level must itself be a
        // legal folder name.
        const auto levels = juce::StringArray::fromTokens (sound.category, "\\", {});
        EXPECT_TRUE (levels.size() == 1 || levels.size() == 2) << label (sound);
        for (const auto& level : levels)
            EXPECT_TRUE (isLegalFileName (level)) << "category " << sound.category;
        topFolders.insert (levels[0].toStdString());

        EXPECT_TRUE (isLegalFileName (sound.name)) << label (sound);
        // The key lowercases only the name, so two names in one category that differ only in case
        // collide, as they would on a case-insensitive file system.
        EXPECT_TRUE (names.insert ((sound.category + "\\" + sound.name.toLowerCase()).toStdString()).second)
            << label (sound) << " appears twice";
    }
    EXPECT_EQ ((int) bankCategories().size(), expectedCategories);
    EXPECT_EQ ((int) topFolders.size(), expectedTopFolders);
}

TEST (FactoryBankDocument, NoTwoSoundsAreTheSame)
{
    // Compares the 47 stored values only, ignoring name and category. The map orders float vectors
    // lexicographically, so two sounds collide only when every value is exactly equal, and a
    // failed emplace returns the first sound for the message.
    const auto order = bankAttributeOrder();
    std::map<std::vector<float>, juce::String> seen;
    for (const auto& sound : bank())
    {
        std::vector<float> values;
        for (int index : order)
            values.push_back (sound.values[index]);
        const auto inserted = seen.emplace (values, label (sound));
        EXPECT_TRUE (inserted.second) << label (sound) << " has the values of " << inserted.first->second;
    }
}

//==============================================================================
// While these tests run, HOME points at a private folder: each processor writes
// its settings there and, the first time, the exported factory bank.
class FactoryBankSounds : public ::testing::TestWithParam<std::string>
{
public:
    // Runs once before any test of the suite. The JUCE runtime starts only after HOME is
    // redirected and XDG_CONFIG_HOME removed, so settings paths resolved from then on land under
    // the temporary folder.
    static void SetUpTestSuite()
    {
        savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        savedConfigHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("kiv-bank-test-home", {}, false);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    // Works in reverse order: the runtime stops while HOME still points at the temporary folder,
    // then the variables are restored, and then the folder is deleted.
    static void TearDownTestSuite()
    {
        juceRuntime.reset();
        restore ("HOME", savedHome);
        restore ("XDG_CONFIG_HOME", savedConfigHome);
        home.deleteRecursively();
    }

private:
    // An empty saved value is treated as unset, so a variable that was set but empty ends up
    // unset.
    static void restore (const char* variable, const juce::String& value)
    {
        if (value.isEmpty())
            unsetenv (variable);
        else
            setenv (variable, value.toRawUTF8(), 1);
    }

    static inline juce::File home;
    static inline juce::String savedHome, savedConfigHome;
    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
};

// Every sound of a category plays a held note and a short chord at velocity
// 100: audible, finite, no sample beyond full scale, and a held note about as
// loud as the category's other sounds.
TEST_P (FactoryBankSounds, PlayAudiblyWithoutClipping)
{
    // Each sound's loudest 0.4 s window in dB, kept for the balance check after the loop.
    std::vector<std::pair<juce::String, double>> loudness;
    for (const auto& sound : bank())
    {
        if (sound.category.toStdString() != GetParam())
            continue;
        SCOPED_TRACE (label (sound).toStdString());
        // Confirms readBank's zero-fill: these parameters must really be absent from every
        // program.
        for (int index : leftOutOfBank)
            ASSERT_FALSE (sound.hasAttribute[index]);

        // Basses are played two octaves below middle C, everything else from it.
        const int root = sound.category.startsWith ("Bass") ? 36 : 60;
        const double window = listenWindow (sound);

        // Hold and window are the same length, so the held note gets no note-off inside the
        // render.
        const auto note = play (sound, { root }, window, window);
        EXPECT_TRUE (note.finite);
        EXPECT_GT (note.rms, audibleRms) << "held note at " << decibels (note.rms) << " dBFS";
        EXPECT_LE (note.peak, 1.0) << "held note peaks at " << decibels (note.peak) << " dBFS";
        loudness.emplace_back (sound.name, decibels (note.loudestWindowRms));

        // A major triad plus the octave, released after at most one second but still measured over
        // the full window; with a 2 s window the note-offs land at sample 44100.
        const auto chord = play (sound, { root, root + 4, root + 7, root + 12 }, std::min (1.0, window), window);
        EXPECT_TRUE (chord.finite);
        EXPECT_GT (chord.rms, audibleRms) << "chord at " << decibels (chord.rms) << " dBFS";
        EXPECT_LE (chord.peak, 1.0) << "chord peaks at " << decibels (chord.peak) << " dBFS";
    }
    ASSERT_FALSE (loudness.empty());

    std::vector<double> levels;
    for (const auto& entry : loudness)
        levels.push_back (entry.second);
    // nth_element puts the upper median at index size/2. With four sounds that is the
    // third-quietest level, not the mean of the middle two.
    std::nth_element (levels.begin(), levels.begin() + (long) levels.size() / 2, levels.end());
    const double median = levels[levels.size() / 2];
    for (const auto& entry : loudness)
        EXPECT_NEAR (entry.second, median, balanceToleranceDb) << entry.first << " against its category";
}

// Keeps letters and digits, turns each run of other characters into one underscore and drops
// leading ones, so Keys & Organ becomes Keys_Organ. A trailing separator leaves a trailing
// underscore.
std::string testNameOf (const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    for (char c : info.param)
    {
        if (std::isalnum ((unsigned char) c))
            name += c;
        else if (! name.empty() && name.back() != '_')
            name += '_';
    }
    return name;
}

// ValuesIn calls bankCategories while tests are registered, so the bank is read before
// SetUpTestSuite redirects HOME.
INSTANTIATE_TEST_SUITE_P (Category, FactoryBankSounds, ::testing::ValuesIn (bankCategories()), testNameOf);
} // namespace
