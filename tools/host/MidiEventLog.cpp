/*
 * Turns the MIDI events a plug-in sent during a render into text, one tab-separated line per
 * event, and passes the whole text to OutputFile to write in one piece.
 */
#include "MidiEventLog.h"

#include "OutputFile.h"

juce::String MidiEventLog::format (const std::vector<OfflineRenderer::MidiOutEvent>& events, double sampleRate)
{
    juce::String out;
    for (const auto& event : events)
    {
        const auto& m = event.message;
        // The seconds column is the sample index divided by the rate, to six decimals: sample
        // 24000 at 48000 Hz prints as 0.500000.
        out << juce::String (event.sample) << '\t' << juce::String ((double) event.sample / sampleRate, 6) << '\t'
            << juce::String::toHexString (m.getRawData(), m.getRawDataSize()) << '\t' << m.getDescription() << '\n';
    }
    return out;
}

bool MidiEventLog::write (const juce::File& file, const std::vector<OfflineRenderer::MidiOutEvent>& events,
                          double sampleRate, juce::String& error)
{
    const auto text = format (events, sampleRate);
    return OutputFile::write (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), error);
}
