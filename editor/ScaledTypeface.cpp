/*
 * Wraps another typeface and multiplies its advances, offsets and outlines by one factor, while
 * ascent, descent and height factor come from the stored share. scaleForCapitalHeight measures the
 * source's "H" to choose that factor.
 */
#include "ScaledTypeface.h"

// The base is built before the members, so s gives the name and style before it is moved into
// source.
ScaledTypeface::ScaledTypeface (juce::Typeface::Ptr s, float glyphScale, float ascentShare)
    : juce::Typeface (s->getName(), s->getStyle()), source (std::move (s)), scale (glyphScale), ascent (ascentShare)
{
}

float ScaledTypeface::scaleForCapitalHeight (juce::Typeface& typeface, float capitalHeight)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions ("H", glyphs, offsets);
    juce::Path outline;
    if (glyphs.isEmpty() || ! typeface.getOutlineForGlyph (glyphs.getFirst(), outline) || outline.isEmpty())
        return 1.0f;
    // Example: a capital height of 0.7 over an H outline 0.6 high gives 0.7 / 0.6 ≈ 1.17.
    return capitalHeight / outline.getBounds().getHeight();
}

float ScaledTypeface::getStringWidth (const juce::String& text)
{
    return source->getStringWidth (text) * scale;
}

void ScaledTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                        juce::Array<float>& xOffsets)
{
    source->getGlyphPositions (text, glyphs, xOffsets);
    for (auto& x : xOffsets)
        x *= scale;
}

bool ScaledTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (! source->getOutlineForGlyph (glyphNumber, path))
        return false;
    path.applyTransform (juce::AffineTransform::scale (scale));
    return true;
}
