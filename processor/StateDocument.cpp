/*
 * Builds and reads the sound's state document. create() writes a "kiv" root whose single
 * "programs" entry holds the program record, tuning table and voice tunings, then adds the MIDI
 * map. restore() clears the voice tunings, reads the chosen program back and then the MIDI map.
 * Engine tables change only under the processor's callback lock.
 */
#include "StateDocument.h"

#include "EngineParameters.h"
#include "Program.h"
#include "XmlNumber.h"

#include <juce_audio_processors/juce_audio_processors.h>

StateDocument::StateDocument (juce::AudioProcessor& processorToUse, Program& programToUse,
                              EngineParameters& paramsToUse)
    : processor (processorToUse), program (programToUse), params (paramsToUse)
{
}

juce::XmlElement StateDocument::create() const
{
    juce::XmlElement root ("kiv");
    root.setAttribute ("curprogram", 0);
    root.setAttribute ("version", XmlNumber::format (1.1));

    auto programElement = std::make_unique<juce::XmlElement> ("program");
    program.writeToXml (*programElement);
    programElement->addChildElement (params.createTuningTableXml().release());
    programElement->addChildElement (params.voiceTunings.createXml().release());

    root.createNewChildElement ("programs")->addChildElement (programElement.release());
    program.createMidiMapXml (root);
    return root;
}

bool StateDocument::restore (const juce::XmlElement* root, const juce::String& name)
{
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        // Cleared first, so a null or foreign document, or one without voice tunings, keeps none
        // from the previous sound; that is why such documents still return true.
        params.voiceTunings.reset();
    }

    if (root == nullptr || ! root->hasTagName ("kiv"))
        return true;

    const auto version = (float) XmlNumber::read (*root, "version", 1.0);
    if (const auto* programs = root->getChildByName ("programs"))
    {
        const int count = programs->getNumChildElements();
        if (count == 0)
            return false;

        const int n = root->getIntAttribute ("curprogram", 0);
        // An out-of-range index falls back to the first program: with curprogram 3 and two
        // programs, entry 0 is read.
        const auto* chosen = programs->getChildElement (n >= 1 && n <= count - 1 ? n : 0);

        program.restoreFromXml (*chosen, version);
        if (name.isNotEmpty())
            program.setName (name);
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            params.restoreTuningTableFromXml (*chosen);
            params.voiceTunings.restoreFromXml (*chosen);
        }
        processor.setCurrentProgram (0);
    }
    program.restoreMidiMapFromXml (*root);
    return true;
}
