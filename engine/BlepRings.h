#pragma once

#include "BlepTable.h"
#include "Lanes.h"

// The 32-sample rings of pending band-limited step corrections of one
// oscillator of every voice in a bank: a step is written ahead of the current
// position and heard over the 32 samples that follow it. Each sounding voice
// has a ring (a column) in its slot, and they all share one position, so that
// a group moves on with one row at a time. A voice that stops sounding parks
// its ring, as if at position 0, until it sounds again.
class BlepRings
{
public:
    // The shared step table is built with the first rings, on the thread
    // that makes the engine, not in the first block that plays a note.
    BlepRings() { BlepTable::getRows(); }

    static constexpr int numSlots = 16;
    static constexpr int maxVoices = 12;
    static constexpr int length = BlepTable::ringLength;

    // Adds a step of the given height to a slot's ring that happened d
    // samples (0..1) before the current sample.
    void addStep (int slot, float d, float height);

    // Moves every slot of the group on by one sample and returns the
    // correction due now.
    template <typename L> KIV_LANE typename L::F advance()
    {
        lanes::store (ring[position], typename L::F {});
        position = (position + 1) & (length - 1);
        return lanes::load<typename L::F> (ring[position]);
    }

    // A voice's ring between its parking place and a slot.
    void join (int slot, int voice);
    void leave (int slot, int voice);
    void move (int fromSlot, int toSlot);

private:
    alignas (64) float ring[length][numSlots] {};
    float parked[maxVoices][length] {};
    int position = 0;
};
