/*
 * Turns a target given on the command line into one plug-in description, then builds instances
 * from it. locate decides by what the target is on disk: a ".vst3" path goes to the VST3 format, a
 * folder holding "manifest.ttl" goes to LV2 with the first URI that manifest declares, a ".so"
 * file goes to VST 2, and a target that does not exist but has a URI scheme goes to LV2 as it
 * stands. Each locate helper asks its format for every type in the target, and pickFirst keeps the
 * first one in description, which createInstance then uses. The constructor registers the three
 * formats, and findFormat finds them by name.
 */
#include "PluginLoader.h"

#include "Lv2Manifest.h"

namespace
{
juce::File absoluteFile (const juce::String& path)
{
    // A relative path is resolved against the working folder, so "build/x.vst3" run from "/home/u"
    // becomes "/home/u/build/x.vst3".
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// lilv resolves relative folders against nothing useful, so every folder is made absolute.
juce::FileSearchPath absoluteSearchPath (const juce::String& folders)
{
    juce::FileSearchPath path;
    // Splits on ':', and empty entries from "a::b" or a trailing ':' are skipped, so
    // "lv2:/usr/lib/lv2:" gives two folders.
    for (const auto& folder : juce::StringArray::fromTokens (folders, ":", {}))
        if (folder.isNotEmpty())
            path.add (absoluteFile (folder));
    return path;
}

bool looksLikeUri (const juce::String& target)
{
    // The scheme is the text before the first ':'. "urn:example" is a URI; "./dir:x" is not,
    // because its scheme "./dir" holds '/' and '.'-only rules fail on the slash; "plain" is not,
    // having no ':'.
    const auto scheme = target.upToFirstOccurrenceOf (":", false, false);
    return target.contains (":") && scheme.isNotEmpty() && ! scheme.containsChar ('/') &&
           scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
}
} // namespace

PluginLoader::PluginLoader()
{
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());
    formats.addFormat (new juce::VSTPluginFormat());
}

bool PluginLoader::locate (const juce::String& target, const juce::String& lv2SearchPath, juce::String& error)
{
    // Made once and shared by both LV2 cases: the bundle-folder case and the bare-URI case.
    const auto searchPath = absoluteSearchPath (lv2SearchPath);
    const auto file = absoluteFile (target);

    // An existing path always wins over reading the target as a URI, so a file whose name looks
    // like a URI is loaded as a file.
    if (file.exists())
    {
        // Tested before the directory test because a VST3 bundle may itself be a folder.
        if (file.hasFileExtension ("vst3"))
            return locateVst3 (file, error);

        if (file.isDirectory() && file.getChildFile ("manifest.ttl").existsAsFile())
        {
            const auto uris = Lv2Manifest::findPluginUris (file);
            if (uris.isEmpty())
            {
                error = "no LV2 plug-in is declared in " + file.getChildFile ("manifest.ttl").getFullPathName();
                return false;
            }
            auto withBundle = searchPath;
            // The bundle's parent folder goes in at index 0, ahead of the given folders.
            withBundle.add (file.getParentDirectory(), 0);
            // When the manifest declares several plug-ins, only the first URI is tried.
            return locateLv2 (uris[0], withBundle, error);
        }

        if (file.existsAsFile() && file.hasFileExtension ("so"))
            return locateVst2 (file, error);

        error = "not a VST3 bundle, LV2 bundle or VST 2 library: " + file.getFullPathName();
        return false;
    }

    // Reached only when nothing exists at the path.
    if (looksLikeUri (target))
        return locateLv2 (target, searchPath, error);

    error = "no such file: " + file.getFullPathName();
    return false;
}

bool PluginLoader::locateVst3 (const juce::File& bundle, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    findFormat ("VST3")->findAllTypesForFile (found, bundle.getFullPathName());
    return pickFirst (found, bundle.getFullPathName(), error);
}

bool PluginLoader::locateVst2 (const juce::File& library, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    findFormat ("VST")->findAllTypesForFile (found, library.getFullPathName());
    return pickFirst (found, library.getFullPathName(), error);
}

// The search path is taken by value so the bundle-folder case can pass its extended copy.
bool PluginLoader::locateLv2 (const juce::String& uri, juce::FileSearchPath searchPath, juce::String& error)
{
    auto* lv2 = findFormat ("LV2");

    // The default folders stay in the world; these are loaded on top of them.
    if (searchPath.getNumPaths() > 0)
        lv2->searchPathsForPlugins (searchPath, false, false);

    juce::OwnedArray<juce::PluginDescription> found;
    lv2->findAllTypesForFile (found, uri);
    return pickFirst (found, uri, error);
}

bool PluginLoader::pickFirst (juce::OwnedArray<juce::PluginDescription>& found, const juce::String& target,
                              juce::String& error)
{
    if (found.isEmpty())
    {
        error = "no plug-in could be loaded from " + target;
        return false;
    }
    // The first description is copied; any other types found in the same target are dropped with
    // the array.
    description = *found.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::createInstance (double sampleRate, int blockSize,
                                                                         juce::String& error)
{
    // The format manager writes its own message into error; the fallback covers a null instance
    // with no message.
    auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in did not create an instance";
    return instance;
}

juce::AudioPluginFormat* PluginLoader::findFormat (const juce::String& name) const
{
    // Names compared are the formats' own names, "VST3", "LV2" and "VST" as used by the locate
    // helpers.
    for (auto* format : formats.getFormats())
        if (format->getName() == name)
            return format;
    jassertfalse;
    return nullptr;
}
