/*
 * Gives each test a fresh settings folder under the user's home directory. Construction deletes
 * that folder and creates an empty preset folder inside it, and destruction deletes it again. The
 * processor and its editor are built on first use and kept until the fixture ends. The destructor
 * drops the editor before the processor that made it, and only then removes the folder.
 */
#include "PresetFolderFixture.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

PresetFolderFixture::PresetFolderFixture()
{
    settingsFolder().deleteRecursively();
    presetFolder().createDirectory();
}

PresetFolderFixture::~PresetFolderFixture()
{
    openEditor.reset();
    processor.reset();
    settingsFolder().deleteRecursively();
}

juce::File PresetFolderFixture::settingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/QuillonSoundWorks");
}

juce::File PresetFolderFixture::presetFolder()
{
    return settingsFolder().getChildFile ("KIV-Sorvik/presets");
}

juce::File PresetFolderFixture::writePreset (const juce::String& relativePath, float cutoff)
{
    const auto file = presetFolder().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<kiv><programs><program programname=\"inside\" filtercutoff=\"" + juce::String (cutoff) +
                          "\"/></programs></kiv>");
    return file;
}

KivCore& PresetFolderFixture::core()
{
    // The processor is made on first use, so preset files a test writes beforehand are already in
    // the folder when it is created.
    if (processor == nullptr)
        processor = std::make_unique<KivCore>();
    return *processor;
}

KivComponent& PresetFolderFixture::editor()
{
    if (openEditor == nullptr)
        openEditor.reset (core().createEditorIfNeeded());
    // A reference dynamic_cast throws std::bad_cast if the editor the processor returns is not a
    // KivComponent.
    return dynamic_cast<KivComponent&> (*openEditor);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
