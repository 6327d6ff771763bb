#pragma once

// The one list of the 56 host parameters, in index order. Everything else that
// knows a parameter reads it from here: the index enumeration, the engine's
// switch and list positions, the processor's table, the state document's
// attributes and their order, the panel's controls, and the factory-bank
// generator (tools/make_factory_bank.py reads these rows, one to a line).
//
// Columns of KIV_PARAMETER (identifier, name, kind, positions, start-up value,
//                           document order, value when missing, kept by lock, meta, items):
// - identifier: the enumerator, the ID hosts see and, for a saved parameter,
//   its attribute in the state document;
// - name: what hosts show;
// - kind: continuous (a fader), lever (a switch of two or three positions),
//   list (items chosen from a list) or button (on or off);
// - positions: how many values a lever or list tells apart (2 for a button, 1 when continuous);
// - document order: where the state document writes the value, from 1; 0 when it is never saved;
// - value when missing: what a document without the attribute gives;
// - kept by lock: keeps its value on loading while "ARP Settings Lock" is on;
// - meta: changing it may change other parameters;
// - items: a list's item texts in value order, as an array initialiser; none for the other kinds.
// clang-format off
#define KIV_ITEMS(...) { __VA_ARGS__ }
#define KIV_NO_ITEMS { nullptr }

#define KIV_PARAMETERS(KIV_PARAMETER) \
    KIV_PARAMETER (placeholder,             "--",                      continuous, 1,  0.0f,         0,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (dcolfovalue,             "DCO LFO",                 continuous, 1,  0.0f,         1,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (dcopwmvalue,             "DCO PWM",                 continuous, 1,  0.0f,         2,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (dcopwmmode,              "DCO PWM MODE",            lever,      3,  0.0f,         3,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (dcopulseenabled,         "DCO Pulse",               button,     2,  0.0f,         4,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (dcosawenabled,           "DCO Saw",                 button,     2,  1.0f,         5,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (dcosuboscenabled,        "DCO Sub",                 button,     2,  1.0f,         6,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (dcosuboscvolume,         "DCO Sub Volume",          continuous, 1,  1.0f,         7,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (dconoisevolume,          "DCO Noise Volume",        continuous, 1,  0.0f,         8,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (hpfvalue,                "HP Filter",               continuous, 1,  0.0f,         9,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (filtercutoff,            "Cutoff",                  continuous, 1,  1.0f,         10, 1.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (filterresonance,         "Resonance",               continuous, 1,  0.0f,         11, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (filterenvelopemode,      "Filter Env Mode",         lever,      2,  1.0f,         12, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (filterenvelopevalue,     "Filter Env",              continuous, 1,  0.0f,         13, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (filtermodulationvalue,   "Filter Modulation",       continuous, 1,  0.0f,         14, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (filterkeyboardvalue,     "Filter Keyb",             continuous, 1,  1.0f,         15, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (volume,                  "Volume",                  continuous, 1,  0.5f,         16, 0.5f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (masterfinetune,          "Master Tune",             continuous, 1,  0.5f,         17, 0.5f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (octavetranspose,         "Master Octave Transpose", lever,      3,  0.6f,         18, 0.5f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (vcamode,                 "VCA Mode",                lever,      2,  0.0f,         19, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (adsrattack,              "Attack",                  continuous, 1,  0.0f,         20, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (adsrdecay,               "Decay",                   continuous, 1,  0.5f,         21, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (adsrsustain,             "Sustain",                 continuous, 1,  0.0f,         22, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (adsrrelease,             "Release",                 continuous, 1,  0.0f,         23, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (lforate,                 "LFO Rate",                continuous, 1,  0.5f,         24, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (lfodelaytime,            "LFO Delay",               continuous, 1,  0.0f,         25, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (lfotriggermode,          "LFO Trigger Mode",        lever,      3,  1.0f,         26, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (lfomanualtriggerenabled, "LFO Manual Trigger Mode", button,     2,  0.0f,         50, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (lfomanualtrigger,        "LFO Manual Trigger",      button,     2,  0.0f,         0,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (lfowaveform,             "LFO Waveform",            list,       5,  0.0f,         27, 0.0f,  false, false, KIV_ITEMS ("SINE", "TRI", "SAW", "REC", "RND")) \
    KIV_PARAMETER (chorus1enable,           "Chorus 1",                button,     2,  0.0f,         29, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (chorus2enable,           "Chorus 2",                button,     2,  0.0f,         30, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (arpenabled,              "ARP Enabled",             button,     2,  0.0f,         38, 0.0f,  true,  false, KIV_NO_ITEMS) \
    KIV_PARAMETER (arpsyncenabled,          "ARP Sync",                button,     2,  0.0f,         39, 0.0f,  true,  false, KIV_NO_ITEMS) \
    KIV_PARAMETER (arpmode,                 "ARP Mode",                lever,      3,  0.0f,         40, 0.0f,  true,  false, KIV_NO_ITEMS) \
    KIV_PARAMETER (arprange,                "ARP Range",               lever,      3,  0.0f,         41, 0.0f,  true,  false, KIV_NO_ITEMS) \
    KIV_PARAMETER (arprate,                 "ARP Rate",                continuous, 1,  0.0f,         42, 0.5f,  true,  false, KIV_NO_ITEMS) \
    KIV_PARAMETER (arpsettingslock,         "ARP Settings Lock",       button,     2,  0.0f,         0,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (controlvelocityvolume,   "Velocity Volume",         continuous, 1,  0.0f,         31, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (controlvelocityenvelope, "Velocity Env",            continuous, 1,  0.0f,         32, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (controlbenderfilter,     "Pitch Wheel Filter",      continuous, 1,  0.0f,         33, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (controlbenderdco,        "Pitch Wheel DCO",         continuous, 1,  0.0f,         34, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (portamentomode,          "Portamento Mode",         lever,      3,  0.0f,         36, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (portamentointensity,     "Portamento",              continuous, 1,  0.0f,         35, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (midilearn,               "MIDI Learn",              button,     2,  0.0f,         0,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (panic,                   "Panic",                   button,     2,  0.0f,         0,  0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (voicehold,               "Voice Hold",              button,     2,  0.0f,         44, 0.0f,  true,  false, KIV_NO_ITEMS) \
    KIV_PARAMETER (miditriggerarp16sync,    "MIDI Channel 16 Trigger", button,     2,  0.0f,         45, 0.0f,  true,  true,  KIV_NO_ITEMS) \
    KIV_PARAMETER (midiclocksync,           "MIDI Clock Trigger",      button,     2,  0.0f,         46, 0.0f,  true,  true,  KIV_NO_ITEMS) \
    KIV_PARAMETER (hostsync,                "Host Sync",               button,     2,  0.0f,         47, 0.0f,  true,  true,  KIV_NO_ITEMS) \
    KIV_PARAMETER (maxpoly,                 "Voices",                  list,       12, 5.0f / 11.0f, 48, 0.45f, false, false, KIV_ITEMS ("1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12")) \
    KIV_PARAMETER (keytranspose,            "Transpose",               list,       25, 0.5f,         49, 0.5f,  false, false, KIV_ITEMS ("-12", "-11", "-10", "-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12")) \
    KIV_PARAMETER (arpsyncmode,             "ARP Sync Mode",           list,       3,  0.0f,         43, 0.0f,  true,  false, KIV_ITEMS ("-", "T", ".")) \
    KIV_PARAMETER (arpspecialmode,          "ARP Special Mode",        list,       4,  0.0f,         51, 0.0f,  true,  false, KIV_ITEMS ("NORMAL", "AS PLAYED", "RANDOM", "U & D II")) \
    KIV_PARAMETER (lfoinverted,             "",                        button,     2,  0.0f,         28, 0.0f,  false, false, KIV_NO_ITEMS) \
    KIV_PARAMETER (portamentopoly,          "Portamento Poly",         button,     2,  0.0f,         37, 0.0f,  false, false, KIV_NO_ITEMS)
// clang-format on
