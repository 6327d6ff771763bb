// Every font name the panel asks for resolves to an embedded face that has a
// glyph for every character the panel draws in it.
#include "ComponentImage.h"
#include "EmbeddedTypefaces.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
// Pairs a font, as the panel requests it, with the family of the embedded face that must back it
// and the strings drawn in it.
struct FontUse
{
    juce::Font font;
    const char* family; // of the embedded face it must resolve to
    juce::StringArray texts;
};

juce::Font font (const juce::String& name, float height, int style)
{
    return juce::Font (name, height, style);
}

juce::StringArray listItemTexts()
{
    juce::StringArray texts;
    // Collects the item texts of the list parameters shown in menus. Item ids run from 1 to the
    // parameter's step count.
    for (int index : { (int) lfowaveform, (int) maxpoly, (int) keytranspose, (int) arpsyncmode, (int) arpspecialmode })
    {
        const int steps = ParameterTable::get (index).steps();
        for (int id = 1; id <= steps; ++id)
            texts.add (ParameterTable::itemText (index, id));
    }
    return texts;
}

// The fonts of the panel's drawing, controls, readouts, preset bar, menus
// and voice-tuning dialog, with what each draws.
std::vector<FontUse> panelFonts()
{
    // The default sans-serif name is the framework's placeholder, which must also resolve to an
    // embedded face.
    const auto sans = juce::Font::getDefaultSansSerifFontName();
    const juce::StringArray captions { "FREQ",   "RES",  "ENV",   "MOD",      "KEYB", "FILTER", "SUB OSC",
                                       "NOISE",  "LFO",  "PW",    "LEVEL",    "TUNE", "A",      "D",
                                       "S",      "R",    "RATE",  "DELAY",    "TIME", "OCTAVE", "TRANSPOSE",
                                       "TRIG",   "MODE", "SHAPE", "MAN TRIG", "I",    "II",     "TEMPO",
                                       "BENDER", "DCO",  "VEL",   "VOLUME",   "KEY",  "TRANS",  "MAX",
                                       "POLY",   "ON",   "OFF",   "SYNC",     "RANGE" };
    const juce::StringArray titles { "DCO", "HPF",    "VCF",     "MASTER",     "VCA",        "ADSR",
                                     "LFO", "CHORUS", "CONTROL", "PORTAMENTO", "ARPEGGIATOR" };
    const juce::StringArray legends { "LFO",  "MAN", "ENV", "SUB", "GATE", "+1",     "0",    "-1", "KEY", "SYNC",
                                      "FREE", "3",   "2",   "1",   "UP",   "UP & D", "DOWN", "II", "I",   "OFF" };
    const juce::StringArray buttons { "SC",       "MAN",  "LFO TRIG",   "INV",   "KEEP", "HOLD", "EXT 16",
                                      "MIDI CLK", "HOST", "MIDI LEARN", "PANIC", "POLY", "OK",   "-" };
    juce::StringArray menu { "Load Preset...",
                             "Save Preset...",
                             "Rename Preset...",
                             "Delete MIDI Mapping",
                             "Disable MIDI Prg Change",
                             "Load *.tun file...",
                             "Reset tuning",
                             "Microtuning",
                             "Move Presets Location...",
                             "Show Presets Folder...",
                             "Restore original plug-in size",
                             "Startup" };
    // A preset name may hold any letter a file name can.
    menu.add (juce::String::fromUTF8 ("Pads/\xc3\x84ther \xe2\x80\x93 \xce\xa9mega (1)"));
    const juce::StringArray dialog { "Service Control / Voice Tuning",
                                     "Be carefully. This detunes the voices within this preset. You maybe play a "
                                     "chord to tune it by ear." };
    // List items share one font with the button labels, so both are checked against it.
    auto lists = listItemTexts();
    lists.addArray (buttons);

    // The first entry applies the horizontal scale the panel uses to the black face. The last
    // entry checks that a name with no matching face falls back to the sans face.
    return {
        { font (EmbeddedTypefaces::blackName, 50.0f, juce::Font::bold).withHorizontalScale (1.3f),
          "Lato",
          { "KIV V2", "SORVIK" } },
        { font (EmbeddedTypefaces::verdanaName, 14.0f, juce::Font::bold), "DejaVu Sans", titles },
        { font (EmbeddedTypefaces::verdanaName, 12.0f, juce::Font::bold).withHorizontalScale (0.8f), "DejaVu Sans",
          captions },
        { font (EmbeddedTypefaces::verdanaName, 14.0f, juce::Font::plain),
          "DejaVu Sans",
          { "Cutoff", "Tune", "Attack", "Decay", "Rel" } },
        { font (EmbeddedTypefaces::arialName, 9.0f, juce::Font::bold), "Liberation Sans", legends },
        { font (EmbeddedTypefaces::narrowName, 8.0f, juce::Font::bold),
          "Liberation Sans Narrow",
          { "10", "5", "0", "+1", "-1" } },
        { font (EmbeddedTypefaces::dotMatrixName, 15.0f, juce::Font::plain),
          "KIV Dot Matrix",
          { "0.0625", "-0.5000", "150.0 %", "100.0 %", "AS PLAYED", "U & D II", "~{|}" } },
        { font (sans, 14.0f, juce::Font::plain), "DejaVu Sans", lists },
        { font (sans, 13.0f, juce::Font::bold), "DejaVu Sans", menu },
        { font (sans, 15.0f, juce::Font::plain), "DejaVu Sans", dialog },
        { font (sans, 50.0f, juce::Font::bold), "DejaVu Sans", { "1", "2", "3", "4", "5", "6" } },
        { font ("Some Font Nobody Has", 14.0f, juce::Font::plain), "DejaVu Sans", { "Fallback" } },
    };
}

juce::String outlineOf (juce::Typeface& typeface, int glyph)
{
    juce::Path path;
    // The character code is passed as the glyph number. The path is turned into a string so that
    // two outlines can be compared.
    typeface.getOutlineForGlyph (glyph, path);
    return path.toString();
}
} // namespace

TEST (Typefaces, EveryNameResolvesToAnEmbeddedFace)
{
    struct Case
    {
        const char* name;
        int style;
        const char* family;
        const char* faceStyle;
    };
    // Names map as follows: lowercase "arial" gives the narrow face whatever the style,
    // "arialbolt" gives the black face, and the capitalised names give the wide faces. A style the
    // name's face lacks does not change the face.
    const Case cases[] = {
        { "arial", juce::Font::plain, "Liberation Sans Narrow", "Regular" },
        { "arial", juce::Font::bold, "Liberation Sans Narrow", "Regular" }, // bold still the regular narrow face
        { "arialbolt", juce::Font::plain, "Lato", "Black" },
        { "arialbolt", juce::Font::bold, "Lato", "Black" },
        { "Electronic Highway Sign", juce::Font::plain, "KIV Dot Matrix", "Regular" },
        { "Arial", juce::Font::plain, "Liberation Sans", "Regular" },
        { "Arial", juce::Font::bold, "Liberation Sans", "Bold" },
        { "Verdana", juce::Font::plain, "DejaVu Sans", "Book" },
        { "Verdana", juce::Font::bold, "DejaVu Sans", "Bold" },
        { "<Sans-Serif>", juce::Font::bold, "DejaVu Sans", "Bold" },
        // Names are compared exactly: other spellings are not the stored faces.
        { "Arialbolt", juce::Font::plain, "DejaVu Sans", "Book" },
        { "Liberation Sans Narrow", juce::Font::plain, "DejaVu Sans", "Book" },
    };
    for (const auto& c : cases)
    {
        const juce::Font f (c.name, 14.0f, c.style);
        const auto typeface = f.getTypefacePtr();
        ASSERT_NE (typeface, nullptr) << c.name;
        EXPECT_EQ (typeface->getName(), c.family) << c.name << " " << c.style;
        EXPECT_EQ (typeface->getStyle(), c.faceStyle) << c.name << " " << c.style;
    }
}

TEST (Typefaces, EveryTextThePanelDrawsHasItsGlyphs)
{
    for (const auto& use : panelFonts())
    {
        const auto typeface = use.font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), use.family) << use.font.getTypefaceName();

        // A character a face lacks draws as its empty or boxed fallback glyph.
        const auto missing = outlineOf (*typeface, 0xe123);
        for (const auto& text : use.texts)
        {
            for (auto character : text)
            {
                // Whitespace has no outline, so it is skipped.
                if (juce::CharacterFunctions::isWhitespace (character))
                    continue;
                const auto outline = outlineOf (*typeface, (int) character);
                EXPECT_TRUE (outline.isNotEmpty() && outline != missing)
                    << use.family << " has no glyph for U+" << juce::String::toHexString ((int) character) << " of \""
                    << text << "\"";
            }

            // The true argument clears the image to transparent, so any pixel the text draws
            // differs from it. This catches a face that reports outlines but renders nothing.
            juce::Image image (juce::Image::ARGB, 900, 80, true);
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (use.font);
            g.drawText (text, 0, 0, 900, 80, juce::Justification::centredLeft, false);
            EXPECT_TRUE (ComponentImage (image).differsFrom (juce::Colours::transparentBlack, image.getBounds()))
                << "\"" << text << "\" in " << use.family << " draws nothing";
        }
    }
}

TEST (Typefaces, TheDotMatrixFaceIsMadeOfDots)
{
    // At a large size an "8" shows separate dots: rows with lit and unlit runs.
    juce::Image image (juce::Image::ARGB, 100, 120, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (EmbeddedTypefaces::dotMatrixName, 100.0f, juce::Font::plain));
        // The glyph is drawn in a 100-point face with its baseline at y 85, inside the 100 by 120
        // image.
        g.drawSingleLineText ("8", 5, 85);
    }
    ComponentImage (image).saveForReview ("dot-matrix-8");
    const auto lit = ComponentImage (image).extentUnlike (juce::Colours::transparentBlack, image.getBounds());
    ASSERT_FALSE (lit.isEmpty());
    // Across the middle row of the top bar of dots, lit and dark alternate.
    const int row = lit.getY() + 5;
    int changes = 0;
    bool previous = false;
    for (int x = lit.getX(); x < lit.getRight(); ++x)
    {
        // An alpha threshold of 128 ignores faint antialiased edges.
        const bool on = image.getPixelAt (x, row).getAlpha() > 128;
        // Each switch between lit and dark counts once, starting from dark. Three dots give on,
        // off, on, off, on: five changes, because the last dot ends at the lit extent's right
        // edge.
        changes += on != previous ? 1 : 0;
        previous = on;
    }
    EXPECT_GE (changes, 5) << "three separate dots";
}

TEST (Typefaces, FacesStandInTheProportionsThePanelWasDrawnFor)
{
    struct Case
    {
        juce::Font font;
        float capitalHeight; // share of the font's height
        float ascent;
    };
    const Case cases[] = {
        // The black face's capitals would be 44 % taller, the wide sans's 5 %.
        { juce::Font (EmbeddedTypefaces::blackName, 50.0f, juce::Font::bold), 0.508f, 0.780f },
        { juce::Font (EmbeddedTypefaces::verdanaName, 14.0f, juce::Font::plain), 0.598f, 0.827f },
        { juce::Font (EmbeddedTypefaces::verdanaName, 14.0f, juce::Font::bold), 0.598f, 0.827f },
        { juce::Font (14.0f), 0.598f, 0.827f },
        // The faces with the proportions of theirs stay as they are.
        { juce::Font (EmbeddedTypefaces::arialName, 9.0f, juce::Font::bold), 0.616f, 0.810f },
        { juce::Font (EmbeddedTypefaces::narrowName, 8.0f, juce::Font::plain), 0.600f, 0.815f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.font.getTypefaceName());
        juce::GlyphArrangement glyphs;
        // A single "H" is laid out with its baseline at y 0. Its outline bounds give the capital
        // height, and its top lies at a negative y.
        glyphs.addLineOfText (c.font, "H", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        const auto capital = outline.getBounds();
        // The capital height must be within one percent of the font's height of the expected
        // share.
        EXPECT_NEAR (capital.getHeight() / c.font.getHeight(), c.capitalHeight, 0.01f);
        EXPECT_NEAR (c.font.getAscent() / c.font.getHeight(), c.ascent, 0.005f);
        // The capital's top should sit at minus its height, so its bottom lies within 2 % of the
        // font height of the baseline.
        EXPECT_NEAR (-capital.getY(), capital.getHeight(), 0.02f * c.font.getHeight()) << "standing on the baseline";
    }
}
