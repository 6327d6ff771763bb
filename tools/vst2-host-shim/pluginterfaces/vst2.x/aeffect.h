// JUCE's VST 2 host includes this header; the interface comes from the
// clean-room fst headers.
//
// fst declares VstSpeakerArrangement with a flexible array of speakers, but
// JUCE's host sizes its copies as if eight speakers were held inline, so the
// host side declares the struct with that room. The plug-in fills in only the
// first numChannels entries, so the layout it writes is unchanged. The same
// goes for the reserve at the end of VstPinProperties, below.
#pragma once

// fst marks the constants it could not discover as deprecated; JUCE's host
// refers to several of them, which would warn on every build.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
#define FST_DONT_DEPRECATE_UNKNOWN
#endif

#define VstSpeakerArrangement KivFstFlexibleSpeakerArrangement
#define VstPinProperties KivFstPinProperties
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement
#undef VstPinProperties

// Plug-ins may write a terminator one byte past the short label of a pin's
// properties (JUCE's own wrapper does); hosts keep a reserve after it, which
// fst leaves out, so the host side adds it back.
struct VstPinProperties : KivFstPinProperties
{
    char reserve[48];
};

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
