#pragma once

// Cheap single-precision approximations used per sample by the oscillators and
// the ladder filter. Their small errors are part of the sound: keep every
// constant and every operation order as it is.
float fastExp2 (float x);
float fastSin (float a);
float fastCos (float a);
float fastTan (float a);
