#include "EmbeddedTypefaces.h"

#include "KivTypefaces.h"
#include "ScaledTypeface.h"

#include <iterator>

namespace
{
// How much of the line height a face's capitals fill, and its ascent, as
// those of the face the panel asks for by name. A face that takes its line
// height otherwise is drawn at these, so that texts have the size and the
// baseline the panel's boxes were made for; 0 keeps a face as it is. The
// wide sans would stand 5 % larger, and the black face, which sets its line
// from its typographic metrics, 44 % taller: the logo would run out of the
// panel at the top and into the buttons beside it.
struct Proportions
{
    float capitalHeight = 0.0f;
    float ascent = 0.0f;
};

constexpr Proportions asItIs, blackProportions { 0.508f, 0.780f }, wideSansProportions { 0.598f, 0.827f };

struct FontFile
{
    const char* data;
    int size;
    Proportions proportions = asItIs;
};

// In the order of the faces.
const FontFile fontFiles[] = {
    { KivTypefaces::LiberationSansNarrowRegular_ttf, KivTypefaces::LiberationSansNarrowRegular_ttfSize },
    { KivTypefaces::LatoBlack_ttf, KivTypefaces::LatoBlack_ttfSize, blackProportions },
    { KivTypefaces::KivDotMatrix_ttf, KivTypefaces::KivDotMatrix_ttfSize },
    { KivTypefaces::LiberationSansRegular_ttf, KivTypefaces::LiberationSansRegular_ttfSize },
    { KivTypefaces::LiberationSansBold_ttf, KivTypefaces::LiberationSansBold_ttfSize },
    { KivTypefaces::DejaVuSans_ttf, KivTypefaces::DejaVuSans_ttfSize, wideSansProportions },
    { KivTypefaces::DejaVuSansBold_ttf, KivTypefaces::DejaVuSansBold_ttfSize, wideSansProportions },
};

juce::Typeface::Ptr load (const FontFile& file)
{
    auto face = juce::Typeface::createSystemTypefaceFor (file.data, (size_t) file.size);
    const auto& p = file.proportions;
    if (face == nullptr || p.capitalHeight <= 0.0f)
        return face;
    return new ScaledTypeface (face, ScaledTypeface::scaleForCapitalHeight (*face, p.capitalHeight), p.ascent);
}
} // namespace

EmbeddedTypefaces::Face EmbeddedTypefaces::faceFor (const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    if (name == narrowName)
        return narrow;
    if (name == blackName)
        return black;
    if (name == dotMatrixName)
        return dotMatrix;
    if (name == arialName)
        return font.isBold() ? sansBold : sans;
    return font.isBold() ? wideSansBold : wideSans;
}

juce::Typeface::Ptr EmbeddedTypefaces::forFont (const juce::Font& font)
{
    static_assert (std::size (fontFiles) == numFaces, "a font file for every face");
    const auto face = faceFor (font);
    if (faces[face] == nullptr)
    {
        faces[face] = load (fontFiles[face]);
    }
    return faces[face];
}
