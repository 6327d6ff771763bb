#include "PresetFiles.h"

#include "KivResources.h"
#include "SettingsStore.h"

#include <algorithm>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;

struct NamedEntry
{
    juce::String name;
    fs::directory_entry entry;
};

// A name that is not UTF-8 cannot be carried by a path string: the file it
// names could be listed but never opened again.
bool hasTextName (const fs::path& path)
{
    const auto name = path.filename().native();
    return juce::CharPointer_UTF8::isValidString (name.data(), (int) name.size());
}

void collectPresets (PresetFiles::Walk& walk, const juce::File& folder, juce::Array<juce::File>& found)
{
    for (const auto& entry : walk.enter (folder))
    {
        if (entry.isFolder)
            collectPresets (walk, entry.file, found);
        else
            found.add (entry.file);
    }
}
} // namespace

// The walk reads each entry's type from the directory listing itself, so a
// program change over a large folder costs no extra file-system call per
// preset; only symbolic links are looked up.
std::vector<PresetFiles::FolderEntry> PresetFiles::Walk::enter (const juce::File& folder)
{
    const fs::path path (folder.getFullPathName().toStdString());
    std::error_code error;
    const auto canonical = fs::canonical (path, error);
    if (error || ! visited.insert (canonical.string()).second)
        return {};

    std::vector<NamedEntry> named;
    for (fs::directory_iterator it (path, error), end; ! error && it != end; it.increment (error))
        if (hasTextName (it->path()))
            named.push_back ({ juce::String::fromUTF8 (it->path().filename().c_str()), *it });
    std::sort (named.begin(), named.end(),
               [] (const NamedEntry& a, const NamedEntry& b)
               {
                   const int order = a.name.compareIgnoreCase (b.name);
                   return order != 0 ? order < 0 : a.name < b.name;
               });

    std::vector<FolderEntry> entries;
    for (const auto& [name, entry] : named)
    {
        const auto isFolder = entry.is_directory (error);
        if (isFolder || (entry.is_regular_file (error) && name.endsWithIgnoreCase (SettingsStore::presetExtension) &&
                         ! name.startsWithChar ('.')))
            entries.push_back ({ juce::File (juce::String::fromUTF8 (entry.path().c_str())), isFolder });
    }
    return entries;
}

juce::Array<juce::File> PresetFiles::findPresetFiles (const juce::File& folder)
{
    juce::Array<juce::File> found;
    Walk walk;
    if (folder.isDirectory())
        collectPresets (walk, folder, found);
    return found;
}

std::unique_ptr<juce::XmlElement> PresetFiles::loadFactoryBank()
{
    return juce::XmlDocument::parse (
        juce::String::fromUTF8 (KivResources::FactoryBank_xml, KivResources::FactoryBank_xmlSize));
}
