#pragma once

#include "CommandLineOptions.h"
#include "PluginLoader.h"

// The commands of kiv-host. Results go to standard output, errors to standard
// error; run() returns the process's exit code.
class HostApplication
{
public:
    enum ExitCode
    {
        success = 0,
        badArguments = 1,
        loadFailed = 2,
        stateMismatch = 3,
        fileFailed = 4,
        validationFailed = 5,
        editorFailed = 6
    };

    explicit HostApplication (const CommandLineOptions& options);

    int run();

private:
    int info();
    int render();
    int roundTrip();
    int validate();
    int damage();
    int editor();
    int midiMapping();
    int listPhrases();

    std::unique_ptr<juce::AudioPluginInstance> load();
    int readMidi (juce::MidiMessageSequence& sequence);
    static int fail (int code, const juce::String& message);

    const CommandLineOptions& options;
    PluginLoader loader;
};
