/*
 * Holds one sound's state: it starts from the table's startup values with no controller mapped,
 * writes its saved parameters in the table's writer order and reads them back clamped to 0..1,
 * honouring the arpeggiator settings lock and the document version. Name and path are guarded by a
 * spin lock; parameters and map entries are relaxed atomics.
 */
#include "Program.h"

#include "ParameterTable.h"
#include "XmlNumber.h"

#include <cmath>

Program::Program() : name ("Startup")
{
    // Each parameter takes the table's startup value, and the map is cleared so no controller is
    // mapped.
    for (int i = 0; i < numParameters; ++i)
        setParameter (i, ParameterTable::get (i).startupValue);
    clearMidiMap();
}

juce::String Program::getName() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return name;
}

void Program::setName (const juce::String& newName)
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    name = newName;
}

juce::String Program::getPath() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return path;
}

void Program::setPath (const juce::String& newPath)
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    path = newPath;
}

void Program::clearMidiMap()
{
    // An entry of 0 means unmapped; the writer skips such entries.
    for (auto& entry : midiMap)
        entry.store (0, std::memory_order_relaxed);
}

void Program::createMidiMapXml (juce::XmlElement& root) const
{
    auto* map = root.createNewChildElement ("midimap");
    for (int c = 0; c < midiMapSize; ++c)
    {
        // Controller 0 is written when mapped, but the reader only takes controllers 1 to 255.
        if (const int index = getMidiMapEntry (c); index != 0)
        {
            auto* entry = map->createNewChildElement ("map");
            entry->setAttribute ("param", index);
            entry->setAttribute ("controllernumber", c);
        }
    }
}

void Program::restoreMidiMapFromXml (const juce::XmlElement& root)
{
    const auto* map = root.getChildByName ("midimap");
    if (map == nullptr)
        return;

    for (const auto* entry : map->getChildIterator())
    {
        const int controller = entry->getIntAttribute ("controllernumber", 0);
        // A missing controller number reads as 0 and is skipped; controllers the document does not
        // name keep their entries.
        if (controller >= 1 && controller < midiMapSize)
            setMidiMapEntry (controller, entry->getIntAttribute ("param", 0));
    }
}

void Program::writeToXml (juce::XmlElement& program) const
{
    program.setAttribute ("path", getPath());
    program.setAttribute ("programname", getName());
    for (int i = 0; i < ParameterTable::numSavedParameters; ++i)
    {
        const int index = ParameterTable::writerOrder[i];
        // Following the writer order gives every document the same attribute order.
        program.setAttribute (ParameterTable::get (index).attribute, XmlNumber::format ((double) getParameter (index)));
    }
}

void Program::restoreFromXml (const juce::XmlElement& program, float version)
{
    // An element with another tag leaves the program as it is.
    if (! program.hasTagName ("program"))
        return;

    setName (program.getStringAttribute ("programname", "Not Saved"));
    // A path already set is kept; the document's path is taken only when none is set.
    if (getPath().isEmpty())
        setPath (program.getStringAttribute ("path"));

    // Read once before the loop, so if the lock itself is restored it does not change which rows
    // this load skips.
    const bool arpSettingsLocked = getParameter (arpsettingslock) >= 0.5f;

    for (int i = 0; i < ParameterTable::numSavedParameters; ++i)
    {
        const int index = ParameterTable::writerOrder[i];
        const auto& info = ParameterTable::get (index);
        if (info.lockedByArpSettings && arpSettingsLocked)
            continue;

        // Hosts expect normalised values; a document may hold any number.
        float value =
            juce::jlimit (0.0f, 1.0f, (float) XmlNumber::read (program, info.attribute, (double) info.missingValue));

        // Older documents knew three special modes; their values map onto the first three.
        if (index == arpspecialmode && version < 1.1f)
            value = std::floor (2.0f * value + 0.5f) / 3.0f;

        // For a version below 1.1 the special mode was remapped above: a stored 0.5 becomes
        // floor(1.5) / 3 = 1/3, and 1.0 becomes 2/3.
        setParameter (index, value);
    }

    // These two are cleared whatever the document held, so a load never leaves them set.
    setParameter (lfomanualtrigger, 0.0f);
    setParameter (panic, 0.0f);
}
