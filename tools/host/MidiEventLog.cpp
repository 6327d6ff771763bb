#include "MidiEventLog.h"

juce::String MidiEventLog::format (const std::vector<OfflineRenderer::MidiOutEvent>& events, double sampleRate)
{
    juce::String out;
    for (const auto& event : events)
    {
        const auto& m = event.message;
        out << juce::String (event.sample) << '\t' << juce::String ((double) event.sample / sampleRate, 6) << '\t'
            << juce::String::toHexString (m.getRawData(), m.getRawDataSize()) << '\t' << m.getDescription() << '\n';
    }
    return out;
}

bool MidiEventLog::write (const juce::File& file, const std::vector<OfflineRenderer::MidiOutEvent>& events,
                          double sampleRate, juce::String& error)
{
    if (! file.replaceWithText (format (events, sampleRate), false, false, "\n"))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
