/*
 * Runs kiv-host's commands. Each command locates or loads a plug-in through the shared
 * PluginLoader, drives it with a helper class, and turns every failure into a message on standard
 * error plus an ExitCode. run() picks the command by its exact name. info, render, roundtrip,
 * damage and the hosted editor check go through load(), which locates the plug-in and then creates
 * an instance at the options' sample rate and block size. Result lines go to standard output with
 * tab-separated fields. The options are held by reference, so the CommandLineOptions must outlive
 * the HostApplication.
 */
#include "HostApplication.h"

#include "HostedEditorCheck.h"
#include "MidiEventLog.h"
#include "MidiFileLoader.h"
#include "OfflineRenderer.h"
#include "OutputFile.h"
#include "ParameterAssignments.h"
#include "PhraseLibrary.h"
#include "PluginInfoPrinter.h"
#include "PluginValidator.h"
#include "StandaloneEditorCheck.h"
#include "StateDamage.h"
#include "StateFile.h"
#include "StateRoundTrip.h"
#include "Vst3MidiMapping.h"
#include "WavFileWriter.h"

#include <iostream>

namespace
{
// Added to the MIDI's end time when no length is given, so notes still sounding at the end can
// ring out.
constexpr double releaseTailSeconds = 1.0;

// Flushing after every write keeps already printed lines even if the plug-in later brings the
// process down.
void print (const juce::String& text)
{
    std::cout << text.toStdString() << std::flush;
}

// Every list is parsed into the same assignments, in order; the first bad list stops parsing and
// leaves its message in error.
bool parseAssignments (const juce::StringArray& lists, ParameterAssignments& assignments, juce::String& error)
{
    for (const auto& list : lists)
        if (! assignments.parse (list, error))
            return false;
    return true;
}
} // namespace

HostApplication::HostApplication (const CommandLineOptions& o) : options (o) {}

// Commands are matched exactly and case-sensitively.
int HostApplication::run()
{
    if (options.command == "info")
        return info();
    if (options.command == "render")
        return render();
    if (options.command == "roundtrip")
        return roundTrip();
    if (options.command == "validate")
        return validate();
    if (options.command == "damage")
        return damage();
    if (options.command == "editor")
        return editor();
    if (options.command == "midimapping")
        return midiMapping();
    if (options.command == "phrases")
        return listPhrases();

    // An empty or unknown command prints the usage text and still exits with success.
    print (CommandLineOptions::getUsage());
    return success;
}

// Returns the code it is given, so a caller can report and exit in one return statement.
int HostApplication::fail (int code, const juce::String& message)
{
    std::cerr << "kiv-host: " << message.toStdString() << std::endl;
    return code;
}

// Returns null after the error has already been printed, so callers only return loadFailed and add
// no message of their own.
std::unique_ptr<juce::AudioPluginInstance> HostApplication::load()
{
    juce::String error;
    if (! loader.locate (options.target, options.lv2SearchPath, error))
    {
        fail (loadFailed, error);
        return nullptr;
    }
    auto instance = loader.createInstance (options.sampleRate, options.blockSize, error);
    if (instance == nullptr)
        fail (loadFailed, error);
    return instance;
}

int HostApplication::info()
{
    auto instance = load();
    if (instance == nullptr)
        return loadFailed;
    print (PluginInfoPrinter::describe (*instance));
    return success;
}

int HostApplication::listPhrases()
{
    print (PhraseLibrary::getNames().joinIntoString ("\n") + "\n");
    return success;
}

int HostApplication::readMidi (juce::MidiMessageSequence& sequence)
{
    juce::String error;
    // A MIDI file takes precedence over a phrase; a default-constructed File means no file was
    // given.
    if (options.midiFile != juce::File())
        return MidiFileLoader::load (options.midiFile, sequence, error) ? success : fail (fileFailed, error);

    // Without a phrase name the demo phrase is used; an unknown name puts every available phrase
    // name in the error.
    const auto name = options.phrase.isNotEmpty() ? options.phrase : juce::String ("demo");
    if (! PhraseLibrary::create (name, sequence))
        return fail (badArguments,
                     "no phrase \"" + name + "\"; there are " + PhraseLibrary::getNames().joinIntoString (", "));
    return success;
}

int HostApplication::render()
{
    juce::MidiMessageSequence sequence;
    // The MIDI is read before anything is loaded, so bad input fails before the plug-in is
    // created.
    if (const int code = readMidi (sequence); code != success)
        return code;

    ParameterAssignments assignments;
    juce::String error;
    if (! parseAssignments (options.parameterValues, assignments, error))
        return fail (badArguments, error);

    auto instance = load();
    if (instance == nullptr)
        return loadFailed;

    // The state file goes in before the assignments, so explicit parameter values override those
    // stored in the state.
    if (options.loadStateFile != juce::File() && ! StateFile::load (*instance, options.loadStateFile, error))
        return fail (fileFailed, error);
    if (! assignments.apply (*instance, error))
        return fail (badArguments, error);

    OfflineRenderer::Settings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    // For example, a sequence whose last event is at 4.0 s renders 5.0 s when no length is given.
    settings.lengthSeconds = options.lengthSeconds.value_or (sequence.getEndTime() + releaseTailSeconds);
    settings.nonRealtime = options.offline;
    // The transport only plays when a tempo was given; otherwise the tempo is filled with 120 but
    // transport stays false.
    settings.transport = options.tempo.has_value();
    settings.tempo = options.tempo.value_or (120.0);
    juce::String stateError;
    // Each file is captured by copy and stateError by reference, so all scheduled loads share one
    // error. After the first failure, later loads are skipped, and the render is reported as
    // failed only once it has finished.
    for (const auto& [seconds, file] : options.statesDuringRender)
        settings.actions.emplace_back (seconds,
                                       [&stateError, file = file] (juce::AudioPluginInstance& plugin)
                                       {
                                           if (stateError.isEmpty())
                                               StateFile::load (plugin, file, stateError);
                                       });

    const auto result = OfflineRenderer (settings).render (*instance, sequence);
    if (stateError.isNotEmpty())
        return fail (fileFailed, stateError);

    // Outputs are written in a fixed order: WAV, then MIDI log, then saved state. A failure stops
    // the later ones and leaves earlier files in place.
    if (! WavFileWriter::write (options.outputFile, result.audio, settings.sampleRate, options.bitsPerSample, error))
        return fail (fileFailed, error);
    if (options.midiOutFile != juce::File() &&
        ! MidiEventLog::write (options.midiOutFile, result.midiOut, settings.sampleRate, error))
        return fail (fileFailed, error);
    if (options.saveStateFile != juce::File() && ! StateFile::save (*instance, options.saveStateFile, error))
        return fail (fileFailed, error);

    juce::String report;
    // Each line is a name and a value separated by a tab. Seconds are sample counts divided by the
    // sample rate; for example, 240000 samples at 48000 Hz give 5.000000.
    report << "audioSeconds\t" << juce::String ((double) result.audio.getNumSamples() / settings.sampleRate, 6) << '\n'
           << "processedSeconds\t" << juce::String ((double) result.samplesProcessed / settings.sampleRate, 6) << '\n'
           << "processBlockSeconds\t" << juce::String (result.processSeconds, 6) << '\n'
           << "realTimeFactor\t" << juce::String (result.getRealTimeFactor(), 2) << '\n'
           << "cpuRealTimeFactor\t" << juce::String (result.getCpuRealTimeFactor(), 2) << '\n'
           << "midiOutEvents\t" << juce::String ((int) result.midiOut.size()) << '\n'
           << "hostNotifications\t" << juce::String (result.hostNotifications) << '\n';
    print (report);
    return success;
}

int HostApplication::roundTrip()
{
    ParameterAssignments assignments;
    juce::String error;
    if (! parseAssignments (options.parameterValues, assignments, error))
        return fail (badArguments, error);

    auto original = load();
    if (original == nullptr)
        return loadFailed;

    // Random values go on first and explicit assignments after, so a value given on the command
    // line wins over the random one for the same parameter.
    if (options.randomSeed.has_value())
    {
        // The host's own bypass switch and controls that are no part of the
        // plug-in's sound (such as VST3's MIDI controller stand-ins) stay as they are.
        auto skipped = options.skippedParameters;
        for (const auto* parameter : original->getParameters())
            if (! parameter->isAutomatable() || parameter == original->getBypassParameter())
                skipped.insert (parameter->getParameterIndex());

        // The seed makes the random values repeatable; the count covers every parameter index,
        // with those in skipped excluded.
        const auto random =
            ParameterAssignments::random (*options.randomSeed, original->getParameters().size(), skipped);
        if (! random.apply (*original, error))
            return fail (badArguments, error);
    }
    if (! assignments.apply (*original, error))
        return fail (badArguments, error);

    StateRoundTrip roundTrip (loader, options.sampleRate, options.blockSize);
    juce::StringArray differences;
    // A run that cannot complete is reported as loadFailed; a completed run with differences is
    // reported below as stateMismatch.
    if (! roundTrip.run (*original, differences, error))
        return fail (loadFailed, error);

    // The saved state is written even when parameters differ, so a mismatch can be examined from
    // the file.
    if (options.saveStateFile != juce::File() &&
        ! OutputFile::write (options.saveStateFile, roundTrip.getSavedState(), error))
        return fail (fileFailed, error);

    if (! differences.isEmpty())
    {
        // The individual differences go to standard error, one per line, before the summary
        // message.
        std::cerr << differences.joinIntoString ("\n").toStdString() << std::endl;
        return fail (stateMismatch,
                     juce::String (differences.size()) + " parameter(s) differ after the state round trip");
    }

    print ("roundtrip\tok\t" + juce::String (original->getParameters().size()) + " parameters\n");
    return success;
}

int HostApplication::validate()
{
    juce::String error;
    if (! loader.locate (options.target, options.lv2SearchPath, error))
        return fail (loadFailed, error);

    PluginValidator::Settings settings;
    // Without a given seed, the clock's milliseconds modulo one billion are used, so the printed
    // seed is always below 1000000000.
    settings.seed = options.seed.value_or (juce::Time::currentTimeMillis() % 1000000000);
    settings.blocks = options.validationBlocks;
    settings.timeLimitSeconds = options.timeLimitSeconds;
    settings.injectedFault = options.injectedFault;
    // A run cut short by the time limit is given the same exit code as any other validation
    // failure.
    settings.timeLimitExitCode = validationFailed;
    settings.panicBySingleValue = options.panicBySingleValue;
    settings.arpeggioAfterPanic = options.arpeggioAfterPanic;

    // The seed comes first, so that even a crash leaves it to repeat the run with.
    print ("validate\tseed\t" + juce::String (settings.seed) + "\t" + loader.getDescription().pluginFormatName + "\t" +
           loader.getDescription().name + "\n");

    // Each validator line is printed and flushed as it arrives, so progress up to a crash remains
    // visible.
    PluginValidator validator (loader, settings, [] (const juce::String& line) { print (line + "\n"); });
    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::String failure;
    const bool passed = validator.run (failure);
    // Elapsed time is taken around run() only, converted from milliseconds to seconds for the
    // summary.
    print (validator.summarise (passed, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0) + "\n");

    return passed ? success : fail (validationFailed, "validate: FAIL: " + failure);
}

int HostApplication::damage()
{
    auto instance = load();
    if (instance == nullptr)
        return loadFailed;

    // The state is captured only after settle() has run the instance at the options' rate and
    // block size.
    OfflineRenderer::settle (*instance, options.sampleRate, options.blockSize);
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    const auto damaged = StateDamage::flipEachBit (saved, options.damagedBytes);

    // Only surviving counts: a damaged state may hold any value, and so sound like anything.
    OfflineRenderer::prepare (*instance, options.sampleRate, options.blockSize);
    // At least one channel is allocated, so a plug-in with no audio buses still gets a buffer.
    const int channels = juce::jmax (1, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    // Each damaged state is loaded, then one block is processed on a cleared buffer with a note-on
    // for note 60; getting through every state is the pass.
    for (const auto& state : damaged)
    {
        instance->setStateInformation (state.getData(), (int) state.getSize());
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        buffer.clear();
        instance->processBlock (buffer, midi);
        // Running the message loop for a millisecond delivers whatever the plug-in posted while
        // taking the damaged state.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    instance->releaseResources();

    print ("damage\tok\t" + juce::String ((int) damaged.size()) + " states\n");
    return success;
}

int HostApplication::editor()
{
    X11Display display;
    juce::String error;
    if (! display.open (error))
        return fail (editorFailed, error);

    EditorCheckSettings settings;
    settings.picture = options.outputFile;
    settings.resizedPicture = options.resizedPictureFile;
    settings.cornerDrag = options.cornerDrag;
    settings.click = options.click;
    settings.clickedPicture = options.clickedPictureFile;
    settings.reopenings = options.reopenings;
    settings.report = [] (const juce::String& line) { print ("editor\t" + line + "\n"); };

    // The target is resolved against the working directory. What
    // isStandaloneEditorCheck::isApplication accepts is checked as a standalone program; anything
    // else is loaded as a plug-in.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (options.target);
    if (StandaloneEditorCheck::isApplication (target))
    {
        StandaloneEditorCheck check (target, display);
        return check.run (settings, error) ? success : fail (editorFailed, error);
    }

    auto instance = load();
    if (instance == nullptr)
        return loadFailed;
    HostedEditorCheck check (*instance, display);
    return check.run (settings, error) ? success : fail (editorFailed, error);
}

int HostApplication::midiMapping()
{
    Vst3MidiMapping mapping;
    juce::String error;
    // The target is resolved against the working directory, as in editor().
    if (! mapping.open (juce::File::getCurrentWorkingDirectory().getChildFile (options.target), error))
        return fail (loadFailed, error);

    // Every channel and controller number VST3 defines (controllers up to 132,
    // quarter frame), with -1, one more channel and 1000 beyond them.
    juce::Array<int> channels, controllers;
    // Channels -1 to 16 are 18 values and controllers -1 to 132 are 134; with 1000 added to each
    // list, the report has 19 × 135 = 2565 lines.
    for (int channel = -1; channel <= 16; ++channel)
        channels.add (channel);
    for (int controller = -1; controller <= 132; ++controller)
        controllers.add (controller);
    channels.add (1000);
    controllers.add (1000);

    juce::String report;
    // A channel and controller pair with no assigned parameter prints none.
    for (const int channel : channels)
        for (const int controller : controllers)
            report << "midimapping\t" << channel << '\t' << controller << '\t'
                   << mapping.getAssignedParameter (channel, controller).value_or ("none") << '\n';
    print (report);
    return success;
}
