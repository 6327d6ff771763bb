// JUCE's VST 2 code includes this header; the interface comes from the
// clean-room fst headers.
#pragma once
#include <pluginterfaces/fst/aeffect.h>
