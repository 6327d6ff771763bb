#pragma once

#include "EngineParameters.h"
#include "FileCommand.h"

#include <array>
#include <memory>

class KivCore;

// Microtuning files (.tun): the "note" lines of the "[Exact Tuning]" section,
// or of "[Tuning]" when there is none, each giving a MIDI note's pitch in
// cents above note 0. Every note a file does not set plays in equal tuning.
struct TuningFileReader
{
    using Table = std::array<float, EngineParameters::numNotes>;

    // Larger files are not read: no tuning file comes near this.
    static constexpr size_t maxFileBytes = 1024 * 1024;
    static constexpr double maxCents = 25600.0;

    static Table equalTuning();

    // The table a file's text describes.
    static Table readTable (const juce::String& text);

    // Reads the file into the processor's table; a file that cannot be read
    // or is larger than maxFileBytes leaves equal tuning.
    static void loadTuningFile (const juce::File& file, KivCore& processor);

    static void resetTuning (KivCore& processor);

    static std::unique_ptr<FileCommand> chooseAndLoadTuningFile (KivCore& processor);
};
