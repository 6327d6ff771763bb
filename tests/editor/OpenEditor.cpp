/*
 * Records the listener calls a host would get from the processor, in arrival order, and builds a
 * processor with its editor open, letting a callback change the processor before the editor is
 * created.
 */
#include "OpenEditor.h"

void HostLog::audioProcessorParameterChanged (juce::AudioProcessor*, int parameter, float value)
{
    // Value events keep the value; gesture events store 0 so equality checks compare against 0.
    events.push_back ({ Kind::value, parameter, value });
}

void HostLog::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameter)
{
    events.push_back ({ Kind::begin, parameter, 0.0f });
}

void HostLog::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameter)
{
    events.push_back ({ Kind::end, parameter, 0.0f });
}

std::vector<HostLog::Event> HostLog::about (int parameter) const
{
    std::vector<Event> result;
    for (const auto& e : events)
        if (e.parameter == parameter)
            result.push_back (e);
    return result;
}

std::ostream& operator<< (std::ostream& stream, const HostLog::Event& event)
{
    const char* kinds[] = { "value", "begin", "end" };
    // The names follow the enum's order: value, begin, end.
    return stream << kinds[(int) event.kind] << " " << event.parameter << " " << event.value;
}

OpenEditor::OpenEditor (const std::function<void (KivCore&)>& beforeOpening)
{
    processor = std::make_unique<KivCore>();
    if (beforeOpening)
        beforeOpening (*processor);
    kivEditor.reset (dynamic_cast<KivComponent*> (processor->createEditorIfNeeded()));
    // The listener is added after the editor exists, so the log holds only what comes after
    // opening.
    processor->addListener (&log);
}

OpenEditor::~OpenEditor()
{
    // The editor closes before the listener is removed, so anything sent while closing, such as a
    // gesture's end, still reaches the log.
    closeEditor();
    processor->removeListener (&log);
}

void OpenEditor::closeEditor()
{
    kivEditor.reset();
}
