#include "EmbeddedTypefaces.h"

#include "KivTypefaces.h"

#include <iterator>

namespace
{
struct FontFile
{
    const char* data;
    int size;
};

// In the order of the faces.
const FontFile fontFiles[] = {
    { KivTypefaces::LiberationSansNarrowRegular_ttf, KivTypefaces::LiberationSansNarrowRegular_ttfSize },
    { KivTypefaces::LatoBlack_ttf, KivTypefaces::LatoBlack_ttfSize },
    { KivTypefaces::KivDotMatrix_ttf, KivTypefaces::KivDotMatrix_ttfSize },
    { KivTypefaces::LiberationSansRegular_ttf, KivTypefaces::LiberationSansRegular_ttfSize },
    { KivTypefaces::LiberationSansBold_ttf, KivTypefaces::LiberationSansBold_ttfSize },
    { KivTypefaces::DejaVuSans_ttf, KivTypefaces::DejaVuSans_ttfSize },
    { KivTypefaces::DejaVuSansBold_ttf, KivTypefaces::DejaVuSansBold_ttfSize },
};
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
        const auto& file = fontFiles[face];
        faces[face] = juce::Typeface::createSystemTypefaceFor (file.data, (size_t) file.size);
    }
    return faces[face];
}
