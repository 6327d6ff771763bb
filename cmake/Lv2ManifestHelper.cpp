// JUCE writes an LV2 bundle's manifest by loading the built plug-in, which
// constructs a processor; a processor writes its settings and preset folder
// into the home folder. This runs JUCE's own helper with HOME pointed into the
// build tree, so building never touches the building user's home.
#include <cstdlib>

#define main juceLv2ManifestHelperMain
#include <juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp>
#undef main

int main (int argc, const char** argv)
{
    setenv ("HOME", KIV_LV2_HELPER_HOME, 1);
    unsetenv ("XDG_CONFIG_HOME");
    return juceLv2ManifestHelperMain (argc, argv);
}
