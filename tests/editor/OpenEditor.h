#pragma once

#include "KivComponent.h"
#include "KivCore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// What a host hears of a processor: parameter values and the gestures around
// them, in order.
class HostLog : public juce::AudioProcessorListener
{
public:
    enum class Kind
    {
        value,
        begin,
        end
    };

    struct Event
    {
        Kind kind;
        int parameter;
        float value;

        bool operator== (const Event& other) const
        {
            return kind == other.kind && parameter == other.parameter && value == other.value;
        }
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameter, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameter) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameter) override;

    // The events about one parameter.
    std::vector<Event> about (int parameter) const;

    std::vector<Event> events;
};

std::ostream& operator<< (std::ostream& stream, const HostLog::Event& event);

// A processor with its editor open, as a host holds them, and the host's log
// of what the processor told it from the moment the editor opened.
class OpenEditor
{
public:
    // Values to set on the processor before the editor opens.
    explicit OpenEditor (const std::function<void (KivCore&)>& beforeOpening = {});
    ~OpenEditor();

    KivCore& core() { return *processor; }
    KivComponent& editor() { return *kivEditor; }
    KivScalableComponent& panel() { return kivEditor->getPanel(); }

    template <typename Control> Control& control (int parameter)
    {
        return dynamic_cast<Control&> (*panel().getControl (parameter));
    }

    void closeEditor();

    HostLog log;

private:
    std::unique_ptr<KivCore> processor;
    std::unique_ptr<KivComponent> kivEditor;
};
