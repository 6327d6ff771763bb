// JUCE's VST 2 host includes this header; the interface comes from the
// clean-room fst headers.
//
// fst declares VstSpeakerArrangement with a flexible array of speakers, but
// JUCE's host sizes its copies as if eight speakers were held inline, so the
// host side declares the struct with that room. The plug-in fills in only the
// first numChannels entries, so the layout it writes is unchanged.
#pragma once

// fst marks the constants it could not discover as deprecated; JUCE's host
// refers to several of them, which would warn on every build.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
#define FST_DONT_DEPRECATE_UNKNOWN
#endif

#define VstSpeakerArrangement KivFstFlexibleSpeakerArrangement
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
