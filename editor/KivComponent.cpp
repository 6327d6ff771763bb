#include "KivComponent.h"

#include "KivCore.h"
#include "SettingsStore.h"

#include <cmath>

namespace
{
constexpr int baseWidth = KivScalableComponent::panelWidth;
constexpr int baseHeight = KivScalableComponent::panelHeight;
} // namespace

float KivComponent::openingScale (double storedScale)
{
    if (! std::isfinite (storedScale) || storedScale <= 0.0)
        return 1.0f;
    return juce::jlimit ((float) minimumSize / (float) baseHeight, (float) maximumSize / (float) baseWidth,
                         (float) storedScale);
}

int KivComponent::openingSize (float scale, int baseSize)
{
    // A stored width over 796 is a float a little below the exact ratio for
    // some widths: a thousandth of a pixel more truncates back to that width,
    // not to the pixel before it, each time the editor opens.
    return (int) (scale * (float) baseSize + 1.0e-3f);
}

KivComponent::KivComponent (KivCore& processor) : juce::AudioProcessorEditor (&processor)
{
    lookAndFeel = std::make_unique<KivLookAndFeel>();
    lookAndFeel->setColour (juce::Label::textColourId, juce::Colour (0x99a0a0a0));

    settings = &processor.getSettingsStore();
    const float scale = openingScale (settings->getEditorScale());

    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);

    // Resizing stores the scale the truncated width gives and applies it; the
    // panel is then drawn at the stored scale itself until the next resize.
    setSize (juce::jlimit (minimumSize, maximumSize, openingSize (scale, baseWidth)),
             juce::jlimit (minimumSize, maximumSize, openingSize (scale, baseHeight)));
    panel.setSize (baseWidth, baseHeight);
    applyScale (scale);

    // The default serves popup menus and everything else without a parent;
    // set on the editor too, so its own controls keep this editor's scale and
    // colours when another editor of the plug-in opens later.
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    setLookAndFeel (lookAndFeel.get());

    panel.setup (processor, *this);
    addAndMakeVisible (panel);
    addAndMakeVisible (*resizer);

    constrainer.setSizeLimits (minimumSize, minimumSize, maximumSize, maximumSize);
    constrainer.setFixedAspectRatio ((float) getWidth() / (float) getHeight());

    lookAndFeel->setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff989898));
    lookAndFeel->setColour (juce::PopupMenu::textColourId, juce::Colour (0xff121212));
    lookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x7f000000));
}

KivComponent::~KivComponent()
{
    setLookAndFeel (nullptr);
}

void KivComponent::resized()
{
    resizer->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
    const float scale = (float) getWidth() / (float) baseWidth;
    settings->setEditorScale (scale);
    applyScale (scale);
}

void KivComponent::applyScale (double scale)
{
    panel.setTransform (juce::AffineTransform::scale ((float) scale));
    lookAndFeel->scale = (float) scale;
}
