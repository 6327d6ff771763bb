/*
 * Describes and paints the panel's fixed artwork: a logo, fader scales, captions, legends,
 * engraved line drawings and coloured section frames. The artwork is split into three rows of
 * scales, captions and frames, plus a single list of legends, each built once on first use and
 * kept in a function-local static. Captions are anchored to a fader's placement from PanelLayout,
 * so they move with that fader, while every other item sits at fixed panel coordinates. paint
 * draws the whole panel at its logical size, so nothing here depends on the editor's scale.
 */
#include "PanelArtwork.h"

#include "EmbeddedTypefaces.h"
#include "PanelLayout.h"
#include "ParameterIndex.h"

namespace
{
using Caption = PanelArtwork::Caption;
using Frame = PanelArtwork::Frame;
using Legend = PanelArtwork::Legend;
using Scale = PanelArtwork::Scale;

// Title-bar colours for the section frames; red is the default.
constexpr juce::uint32 red = 0xff631f1f, sand = 0xffafaf9b, rust = 0xff92341b, blue = 0xff0d417b;
// Title text colours: light on the default bars, dark on the sand bars.
constexpr juce::uint32 lightTitle = 0xffaaaaaa, darkTitle = 0xff212121;

// Every scale built here is 84 tall; only its position and width vary.
Scale scale (float x, float y, float width)
{
    return { { x, y, width, 84.0f } };
}

// One caption line over a fader: the lower line 16 above its top, the upper 26.
Caption lower (const char* text, int fader, int dx = 0, int width = 48)
{
    // The caption box is 20 tall and its text sits at the bottom. Example: for a fader whose top
    // is at y 120, the lower box spans 104 to 124 and the upper box spans 94 to 114.
    return { text, fader, dx, -16, width };
}

Caption upper (const char* text, int fader, int dx = 0, int width = 48)
{
    return { text, fader, dx, -26, width };
}

// Only the height follows the fader; the left edge stays where it is.
Caption fixedAt (int left, const char* text, int fader, int dy)
{
    // For example, fixedAt(538, "ON", arprate, -26) stays at x 538 but sits 26 above the
    // arpeggiator tempo fader's top, 58 wide.
    return { text, fader, 0, dy, 58, left };
}

Frame frame (const char* title, float x, float y, float width, juce::uint32 bar = red,
             juce::uint32 titleColour = lightTitle)
{
    // Every frame is 155 tall, so each row's frames line up at their top and bottom.
    return { title, { x, y, width, 155.0f }, bar, titleColour };
}

// The rows' frames start at y 42, 210 and 376 respectively.
std::vector<PanelArtwork::Row> makeRows()
{
    PanelArtwork::Row top, middle, bottom;

    top.scales = { scale (629, 100, 142), scale (475, 100, 96), scale (404, 100, 50), scale (286, 100, 97),
                   scale (28, 100, 96) };
    top.captions = { lower ("FREQ", filtercutoff),        lower ("RES", filterresonance),
                     lower ("ENV", filterenvelopevalue),  lower ("MOD", filtermodulationvalue),
                     lower ("KEYB", filterkeyboardvalue), lower ("FILTER", hpfvalue),
                     lower ("SUB OSC", dcosuboscvolume),  lower ("NOISE", dconoisevolume),
                     lower ("LFO", dcolfovalue),          lower ("PW", dcopwmvalue) };
    // Each frame's right edge equals the next frame's x: 16 + 378 = 394 and 394 + 70 = 464, so
    // neighbours share their side line.
    top.frames = { frame ("DCO", 16, 42, 378), frame ("HPF", 394, 42, 70), frame ("VCF", 464, 42, 317) };

    middle.scales = {
        scale (28, 267, 50), { { 99, 267, 50, 84 }, "+1", "0", "-1" }, scale (290, 267, 190), scale (500, 267, 95)
    };
    // Several captions borrow a fader's position and shift it by dx, so they stay aligned with
    // that fader's row if the layout moves it.
    middle.captions = {
        lower ("LEVEL", volume),
        lower ("TUNE", masterfinetune),
        lower ("A", adsrattack),
        lower ("D", adsrdecay),
        lower ("S", adsrsustain),
        lower ("R", adsrrelease),
        lower ("RATE", lforate),
        upper ("DELAY", lfodelaytime),
        lower ("TIME", lfodelaytime),
        // Over the octave switch, the trigger-mode switch, the waveform list
        // with the manual-trigger button and the two chorus buttons.
        upper ("OCTAVE", masterfinetune, 55, 58),
        lower ("TRANSPOSE", masterfinetune, 55, 58),
        upper ("TRIG", lfodelaytime, 45, 58),
        lower ("MODE", lfodelaytime, 45, 58),
        upper ("SHAPE", lfodelaytime, 90, 58),
        lower ("MAN TRIG", lfodelaytime, 90, 58),
        lower ("I", lfodelaytime, 150),
        lower ("II", lfodelaytime, 184),
    };
    // The MASTER frame uses sand with dark title text; the rest of this row uses the defaults.
    middle.frames = { frame ("MASTER", 16, 210, 206, sand, darkTitle), frame ("VCA", 222, 210, 59),
                      frame ("ADSR", 281, 210, 209), frame ("LFO", 490, 210, 203), frame ("CHORUS", 693, 210, 88) };

    bottom.scales = { scale (162, 433, 51), scale (232, 433, 190), scale (715, 433, 51) };
    bottom.captions = {
        lower ("TEMPO", portamentointensity),
        upper ("BENDER", controlbenderdco),
        lower ("DCO", controlbenderdco),
        upper ("BENDER", controlbenderfilter),
        lower ("FILTER", controlbenderfilter),
        upper ("VEL", controlvelocityvolume),
        lower ("VOLUME", controlvelocityvolume),
        upper ("VEL", controlvelocityenvelope),
        lower ("ENV", controlvelocityenvelope),
        lower ("TEMPO", arprate),
        // Over the transpose and voices lists, and the arpeggiator's buttons and switches.
        fixedAt (16, "KEY", portamentointensity, -26),
        fixedAt (16, "TRANS", portamentointensity, -16),
        fixedAt (60, "MAX", portamentointensity, -26),
        fixedAt (60, "POLY", portamentointensity, -16),
        fixedAt (538, "ON", arprate, -26),
        fixedAt (538, "OFF", arprate, -16),
        fixedAt (570, "SYNC", arprate, -16),
        fixedAt (610, "MODE", arprate, -16),
        fixedAt (662, "RANGE", arprate, -16),
    };
    // The two CONTROL frames share a title but differ in colour and place.
    bottom.frames = { frame ("CONTROL", 16, 376, 99, sand, darkTitle), frame ("PORTAMENTO", 115, 376, 107, rust),
                      frame ("CONTROL", 222, 376, 213, blue), frame ("ARPEGGIATOR", 435, 376, 347, blue) };

    // The order matters: paint treats the first entry as the top row and draws the legends and
    // engravings with it.
    return { top, middle, bottom };
}

std::vector<Legend> makeLegends()
{
    // Legends use fixed 10-pixel-high boxes that do not follow any fader.
    const auto left = juce::Justification::topLeft, right = juce::Justification::topRight;
    return {
        { "LFO", { 152, 123, 20, 10 }, left },    { "MAN", { 152, 136, 20, 10 }, left },
        { "ENV", { 152, 157, 20, 10 }, left },    { "SUB", { 255, 98, 20, 10 }, left },
        { "ENV", { 251, 294, 25, 10 }, left },    { "GATE", { 251, 316, 25, 10 }, left },
        { "+1", { 180, 284, 20, 10 }, right },    { "0", { 180, 300, 20, 10 }, right },
        { "-1", { 180, 317, 20, 10 }, right },    { "KEY", { 620, 284, 25, 10 }, left },
        { "SYNC", { 620, 300, 25, 10 }, left },   { "FREE", { 620, 317, 25, 10 }, left },
        { "3", { 700, 449, 25, 10 }, left },      { "2", { 700, 465, 25, 10 }, left },
        { "1", { 700, 482, 25, 10 }, left },      { "UP", { 645, 449, 25, 10 }, left },
        { "UP & D", { 645, 465, 27, 10 }, left }, { "DOWN", { 645, 482, 25, 10 }, left },
        { "II", { 140, 449, 25, 10 }, left },     { "I", { 140, 465, 27, 10 }, left },
        { "OFF", { 140, 482, 25, 10 }, left },
    };
}

using Polyline = std::initializer_list<juce::Point<float>>;

// Each polyline becomes its own sub-path: its first point starts the sub-path and each later point
// adds a straight line. A polyline must have at least one point, because its first element is
// always dereferenced.
juce::Path pathOf (std::initializer_list<Polyline> lines)
{
    juce::Path path;
    for (const auto& line : lines)
    {
        auto point = line.begin();
        path.startNewSubPath (*point);
        while (++point != line.end())
            path.lineTo (*point);
    }
    return path;
}

void drawEngravings (juce::Graphics& g)
{
    // Built again on each paint call, all in panel coordinates.
    const juce::Path paths[] = {
        // A zig-zag over the "LFO" legend of the pulse-width switch.
        pathOf ({ { { 152, 119 }, { 157, 114 }, { 162, 119 }, { 167, 114 } } }),
        // Envelope shapes at the pulse-width, filter-envelope and amplifier
        // switches, the filter's inverted one below, and the gate's.
        pathOf ({ { { 152, 153 }, { 155, 147 }, { 158, 150 }, { 165, 150 }, { 167, 153 } },
                  { { 598, 125 }, { 601, 119 }, { 604, 122 }, { 611, 122 }, { 613, 125 } },
                  { { 598, 150 }, { 601, 156 }, { 604, 153 }, { 611, 153 }, { 613, 150 } },
                  { { 252, 289 }, { 255, 283 }, { 258, 286 }, { 265, 286 }, { 267, 289 } },
                  { { 252, 312 }, { 255, 312 }, { 255, 305 }, { 265, 305 }, { 265, 312 }, { 268, 312 } } }),
        // The pulse width's bracket, with its stem down to the mode switch.
        pathOf ({ { { 98, 78 }, { 98, 71 }, { 195, 71 }, { 195, 78 } }, { { 139, 71 }, { 139, 113 } } }),
        // The sub-oscillator's button joined to its fader.
        pathOf ({ { { 263, 78 }, { 263, 71 }, { 312, 71 }, { 312, 78 } } }),
        // The filter-envelope switch joined to the envelope fader.
        pathOf ({ { { 585, 113 }, { 585, 71 }, { 652, 71 }, { 652, 78 } } }),
        // Pulse, sawtooth and square over the three wave buttons.
        pathOf ({ { { 188, 93 }, { 188, 86 }, { 192, 86 }, { 192, 93 }, { 202, 93 }, { 202, 86 } },
                  { { 222, 93 }, { 236, 86 }, { 236, 93 } },
                  { { 256, 93 }, { 256, 86 }, { 263, 86 }, { 263, 93 }, { 270, 93 }, { 270, 86 } } }),
    };
    // Every engraving is stroked 2 pixels wide in one colour.
    g.setColour (juce::Colour (PanelArtwork::engravingColour));
    for (const auto& path : paths)
        g.strokePath (path, juce::PathStrokeType (2.0f));
}

void drawLogo (juce::Graphics& g, int panelWidth)
{
    // The font name resolves to an embedded typeface through the look-and-feel's
    // getTypefaceForFont.
    g.setFont (PanelArtwork::logoFont());
    g.setColour (juce::Colour (0xffaaaaaa));
    // The words are taller than their boxes and hang below them.
    g.drawText ("KIV V2", juce::Rectangle<int> (18, -5, 307, 30), juce::Justification::topLeft, true);
    // Right-justified, so the word ends at x 780.
    g.drawText ("SORVIK", juce::Rectangle<int> (404, -5, 376, 30), juce::Justification::topRight, true);

    // Stripes in the background's colour cut the words, thickening downwards.
    g.setColour (juce::Colour (PanelArtwork::backgroundColour));
    // Each stripe's height and the step to the next both grow with y. Example: at y 4, t = 0.1, so
    // the stripe is 0.4 tall and the next one starts at 4 + 0.12 + 1.6 = 5.72; near y 36, stripes
    // are about 3.6 tall and about 11.3 apart. The loop stops once y reaches 40.
    for (float y = 4.0f; y < 40.0f;)
    {
        const float t = y / 40.0f;
        g.fillRect (juce::Rectangle<float> (0.0f, y, (float) panelWidth, 4.0f * t));
        y = y + 0.3f * t * y + 1.6f;
    }
}

void drawScales (juce::Graphics& g, const std::vector<Scale>& scales)
{
    for (const auto& s : scales)
        PanelArtwork::drawFaderScale (g, s.area.getX(), s.area.getY(), s.area.getWidth(), s.area.getHeight(), s.top,
                                      s.middle, s.bottom);
}

void drawCaptions (juce::Graphics& g, const std::vector<Caption>& captions)
{
    // One font and one colour serve every caption, so they are set once before the loop.
    g.setFont (PanelArtwork::captionFont());
    g.setColour (juce::Colour (PanelArtwork::engravingColour));
    for (const auto& caption : captions)
        g.drawText (caption.text, caption.area(), juce::Justification::centredBottom, true);
}

void drawLegends (juce::Graphics& g)
{
    g.setFont (PanelArtwork::legendFont());
    g.setColour (juce::Colour (PanelArtwork::engravingColour));
    for (const auto& legend : PanelArtwork::legends())
        g.drawText (legend.text, legend.area, legend.justification, true);
}

void drawFrames (juce::Graphics& g, const std::vector<Frame>& frames)
{
    // Frames are drawn after a row's scales and captions, so their bars paint over anything
    // beneath them.
    for (const auto& f : frames)
        PanelArtwork::drawSectionFrame (g, juce::Colour (f.barColour), juce::Colour (f.titleColour), f.title,
                                        f.area.getX(), f.area.getY(), f.area.getWidth(), f.area.getHeight());
}
} // namespace

juce::Rectangle<int> PanelArtwork::Caption::area() const
{
    // A fader with no placement leaves the origin at (0, 0), so the caption is measured from the
    // panel's corner.
    const auto* placement = PanelLayout::find (fader);
    const auto origin = placement != nullptr ? placement->bounds.getPosition() : juce::Point<int>();
    // Any fixedLeft of zero or more replaces the fader-relative x; the y always follows the fader.
    return { fixedLeft >= 0 ? fixedLeft : origin.x + dx, origin.y + dy, width, 20 };
}

const std::vector<PanelArtwork::Row>& PanelArtwork::rows()
{
    // Built on the first call and shared by every later call.
    static const auto all = makeRows();
    return all;
}

const std::vector<Legend>& PanelArtwork::legends()
{
    static const auto all = makeLegends();
    return all;
}

juce::Font PanelArtwork::logoFont()
{
    // Stretched to 1.3 times its width.
    return juce::Font (EmbeddedTypefaces::blackName, 50.0f, juce::Font::bold).withHorizontalScale (1.3f);
}

juce::Font PanelArtwork::titleFont()
{
    return juce::Font (EmbeddedTypefaces::verdanaName, 14.0f, juce::Font::bold);
}

juce::Font PanelArtwork::captionFont()
{
    return juce::Font (EmbeddedTypefaces::verdanaName, 12.0f, juce::Font::bold).withHorizontalScale (0.8f);
}

juce::Font PanelArtwork::legendFont()
{
    return juce::Font (EmbeddedTypefaces::arialName, 9.0f, juce::Font::bold);
}

juce::Font PanelArtwork::scaleFont()
{
    return juce::Font (EmbeddedTypefaces::narrowName, 8.0f, juce::Font::bold);
}

void PanelArtwork::paint (juce::Graphics& g, int panelWidth)
{
    // Covers every pixel, as the opaque panel requires.
    g.fillAll (juce::Colour (backgroundColour));
    drawLogo (g, panelWidth);

    // The legends and engravings are drawn between the top row's captions and its frames, so the
    // top frames paint over them.
    const auto& all = rows();
    const auto& top = all.front();
    drawScales (g, top.scales);
    drawCaptions (g, top.captions);
    drawLegends (g);
    drawEngravings (g);
    drawFrames (g, top.frames);

    for (size_t r = 1; r < all.size(); ++r)
    {
        const auto& row = all[r];
        drawScales (g, row.scales);
        drawCaptions (g, row.captions);
        drawFrames (g, row.frames);
    }
}

void PanelArtwork::drawFaderScale (juce::Graphics& g, float x, float y, float width, float height,
                                   const juce::String& topText, const juce::String& middleText,
                                   const juce::String& bottomText)
{
    for (int i = 0; i <= 10; ++i)
    {
        const float ty = y + ((float) i / 10.0f) * height;
        g.setColour (juce::Colour (0xff444444));
        if (i % 5 == 0)
        {
            g.setColour (juce::Colour (0xff999999));
            const auto& text = i == 0 ? topText : (i == 5 ? middleText : bottomText);
            g.setFont (scaleFont());
            // The 10-by-10 text boxes end 1 pixel below the line, so each text sits just above its
            // tick.
            g.drawText (text, juce::Rectangle<int> ((int) x, (int) (ty - 9.0f), 10, 10),
                        juce::Justification::centredLeft, true);
            g.drawText (text, juce::Rectangle<int> ((int) (x + width - 10.0f), (int) (ty - 9.0f), 10, 10),
                        juce::Justification::centredRight, true);
        }
        // Drawn after the colour choice, so major ticks are brighter than minor ones.
        g.drawHorizontalLine ((int) ty, x, x + width);
    }
}

void PanelArtwork::drawSectionFrame (juce::Graphics& g, juce::Colour barColour, juce::Colour titleColour,
                                     const juce::String& title, float x, float y, float width, float height)
{
    // Inset by 1 pixel at each side. Example: a frame at y 42 that is 155 tall gets a title bar
    // from 42 to 62 and a bottom bar from 192 to 197.
    const juce::Rectangle<float> titleBar (x + 1.0f, y, width - 2.0f, 20.0f);
    g.setColour (barColour);
    g.fillRect (titleBar);
    g.fillRect (juce::Rectangle<float> (x + 1.0f, y + height - 5.0f, width - 2.0f, 5.0f));

    g.setColour (titleColour);
    g.setFont (titleFont());
    g.drawText (title, titleBar, juce::Justification::centred, true);

    g.setColour (juce::Colour (0xffaaaaaa));
    // The side lines run from 2 below the title bar to 2 above the bottom bar, 64 to 190 in that
    // example. The right line sits at x + width, the same x as the next frame's left line.
    g.drawVerticalLine ((int) x, y + 22.0f, y + height - 7.0f);
    g.drawVerticalLine ((int) (x + width), y + 22.0f, y + height - 7.0f);
}
