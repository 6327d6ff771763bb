#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces compiled into the plug-in. They answer every font name the
// panel asks for, so the panel looks the same whatever fonts a machine has
// (on Linux a family that is not installed draws nothing at all).
class EmbeddedTypefaces
{
public:
    // Names the panel asks for.
    static constexpr const char* narrowName = "arial";
    static constexpr const char* blackName = "arialbolt";
    static constexpr const char* dotMatrixName = "Electronic Highway Sign";
    static constexpr const char* arialName = "Arial";
    static constexpr const char* verdanaName = "Verdana";

    // "arial" is the narrow face and "arialbolt" the black one whatever the
    // style asked for; "Arial" is a regular sans, and every other name,
    // "Verdana" and the framework's default sans included, the wide sans.
    // Those two follow the bold style.
    juce::Typeface::Ptr forFont (const juce::Font& font);

private:
    enum Face
    {
        narrow,
        black,
        dotMatrix,
        sans,
        sansBold,
        wideSans,
        wideSansBold,
        numFaces
    };

    static Face faceFor (const juce::Font& font);

    // Built on first use; each holds its own copy of the font file.
    juce::Typeface::Ptr faces[numFaces];
};
