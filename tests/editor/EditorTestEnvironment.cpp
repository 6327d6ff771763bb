// Every editor test draws as an open editor does: with the plug-in's
// look-and-feel as the default, which also answers every font name.
#include "KivLookAndFeel.h"
#include "XErrorsIgnored.h"

#include <gtest/gtest.h>

namespace
{
class EditorTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ignoreXErrors();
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
