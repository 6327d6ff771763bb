// Every editor test draws as an open editor does: with the plug-in's
// look-and-feel as the default, which also answers every font name.
#include "KivLookAndFeel.h"

#include <gtest/gtest.h>

// After JUCE's headers: the X headers define macros with common names.
#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

class EditorTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The framework handles X errors itself only in an application of its
        // own; without a handler, Xlib ends the process on the first harmless
        // one (a window property that a bare X server does not know).
        XSetErrorHandler (ignoreXError);
        lookAndFeel = std::make_unique<KivLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        juce::Typeface::clearTypefaceCache();
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
    }

private:
    std::unique_ptr<KivLookAndFeel> lookAndFeel;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new EditorTestEnvironment());
} // namespace
