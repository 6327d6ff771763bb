#pragma once

// Fixed sixth-order low-pass (three direct-form-I biquads) that removes what
// lies above the base rate's band before the oversampled signal is decimated.
class DecimationFilter
{
public:
    float process (float x);
    void clear();

private:
    struct Stage
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };
    Stage stages[3];
};
