#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

// The parsed command line of kiv-host: a command, a plug-in and options.
class CommandLineOptions
{
public:
    // False with a message when the arguments (without the program name) are not usable.
    bool parse (const juce::StringArray& arguments, juce::String& error);

    static juce::String getUsage();

    juce::String command;
    juce::String target;
    juce::String lv2SearchPath;

    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> lengthSeconds; // by default the MIDI's length plus a second
    int bitsPerSample = 32;
    std::optional<double> tempo; // a playing transport when set
    bool offline = false;

    juce::String phrase;
    juce::File midiFile;
    juce::File outputFile;
    juce::File midiOutFile;
    juce::File loadStateFile;
    juce::File saveStateFile;
    std::vector<std::pair<double, juce::File>> statesDuringRender; // --load-state-at, in the given order

    juce::StringArray parameterValues; // "index=value" lists, in the given order
    std::optional<juce::int64> randomSeed;
    std::set<int> skippedParameters;

    // validate
    std::optional<juce::int64> seed; // by default one from the clock, printed
    int validationBlocks = 3000;
    double timeLimitSeconds = 150.0;
    juce::String injectedFault;
    bool panicBySingleValue = false;
    bool arpeggioAfterPanic = false;

    // damage
    int damagedBytes = 64;

    // editor
    juce::File resizedPictureFile;
    std::optional<juce::Point<int>> click;
    juce::File clickedPictureFile;
    int cornerDrag = 0;
    int reopenings = 1;

private:
    bool parseOption (const juce::String& option, const juce::String& value, juce::String& error);
    bool needsValue (const juce::String& option) const;
};
