// JUCE's VST 2 host includes this header; the interface comes from the
// clean-room fst headers, with the speaker arrangement of aeffect.h beside it.
#pragma once

#include "aeffect.h"
#include <pluginterfaces/fst/aeffectx.h>
