#pragma once

#include <juce_graphics/juce_graphics.h>

// Another typeface's glyphs at a different size within the same line height,
// sitting on a baseline of their own: for a face whose proportions differ from
// those of the face the panel was drawn for.
class ScaledTypeface : public juce::Typeface
{
public:
    // Glyphs and advances scaled by the factor; the ascent as a share of the line height.
    ScaledTypeface (juce::Typeface::Ptr source, float scale, float ascent);

    // The factor that makes the source's capitals fill the share of the line height.
    static float scaleForCapitalHeight (juce::Typeface& source, float capitalHeight);

    float getAscent() const override { return ascent; }
    float getDescent() const override { return 1.0f - ascent; }
    float getHeightToPointsFactor() const override { return ascent; }
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;

private:
    juce::Typeface::Ptr source;
    float scale, ascent;
};
