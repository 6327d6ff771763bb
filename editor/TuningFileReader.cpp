/*
 * Turns a tuning file's text into a table of pitches in semitones, one per note. It starts from
 * equal tuning and overwrites only the notes whose lines pass every check. loadTuningFile reads
 * the file within a size bound and hands the table to the processor, and chooseAndLoadTuningFile
 * wraps that in a file dialog command.
 */
#include "TuningFileReader.h"

#include "DecimalText.h"
#include "DocumentFiles.h"
#include "KivCore.h"
#include "PresetFileCommands.h"

#include <cmath>

namespace
{
// The part of the text after the header, up to the next section.
bool findSection (const juce::String& text, const juce::String& header, juce::String& section)
{
    const int start = text.indexOfIgnoreCase (header);
    if (start < 0)
        return false;
    // The header is found case-blind at its first occurrence; a section with no later "[" runs to
    // the end of the text.
    section = text.substring (start + header.length()).upToFirstOccurrenceOf ("[", false, false);
    return true;
}

// A note number: a whole number, leading zeros allowed; -1 for anything else.
// Only the digits after the zeros are read, so that no run of digits
// overflows the int.
int noteIndex (const juce::String& text)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return -1;
    const auto digits = text.trimCharactersAtStart ("0");
    // An all-zero note such as "000" trims to empty and reads as 0; "0061" reads 61, while 1000 or
    // more gives -1.
    return digits.length() <= 3 ? digits.getIntValue() : -1;
}

// Text that begins with a number; anything else would read as 0.
bool beginsWithNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    // Accepts "5", "-5", "+.5" and ".5"; a sign alone, or "+-5", is refused.
    return juce::CharacterFunctions::isDigit (*p);
}
} // namespace

TuningFileReader::Table TuningFileReader::equalTuning()
{
    Table table {};
    for (size_t note = 0; note < table.size(); ++note)
        table[note] = (float) note;
    return table;
}

TuningFileReader::Table TuningFileReader::readTable (const juce::String& text)
{
    auto table = equalTuning();
    juce::String section;
    if (! findSection (text, "[Exact Tuning]", section) && ! findSection (text, "[Tuning]", section))
        return table;

    juce::StringArray lines;
    lines.addTokens (section, "\n", {});
    for (const auto& rawLine : lines)
    {
        const auto line = rawLine.trim();
        if (line.startsWithChar (';') || ! line.startsWith ("note"))
            continue;

        juce::StringArray parts;
        // Every "note" is removed, so "note 60 = 6050" splits into "60 " and " 6050".
        parts.addTokens (line.replace ("note", {}).trim(), "=", {});
        if (parts.size() < 2)
            continue;
        const int note = noteIndex (parts[0].trim());
        const auto value = parts[1].trim();
        if (note < 0 || ! beginsWithNumber (value))
            continue;

        const double cents = DecimalText::read (value);
        if (note < (int) table.size() && std::isfinite (cents) && cents >= 0.0 && cents <= maxCents)
            table[(size_t) note] = (float) cents / 100.0f;
    }
    return table;
}

void TuningFileReader::loadTuningFile (const juce::File& file, KivCore& processor)
{
    juce::MemoryBlock data;
    if (! DocumentFiles::readBounded (file, data, maxFileBytes))
        data.reset();
    processor.setTuningTable (readTable (juce::String::createStringFromData (data.getData(), (int) data.getSize())));
}

void TuningFileReader::resetTuning (KivCore& processor)
{
    processor.setTuningTable (equalTuning());
}

std::unique_ptr<FileCommand> TuningFileReader::chooseAndLoadTuningFile (KivCore& processor)
{
    return std::make_unique<FileCommand> (
        FileCommand::Dialog { "Please choose a tun file.", PresetFileCommands::getPresetDirectoryFile (processor),
                              "*.tun",
                              juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles },
        [&processor] (FileCommand&, const juce::File& chosen) { loadTuningFile (chosen, processor); });
}
