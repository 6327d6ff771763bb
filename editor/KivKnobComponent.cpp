/*
 * Draws a rotary knob whose parts are all placed from its width, and reports its name and value
 * when hovered. geometryFor places the centre and radii, and angleFor turns the value into an
 * angle. paint uses both for the arcs, the body and the pointer, in that order. setup fixes a 0 to
 * 1 range with vertical drag and starts the knob at 0.5.
 */
#include "KivKnobComponent.h"

#include "EmbeddedTypefaces.h"
#include "KivInfoLabel.h"

#include <cmath>

namespace
{
// halfSweep is exactly half of fullSweep, so the sweep is symmetric about twelve o'clock.
constexpr float halfSweep = 2.355f;
constexpr float fullSweep = 4.71f;
constexpr float quarterTurn = 1.57f;

juce::Rectangle<float> circle (int cx, int cy, float radius)
{
    return { (float) cx - radius, (float) cy - radius, 2.0f * radius, 2.0f * radius };
}
} // namespace

KivKnobComponent::Geometry KivKnobComponent::geometryFor (int width)
{
    Geometry geometry;
    geometry.cx = width / 2;
    // For a 70-pixel width: centre (35, 26), ring radius 25.2, shadow and rim radius 18, cap
    // radius 16, with the ints truncated.
    geometry.cy = (int) (width * (13.0 / 35.0));
    geometry.ringRadius = (float) width * 0.36f;
    geometry.shadowRadius = (int) ((float) width * 0.27f);
    geometry.rimRadius = (int) ((float) width * 0.26f);
    geometry.capRadius = (int) ((float) width * 0.24f);
    return geometry;
}

float KivKnobComponent::angleFor (double value)
{
    return (float) (value * (double) fullSweep - (double) halfSweep);
}

juce::Line<float> KivKnobComponent::pointerFor (const Geometry& geometry, float angle)
{
    const float r3 = (float) geometry.capRadius;
    const float k = std::sin (angle) * r3;
    // l is the size of the cosine times the radius and is never negative; upward gives it its
    // sign, since screen y grows downward. At angle 0 the line runs from (cx, cy - 0.3r) to (cx,
    // cy - r).
    const float l = std::sqrt (r3 * r3 - k * k);
    const float upward = (angle > -quarterTurn && angle < quarterTurn) ? -1.0f : 1.0f;
    const float cx = (float) geometry.cx, cy = (float) geometry.cy;
    return { (float) (cx + 0.3 * k), (float) (cy + upward * (0.3 * l)), cx + k, cy + upward * l };
}

KivKnobComponent::KivKnobComponent() = default;

KivKnobComponent::~KivKnobComponent() = default;

void KivKnobComponent::setup (KivInfoLabel* label, const juce::String& name)
{
    infoLabel = label;
    setName (name);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The tiny interval leaves the value effectively continuous; 200 pixels of drag cover the
    // whole range.
    setRange (0.0, 1.0, 0.0000001);
    setMouseDragSensitivity (200);
    setWantsKeyboardFocus (false);
    bipolar = false;
    showValueArc = true;
    setValue (0.5, juce::dontSendNotification);
}

void KivKnobComponent::mouseEnter (const juce::MouseEvent&)
{
    showInfo();
    repaint();
}

void KivKnobComponent::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void KivKnobComponent::showInfo()
{
    if (infoLabel != nullptr)
        infoLabel->showValue (getName(), bipolar ? getValue() - 0.5 : getValue());
}

void KivKnobComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setFont (juce::Font (EmbeddedTypefaces::verdanaName, 14.0f, juce::Font::plain));
    g.setColour (findColour (juce::Slider::textBoxTextColourId));
    g.drawText (getName(), 0, h - 13, w, 10, juce::Justification::horizontallyCentred, false);

    const auto geometry = geometryFor (w);
    const float angle = angleFor (getValue());
    // The ring and arc reach in to a fifth of the ring radius; the body painted next covers all of
    // them but the band outside its shadow radius.
    if (showValueArc)
        paintArcs (g, geometry, angle);
    paintBody (g, geometry);

    g.setColour (juce::Colour (0x99ffffff)); // white at alpha 0.6
    g.drawLine (pointerFor (geometry, angle), 3.0f);
}

void KivKnobComponent::paintArcs (juce::Graphics& g, const Geometry& geometry, float angle) const
{
    const auto box = circle (geometry.cx, geometry.cy, geometry.ringRadius);

    juce::Path ring;
    ring.addPieSegment (box, -halfSweep, halfSweep, 0.2f);
    g.setColour (juce::Colour (0x7f969696)); // (150, 150, 150) at alpha 0.5
    g.fillPath (ring);

    // A bipolar knob's arc grows from the top in either direction.
    juce::Path arc;
    if (bipolar)
        arc.addPieSegment (box, 0.0f, (float) ((getValue() - 0.5) * 2.0 * halfSweep), 0.2f);
    else
        arc.addPieSegment (box, -halfSweep, angle, 0.2f);
    g.setColour (juce::Colour (0x66b4b4b4)); // (180, 180, 180) at alpha 0.4
    g.fillPath (arc);
}

void KivKnobComponent::paintBody (juce::Graphics& g, const Geometry& geometry) const
{
    const int cx = geometry.cx, cy = geometry.cy;

    juce::Path body;
    body.addEllipse (circle (cx, cy, (float) geometry.shadowRadius));
    juce::DropShadow (juce::Colour (0x44000000), 6, { 4, 4 }).drawForPath (g, body);
    g.setColour (juce::Colour (15, 15, 15));
    g.fillPath (body);

    g.setColour (juce::Colour (83, 80, 80).brighter (0.08f));
    g.fillEllipse (circle (cx, cy, (float) geometry.rimRadius));

    const auto cap = circle (cx, cy, (float) geometry.capRadius);
    const juce::Colour capColour (35, 34, 34);
    // The gradient's centre is the centre halved in integers, (17, 13) for a 70-pixel width, which
    // lies above and left of the cap.
    g.setGradientFill (juce::ColourGradient (capColour.darker (0.2f), (float) (cx / 2), (float) (cy / 2),
                                             capColour.darker (0.3f), (float) (cx + 5), (float) (cy + 5), true));
    g.fillEllipse (cap);
    g.setColour (juce::Colour (0x19000000)); // black at alpha 0.1
    g.drawEllipse (cap, 1.0f);
}
