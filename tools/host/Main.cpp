// kiv-host: a headless plug-in host for checks and measurements.

#include "CommandLineOptions.h"
#include "HostApplication.h"
#include "OutputFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    OutputFile::keepCallersDescriptors();
    // Plug-ins expect a message thread; this one is the main thread. No display is needed.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    CommandLineOptions options;
    juce::String error;
    if (! options.parse (arguments, error))
    {
        std::cerr << "kiv-host: " << error.toStdString() << "\n\n" << CommandLineOptions::getUsage().toStdString();
        return HostApplication::badArguments;
    }

    return HostApplication (options).run();
}
