/*
 * Builds the panel's fixed table of control placements once and answers lookups into it. Small
 * helpers stamp the standard sizes: faders are 60 by 113, levers 15 by 40 and LEDs 42 by 62.
 * makePlacements lists the controls in the order the panel adds them, find scans that list for a
 * parameter's entry, and menuOrder gives a list control's item ids in the order its menu shows
 * them. Item ids come from the parameter table's step count, except for the LFO waveform, whose
 * order is fixed here.
 */
#include "PanelLayout.h"

#include "ParameterTable.h"

namespace
{
using Placement = PanelLayout::Placement;
using Slot = PanelLayout::Slot;

// Every fader has the same size, so only its top-left corner changes from one call to the next.
Placement fader (int parameter, int x, int y)
{
    return { Slot::parameter, parameter, { x, y, 60, 113 } };
}

Placement lever (int parameter, int x, int y)
{
    return { Slot::parameter, parameter, { x, y, 15, 40 } };
}

// Only LED placements set a cap kind. Every other placement keeps noCap.
Placement led (int parameter, int x, int y, int capKind)
{
    return { Slot::parameter, parameter, { x, y, 42, 62 }, capKind };
}

// A non-null caption marks a button that is drawn as text instead of as an LED.
Placement textButton (int parameter, juce::Rectangle<int> bounds, const char* caption, bool momentary = false)
{
    return { Slot::parameter, parameter, bounds, PanelLayout::noCap, caption, momentary };
}

// A list takes whatever bounds it is given. Its ids come from menuOrder, not from this table.
Placement list (int parameter, juce::Rectangle<int> bounds)
{
    return { Slot::parameter, parameter, bounds };
}

// Readouts edit no parameter, so their parameter is -1. find never returns them anyway, because it
// also requires Slot::parameter.
Placement readout (Slot slot, juce::Rectangle<int> bounds)
{
    return { slot, -1, bounds };
}

// Only master fine tune uses this, so it is the one fader that a double-click returns to 0.5.
Placement centringFader (int parameter, int x, int y)
{
    auto placement = fader (parameter, x, y);
    placement.doubleClickCentres = true;
    return placement;
}

// Cap kinds passed to led. The LEDs below use all three.
constexpr int silver = 0, yellow = 1, orange = 2;

// Order matters here: each later entry lies above the earlier ones, so where two sets of bounds
// overlap, the later control takes the click. The SC entry is written out in full because it is a
// slot rather than a parameter, yet it still needs a caption and the momentary flag.
juce::Array<Placement> makePlacements()
{
    return {
        fader (dcolfovalue, 29, 88),
        fader (dcopwmvalue, 75, 88),
        lever (dcopwmmode, 131, 119),
        led (dcopulseenabled, 174, 100, silver),
        led (dcosawenabled, 208, 100, yellow),
        led (dcosuboscenabled, 242, 100, orange),
        fader (dcosuboscvolume, 288, 88),
        fader (dconoisevolume, 334, 88),
        fader (hpfvalue, 405, 88),
        fader (filtercutoff, 476, 88),
        fader (filterresonance, 522, 88),
        lever (filterenvelopemode, 577, 119),
        fader (filterenvelopevalue, 630, 88),
        fader (filtermodulationvalue, 677, 88),
        fader (filterkeyboardvalue, 722, 88),
        fader (volume, 29, 256),
        centringFader (masterfinetune, 100, 256),
        lever (octavetranspose, 172, 285),
        lever (vcamode, 230, 285),
        fader (adsrattack, 293, 256),
        fader (adsrdecay, 338, 256),
        fader (adsrsustain, 385, 256),
        fader (adsrrelease, 430, 256),
        fader (lforate, 502, 256),
        fader (lfodelaytime, 546, 256),
        lever (lfotriggermode, 602, 285),
        readout (Slot::lfoRateReadout, { 605, 334, 78, 18 }),
        readout (Slot::masterTuneReadout, { 160, 334, 50, 18 }),
        list (lfowaveform, { 646, 266, 38, 18 }),
        { Slot::voiceTuningButton, -1, { 210, 10, 30, 22 }, PanelLayout::noCap, "SC", true },
        textButton (lfomanualtriggerenabled, { 646, 310, 38, 18 }, "MAN"),
        textButton (lfoinverted, { 646, 288, 38, 18 }, "INV"),
        led (chorus1enable, 700, 267, yellow),
        led (chorus2enable, 734, 267, orange),
        led (arpenabled, 545, 422, silver),
        led (arpsyncenabled, 579, 422, silver),
        lever (arpmode, 625, 450),
        lever (arprange, 680, 450),
        fader (arprate, 717, 422),
        readout (Slot::arpRateReadout, { 551, 500, 50, 18 }),
        list (arpsyncmode, { 605, 500, 19, 18 }),
        list (arpspecialmode, { 628, 500, 75, 18 }),
        fader (controlbenderdco, 234, 422),
        fader (controlbenderfilter, 280, 422),
        fader (controlvelocityenvelope, 326, 422),
        fader (controlvelocityvolume, 372, 422),
        fader (portamentointensity, 164, 422),
        lever (portamentomode, 120, 450),
        textButton (portamentopoly, { 122, 500, 35, 18 }, "POLY"),
        textButton (arpsettingslock, { 442, 412, 95, 18 }, "KEEP"),
        textButton (voicehold, { 442, 434, 95, 18 }, "HOLD"),
        textButton (miditriggerarp16sync, { 442, 456, 95, 18 }, "EXT 16"),
        textButton (midiclocksync, { 442, 478, 95, 18 }, "MIDI CLK"),
        textButton (hostsync, { 442, 500, 95, 18 }, "HOST"),
        list (keytranspose, { 24, 434, 40, 18 }),
        list (maxpoly, { 69, 434, 40, 18 }),
        textButton (midilearn, { 24, 456, 85, 18 }, "MIDI LEARN"),
        textButton (panic, { 24, 478, 85, 18 }, "PANIC", true),
        textButton (lfomanualtrigger, { 24, 500, 85, 18 }, "LFO TRIG"),
    };
}
} // namespace

const juce::Array<Placement>& PanelLayout::placements()
{
    // The function-local static is built on the first call only. The reference it returns stays
    // valid for the rest of the program.
    static const auto all = makePlacements();
    return all;
}

const Placement* PanelLayout::find (int parameter)
{
    // A linear scan that returns the first matching entry, or nullptr when the parameter has no
    // control on the panel.
    for (const auto& placement : placements())
        if (placement.slot == Slot::parameter && placement.parameter == parameter)
            return &placement;
    return nullptr;
}

juce::Array<int> PanelLayout::menuOrder (int parameter)
{
    // The waveform menu starts with the triangle, which is not the first value.
    if (parameter == lfowaveform)
        return { 2, 1, 3, 4, 5 };

    // Every other list shows ids 1 up to its step count, in order. For example, 3 steps give 1, 2,
    // 3, and a step count below 1 gives an empty list.
    juce::Array<int> ids;
    for (int id = 1; id <= ParameterTable::get (parameter).steps(); ++id)
        ids.add (id);
    return ids;
}
