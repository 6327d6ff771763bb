/*
 * Parses the tool's arguments into option fields: a command first, then at most one plug-in and
 * any number of options, each checked and stored by parseOption as it comes. An option takes its
 * value after '=' or from the next argument, except the two flags that needsValue names. After the
 * loop, parse checks what each command requires and which options must or must not be given
 * together. It reports the first problem in error and returns false.
 */
#include "CommandLineOptions.h"

#include "NumberText.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Relative paths are taken from the current working folder at parse time.
juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// parse accepts only these first words; phrases and help are the only ones that run without a
// plug-in.
const juce::StringArray commands { "info",   "render",      "roundtrip", "validate", "damage",
                                   "editor", "midimapping", "phrases",   "help" };
} // namespace

juce::String CommandLineOptions::getUsage()
{
    return "usage:\n"
           "  kiv-host info <plug-in> [--lv2-path FOLDERS]\n"
           "  kiv-host render <plug-in> --out FILE.wav [--phrase NAME | --midi FILE.mid]\n"
           "           [--rate HZ] [--block SAMPLES] [--length SECONDS] [--bits 32|24]\n"
           "           [--set INDEX=VALUE[,INDEX=VALUE...]]... [--tempo BPM] [--offline]\n"
           "           [--load-state FILE] [--load-state-at SECONDS:FILE]... [--save-state FILE]\n"
           "           [--midi-out FILE.txt] [--lv2-path FOLDERS]\n"
           "  kiv-host roundtrip <plug-in> [--set INDEX=VALUE,...]... [--random SEED] [--skip INDEX,...]\n"
           "           [--save-state FILE] [--rate HZ] [--block SAMPLES] [--lv2-path FOLDERS]\n"
           "  kiv-host validate <plug-in> [--seed N] [--blocks N] [--time-limit SECONDS]\n"
           "           [--inject nan|peak|held] [--panic press|set] [--arp-after-panic]\n"
           "           [--lv2-path FOLDERS]\n"
           "  kiv-host damage <plug-in> [--bytes N] [--lv2-path FOLDERS]\n"
           "  kiv-host editor <plug-in | standalone application> --out FILE.png [--drag-corner PIXELS]\n"
           "           [--click X,Y --out-clicked FILE.png] [--out-resized FILE.png] [--reopen N]\n"
           "           [--lv2-path FOLDERS]\n"
           "  kiv-host midimapping <plug-in.vst3>\n"
           "  kiv-host phrases\n"
           "\n"
           "<plug-in> is a .vst3 bundle, an LV2 bundle folder, an LV2 URI or a VST 2 .so file.\n"
           "--lv2-path lists folders holding LV2 bundles, separated by ':'.\n"
           "Parameter values are normalised (0 to 1). --tempo gives the plug-in a playing 4/4 transport.\n"
           "--load-state-at loads a state file while rendering, before the block that holds that time.\n"
           "--random sets every automatable parameter but the host's bypass; --skip leaves out\n"
           "indexes and ranges (such as 57-2136).\n"
           "validate drives the plug-in as hosts do, under load, with faults and bad input, and\n"
           "checks every block; --seed repeats a run, --blocks sets the length of its random part,\n"
           "--inject plants a fault to show that the checks catch it; --panic set sends \"Panic\" as\n"
           "one value instead of pressed and released; --arp-after-panic adds a check that a held\n"
           "arpeggio stays silent after \"Panic\" when its mode changes.\n"
           "damage loads the plug-in's saved state again with each bit of its last N bytes (64 by\n"
           "default) turned over in turn, the format wrapper's own data included, and plays a block\n"
           "after each; it passes when the plug-in survives them all.\n"
           "editor opens the plug-in's editor in a window on the X display (or starts the standalone\n"
           "application), writes a PNG of it, clicks at X,Y of the window and writes what it shows\n"
           "then, drags its corner PIXELS to the right with the pointer, then closes and opens it N\n"
           "times (default 1), printing the window's size at each step.\n"
           "midimapping asks a VST3 plug-in's edit controller which parameter each MIDI channel's\n"
           "controller drives, for channels -1 to 16 and 1000 and controller numbers -1 to 132 and\n"
           "1000, and prints the parameter's title, or \"none\" when it answers that there is none.\n"
           "Exit codes: 0 success, 1 bad arguments, 2 the plug-in did not load, 3 the state did not\n"
           "round-trip, 4 a file could not be read or written, 5 a validation check failed, 6 the\n"
           "editor did not show, resize or reopen.\n";
}

bool CommandLineOptions::needsValue (const juce::String& option) const
{
    // Only these two flags stand alone. Every other option, unknown ones included, takes the next
    // argument as its value, so "--foo x" consumes x before parseOption rejects --foo.
    return option != "--offline" && option != "--arp-after-panic";
}

bool CommandLineOptions::parse (const juce::StringArray& arguments, juce::String& error)
{
    if (arguments.isEmpty())
    {
        error = "no command given";
        return false;
    }

    // The command must be the first argument; a plug-in or an option in that place is reported as
    // an unknown command.
    command = arguments[0];
    // Matched exactly against the list, so case counts.
    if (! commands.contains (command))
    {
        error = "unknown command \"" + command + "\"";
        return false;
    }

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Anything not starting with "--" is the plug-in; a second one is an error rather than
        // replacing the first.
        if (! argument.startsWith ("--"))
        {
            if (target.isNotEmpty())
            {
                error = "more than one plug-in given: \"" + argument + "\"";
                return false;
            }
            target = argument;
            continue;
        }

        auto option = argument;
        juce::String value;
        // Split at the first '=', so "--set=3=0.5" gives option --set and value 3=0.5. This test
        // comes before needsValue, so "--offline=x" still sets the flag.
        if (argument.containsChar ('='))
        {
            option = argument.upToFirstOccurrenceOf ("=", false, false);
            value = argument.fromFirstOccurrenceOf ("=", false, false);
        }
        else if (needsValue (option))
        {
            // A value-taking option given as the last argument has nothing to take.
            if (i + 1 >= arguments.size())
            {
                error = option + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--out --rate" makes "--rate" the
            // output file's name.
            value = arguments[++i];
        }

        // Options are applied in order, so a repeated single-value option keeps its last value,
        // while --set, --load-state-at and --skip accumulate.
        if (! parseOption (option, value, error))
            return false;
    }

    const bool needsPlugin = command == "info" || command == "render" || command == "roundtrip" ||
                             command == "validate" || command == "damage" || command == "editor" ||
                             command == "midimapping";
    // Checked only after every option, so the plug-in may come anywhere among them.
    if (needsPlugin && target.isEmpty())
    {
        error = command + " needs a plug-in";
        return false;
    }
    // A default juce::File means --out was never given.
    if (command == "render" && outputFile == juce::File())
    {
        error = "render needs --out FILE.wav";
        return false;
    }
    if (command == "editor" && outputFile == juce::File())
    {
        error = "editor needs --out FILE.png";
        return false;
    }
    // Either both are given or neither, whatever the command.
    if (click.has_value() != (clickedPictureFile != juce::File()))
    {
        error = "give --click and --out-clicked together";
        return false;
    }
    if (phrase.isNotEmpty() && midiFile != juce::File())
    {
        error = "give either --phrase or --midi, not both";
        return false;
    }
    return true;
}

bool CommandLineOptions::parseOption (const juce::String& option, const juce::String& value, juce::String& error)
{
    double number = 0.0;
    // Sets a message such as: --rate needs a sample rate from 8000 to 768000 Hz, not "100". It
    // returns false, so each branch fails with return bad (...).
    const auto bad = [&] (const juce::String& what)
    {
        error = option + " needs " + what + ", not \"" + value + "\"";
        return false;
    };

    // Stored as given; the ':'-separated folder list is neither split nor checked here.
    if (option == "--lv2-path")
        lv2SearchPath = value;
    else if (option == "--rate")
    {
        // Each numeric option is parsed and range-checked before its field is touched, so a
        // rejected value leaves the previous one in place.
        if (! NumberText::parseFinite (value, number) || number < 8000.0 || number > 768000.0)
            return bad ("a sample rate from 8000 to 768000 Hz");
        sampleRate = number;
    }
    else if (option == "--block")
    {
        // The range check before the cast keeps the conversion to int defined.
        if (! NumberText::parseWhole (value, number) || number < 1.0 || number > 65536.0)
            return bad ("a block size from 1 to 65536 samples");
        blockSize = (int) number;
    }
    else if (option == "--length")
    {
        // The length must be above zero, not merely non-negative.
        if (! NumberText::parseFinite (value, number) || number <= 0.0 || number > 3600.0)
            return bad ("a length in seconds, above 0 and at most 3600");
        lengthSeconds = number;
    }
    else if (option == "--bits")
    {
        if (! NumberText::parseWhole (value, number) || (number != 32.0 && number != 24.0))
            return bad ("32 or 24");
        bitsPerSample = (int) number;
    }
    else if (option == "--tempo")
    {
        if (! NumberText::parseFinite (value, number) || number < 1.0 || number > 999.0)
            return bad ("a tempo from 1 to 999 beats per minute");
        tempo = number;
    }
    else if (option == "--offline")
        offline = true;
    else if (option == "--phrase")
        phrase = value;
    else if (option == "--midi")
        midiFile = fileArgument (value);
    else if (option == "--out")
        outputFile = fileArgument (value);
    else if (option == "--midi-out")
        midiOutFile = fileArgument (value);
    else if (option == "--load-state")
        loadStateFile = fileArgument (value);
    else if (option == "--save-state")
        saveStateFile = fileArgument (value);
    else if (option == "--load-state-at")
    {
        // Split at the first ':', so the file path itself may hold colons: "2.5:a:b.state" loads
        // a:b.state at 2.5 seconds. With no ':' at all the path comes out empty and the value is
        // rejected.
        const auto seconds = value.upToFirstOccurrenceOf (":", false, false);
        const auto path = value.fromFirstOccurrenceOf (":", false, false);
        if (! NumberText::parseFinite (seconds, number) || number < 0.0 || number > 3600.0 || path.isEmpty())
            return bad ("a time from 0 to 3600 seconds and a file, as SECONDS:FILE");
        // Each occurrence adds one entry, in the order given.
        statesDuringRender.emplace_back (number, fileArgument (path));
    }
    else if (option == "--set")
        parameterValues.add (value);
    else if (option == "--random" || option == "--seed")
    {
        // Whole numbers a double holds exactly, so the cast is defined.
        if (! NumberText::parseWhole (value, number) || std::abs (number) > 9.0e15)
            return bad ("a whole number");
        (option == "--seed" ? seed : randomSeed) = (juce::int64) number;
    }
    else if (option == "--blocks")
    {
        // Zero is allowed here, unlike for --bytes.
        if (! NumberText::parseWhole (value, number) || number < 0.0 || number > 1.0e7)
            return bad ("a number of blocks from 0 to 10000000");
        validationBlocks = (int) number;
    }
    else if (option == "--bytes")
    {
        if (! NumberText::parseWhole (value, number) || number < 1.0 || number > 1.0e6)
            return bad ("a number of bytes from 1 to 1000000");
        damagedBytes = (int) number;
    }
    else if (option == "--time-limit")
    {
        if (! NumberText::parseFinite (value, number) || number <= 0.0 || number > 86400.0)
            return bad ("a time in seconds, above 0 and at most 86400");
        timeLimitSeconds = number;
    }
    else if (option == "--inject")
    {
        // Values are compared exactly, so case matters: "NaN" is rejected.
        if (value != "nan" && value != "peak" && value != "held")
            return bad ("nan, peak or held");
        injectedFault = value;
    }
    else if (option == "--panic")
    {
        if (value != "press" && value != "set")
            return bad ("press or set");
        // Only "set" selects the single value; "press" leaves it false.
        panicBySingleValue = value == "set";
    }
    else if (option == "--arp-after-panic")
        arpeggioAfterPanic = true;
    else if (option == "--out-resized")
        resizedPictureFile = fileArgument (value);
    else if (option == "--out-clicked")
        clickedPictureFile = fileArgument (value);
    else if (option == "--click")
    {
        // With no comma the whole value becomes X and Y is empty, which is why the condition tests
        // for the comma first.
        const auto xText = value.upToFirstOccurrenceOf (",", false, false);
        const auto yText = value.fromFirstOccurrenceOf (",", false, false);
        double y = 0.0;
        if (! value.containsChar (',') || ! NumberText::parseWhole (xText, number) ||
            ! NumberText::parseWhole (yText, y) || number < 0.0 || y < 0.0 || number > 4000.0 || y > 4000.0)
            return bad ("a point of the window as X,Y in whole pixels from 0 to 4000");
        click = juce::Point<int> ((int) number, (int) y);
    }
    else if (option == "--drag-corner")
    {
        // Unlike the other pixel values, negative numbers pass here.
        if (! NumberText::parseWhole (value, number) || std::abs (number) > 4000.0)
            return bad ("a whole number of pixels from -4000 to 4000");
        cornerDrag = (int) number;
    }
    else if (option == "--reopen")
    {
        if (! NumberText::parseWhole (value, number) || number < 0.0 || number > 1000.0)
            return bad ("a number of times from 0 to 1000");
        reopenings = (int) number;
    }
    else if (option == "--skip")
    {
        // Each comma-separated item is an index or an inclusive range: "3,57-60" skips 3, 57, 58,
        // 59 and 60. The set keeps overlapping ranges from adding duplicates.
        for (const auto& item : juce::StringArray::fromTokens (value, ",", {}))
        {
            // A single index or a range such as 57-2136.
            double last = 0.0;
            const auto firstText = item.upToFirstOccurrenceOf ("-", false, false);
            // Without '-' the item is its own last index, so a single index becomes a range of
            // one.
            const auto lastText = item.containsChar ('-') ? item.fromFirstOccurrenceOf ("-", false, false) : firstText;
            // A range that runs backwards, such as 9-3, is rejected; the upper bound of 1000000
            // also bounds the insertion loop.
            if (! NumberText::parseWhole (firstText, number) || ! NumberText::parseWhole (lastText, last) ||
                number < 0.0 || last < number || last > 1.0e6)
                return bad ("parameter indexes or ranges (such as 57-2136) separated by commas");
            for (int index = (int) number; index <= (int) last; ++index)
                skippedParameters.insert (index);
        }
    }
    else
    {
        // Every recognised option is handled above; anything else ends parsing with this error.
        error = "unknown option " + option;
        return false;
    }
    return true;
}
