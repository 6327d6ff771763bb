/*
 * One-voice wrappers that forward to the lane templates with F as float.
 */
#include "FastMath.h"

#include "FastMathLanes.h"

float fastExp2 (float x)
{
    return lanes::fastExp2 (x);
}

float fastSin (float a)
{
    return lanes::fastSin (a);
}

float fastCos (float a)
{
    return lanes::fastCos (a);
}

float fastTan (float a)
{
    return lanes::fastTan (a);
}
