#include "ParameterTable.h"
#include "ValueConversion.h"

#include <cmath>

namespace
{
// clang-format off
const ParameterInfo table[numParameters] = {
    // display name              identifier                 attribute                   steps meta startup       missing locked
    { "--",                      "placeholder",             nullptr,                    1,  false, 0.0f,         0.0f,  false },
    { "DCO LFO",                 "dcolfovalue",             "dcolfovalue",              1,  false, 0.0f,         0.0f,  false },
    { "DCO PWM",                 "dcopwmvalue",             "dcopwmvalue",              1,  false, 0.0f,         0.0f,  false },
    { "DCO PWM MODE",            "dcopwmmode",              "dcopwmmode",               1,  false, 0.0f,         0.0f,  false },
    { "DCO Pulse",               "dcopulseenabled",         "dcopulseenabled",          1,  false, 0.0f,         0.0f,  false },
    { "DCO Saw",                 "dcosawenabled",           "dcosawenabled",            1,  false, 1.0f,         0.0f,  false },
    { "DCO Sub",                 "dcosuboscenabled",        "dcosuboscenabled",         1,  false, 1.0f,         0.0f,  false },
    { "DCO Sub Volume",          "dcosuboscvolume",         "dcosuboscvolume",          1,  false, 1.0f,         0.0f,  false },
    { "DCO Noise Volume",        "dconoisevolume",          "dconoisevolume",           1,  false, 0.0f,         0.0f,  false },
    { "HP Filter",               "hpfvalue",                "hpfvalue",                 1,  false, 0.0f,         0.0f,  false },
    { "Cutoff",                  "filtercutoff",            "filtercutoff",             1,  false, 1.0f,         1.0f,  false },
    { "Resonance",               "filterresonance",         "filterresonance",          1,  false, 0.0f,         0.0f,  false },
    { "Filter Env Mode",         "filterenvelopemode",      "filterenvelopemode",       1,  false, 1.0f,         0.0f,  false },
    { "Filter Env",              "filterenvelopevalue",     "filterenvelopevalue",      1,  false, 0.0f,         0.0f,  false },
    { "Filter Modulation",       "filtermodulationvalue",   "filtermodulationvalue",    1,  false, 0.0f,         0.0f,  false },
    { "Filter Keyb",             "filterkeyboardvalue",     "filterkeyboardvalue",      1,  false, 1.0f,         0.0f,  false },
    { "Volume",                  "volume",                  "volume",                   1,  false, 0.5f,         0.5f,  false },
    { "Master Tune",             "masterfinetune",          "masterfinetune",           1,  false, 0.5f,         0.5f,  false },
    { "Master Octave Transpose", "octavetranspose",         "octavetranspose",          1,  false, 0.6f,         0.5f,  false },
    { "VCA Mode",                "vcamode",                 "vcamode",                  1,  false, 0.0f,         0.0f,  false },
    { "Attack",                  "adsrattack",              "adsrattack",               1,  false, 0.0f,         0.0f,  false },
    { "Decay",                   "adsrdecay",               "adsrdecay",                1,  false, 0.5f,         0.0f,  false },
    { "Sustain",                 "adsrsustain",             "adsrsustain",              1,  false, 0.0f,         0.0f,  false },
    { "Release",                 "adsrrelease",             "adsrrelease",              1,  false, 0.0f,         0.0f,  false },
    { "LFO Rate",                "lforate",                 "lforate",                  1,  false, 0.5f,         0.0f,  false },
    { "LFO Delay",               "lfodelaytime",            "lfodelaytime",             1,  false, 0.0f,         0.0f,  false },
    { "LFO Trigger Mode",        "lfotriggermode",          "lfotriggermode",           1,  false, 1.0f,         0.0f,  false },
    { "LFO Manual Trigger Mode", "lfomanualtriggerenabled", "lfomanualtriggerenabled",  1,  false, 0.0f,         0.0f,  false },
    { "LFO Manual Trigger",      "lfomanualtrigger",        nullptr,                    1,  false, 0.0f,         0.0f,  false },
    { "LFO Waveform",            "lfowaveform",             "lfowaveform",              5,  false, 0.0f,         0.0f,  false },
    { "Chorus 1",                "chorus1enable",           "chorus1enable",            1,  false, 0.0f,         0.0f,  false },
    { "Chorus 2",                "chorus2enable",           "chorus2enable",            1,  false, 0.0f,         0.0f,  false },
    { "ARP Enabled",             "arpenabled",              "arpenabled",               1,  false, 0.0f,         0.0f,  true  },
    { "ARP Sync",                "arpsyncenabled",          "arpsyncenabled",           1,  false, 0.0f,         0.0f,  true  },
    { "ARP Mode",                "arpmode",                 "arpmode",                  1,  false, 0.0f,         0.0f,  true  },
    { "ARP Range",               "arprange",                "arprange",                 1,  false, 0.0f,         0.0f,  true  },
    { "ARP Rate",                "arprate",                 "arprate",                  1,  false, 0.0f,         0.5f,  true  },
    { "ARP Settings Lock",       "arpsettingslock",         nullptr,                    1,  false, 0.0f,         0.0f,  false },
    { "Velocity Volume",         "controlvelocityvolume",   "controlvelocityvolume",    1,  false, 0.0f,         0.0f,  false },
    { "Velocity Env",            "controlvelocityenvelope", "controlvelocityenvelope",  1,  false, 0.0f,         0.0f,  false },
    { "Pitch Wheel Filter",      "controlbenderfilter",     "controlbenderfilter",      1,  false, 0.0f,         0.0f,  false },
    { "Pitch Wheel DCO",         "controlbenderdco",        "controlbenderdco",         1,  false, 0.0f,         0.0f,  false },
    { "Portamento Mode",         "portamentomode",          "portamentomode",           1,  false, 0.0f,         0.0f,  false },
    { "Portamento",              "portamentointensity",     "portamentointensity",      1,  false, 0.0f,         0.0f,  false },
    { "MIDI Learn",              "midilearn",               nullptr,                    1,  false, 0.0f,         0.0f,  false },
    { "Panic",                   "panic",                   nullptr,                    1,  false, 0.0f,         0.0f,  false },
    { "Voice Hold",              "voicehold",               "voicehold",                1,  false, 0.0f,         0.0f,  true  },
    { "MIDI Channel 16 Trigger", "miditriggerarp16sync",    "miditriggerarp16sync",     1,  true,  0.0f,         0.0f,  true  },
    { "MIDI Clock Trigger",      "midiclocksync",           "midiclocksync",            1,  true,  0.0f,         0.0f,  true  },
    { "Host Sync",               "hostsync",                "hostsync",                 1,  true,  0.0f,         0.0f,  true  },
    { "Voices",                  "maxpoly",                 "maxpoly",                  12, false, 5.0f / 11.0f, 0.45f, false },
    { "Transpose",               "keytranspose",            "keytranspose",             25, false, 0.5f,         0.5f,  false },
    { "ARP Sync Mode",           "arpsyncmode",             "arpsyncmode",              3,  false, 0.0f,         0.0f,  true  },
    { "ARP Special Mode",        "arpspecialmode",          "arpspecialmode",           4,  false, 0.0f,         0.0f,  true  },
    { "",                        "lfoinverted",             "lfoinverted",              1,  false, 0.0f,         0.0f,  false },
    { "Portamento Poly",         "portamentopoly",          "portamentopoly",           1,  false, 0.0f,         0.0f,  false },
};
// clang-format on

const char* const waveformItems[] = { "SINE", "TRI", "SAW", "REC", "RND" };
const char* const syncModeItems[] = { "-", "T", "." };
const char* const specialModeItems[] = { "NORMAL", "AS PLAYED", "RANDOM", "U & D II" };

// Text of a list item, or an empty string for an item outside the list.
juce::String itemText (int index, int item)
{
    if (item < 1 || item > ParameterTable::get (index).steps)
        return {};
    switch (index)
    {
        case lfowaveform: return waveformItems[item - 1];
        case maxpoly: return juce::String (item);
        case keytranspose: return juce::String (item - 13);
        case arpsyncmode: return syncModeItems[item - 1];
        case arpspecialmode: return specialModeItems[item - 1];
        default: return {};
    }
}
} // namespace

const int ParameterTable::writerOrder[] = {
    dcolfovalue,
    dcopwmvalue,
    dcopwmmode,
    dcopulseenabled,
    dcosawenabled,
    dcosuboscenabled,
    dcosuboscvolume,
    dconoisevolume,
    hpfvalue,
    filtercutoff,
    filterresonance,
    filterenvelopemode,
    filterenvelopevalue,
    filtermodulationvalue,
    filterkeyboardvalue,
    volume,
    masterfinetune,
    octavetranspose,
    vcamode,
    adsrattack,
    adsrdecay,
    adsrsustain,
    adsrrelease,
    lforate,
    lfodelaytime,
    lfotriggermode,
    lfowaveform,
    lfoinverted,
    chorus1enable,
    chorus2enable,
    controlvelocityvolume,
    controlvelocityenvelope,
    controlbenderfilter,
    controlbenderdco,
    portamentointensity,
    portamentomode,
    portamentopoly,
    arpenabled,
    arpsyncenabled,
    arpmode,
    arprange,
    arprate,
    arpsyncmode,
    voicehold,
    miditriggerarp16sync,
    midiclocksync,
    hostsync,
    maxpoly,
    keytranspose,
    lfomanualtriggerenabled,
    arpspecialmode,
};
const int ParameterTable::numSavedParameters = (int) (sizeof (writerOrder) / sizeof (writerOrder[0]));

const ParameterInfo& ParameterTable::get (int index)
{
    return table[index];
}

int ParameterTable::itemIdForValue (float value, int index)
{
    const int steps = isValidIndex (index) ? table[index].steps : 1;
    return floorToInt ((float) (steps - 1) * value + 0.5f) + 1;
}

juce::String ParameterTable::decimalText (float value)
{
    const double hundredths = std::trunc ((double) value * 100.0 + 0.5);
    // Non-finite or huge values (only a document can hold them) still get a text.
    if (! (std::fabs (hundredths) < 1.0e15))
        return juce::String ((double) value);

    const auto magnitude = (long long) std::fabs (hundredths);
    juce::String text (value < 0.0f ? "-" : "");
    text << juce::String (magnitude / 100) << "." << juce::String (magnitude % 100).paddedLeft ('0', 2);
    return text;
}

juce::String ParameterTable::getValueText (int index, float value)
{
    if (! isValidIndex (index))
        return {};
    if (table[index].steps > 1)
    {
        const auto text = itemText (index, itemIdForValue (value, index));
        if (text.isNotEmpty())
            return text;
    }
    return decimalText (value);
}
