#include "PresetFiles.h"

#include "KivResources.h"
#include "SettingsStore.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct FolderEntry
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

// The walk reads each entry's type from the directory listing itself, so a
// program change over a large folder costs no extra file-system call per
// preset; only symbolic links are looked up.
void collectPresets (const fs::path& folder, std::set<fs::path>& visited, juce::Array<juce::File>& found)
{
    std::error_code error;
    const auto canonical = fs::canonical (folder, error);
    if (error || ! visited.insert (canonical).second)
        return;

    std::vector<FolderEntry> entries;
    for (fs::directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
        if (hasTextName (it->path()))
            entries.push_back ({ juce::String::fromUTF8 (it->path().filename().c_str()), *it });
    std::sort (entries.begin(), entries.end(),
               [] (const FolderEntry& a, const FolderEntry& b)
               {
                   const int order = a.name.compareIgnoreCase (b.name);
                   return order != 0 ? order < 0 : a.name < b.name;
               });

    for (const auto& [name, entry] : entries)
    {
        if (entry.is_directory (error))
            collectPresets (entry.path(), visited, found);
        else if (entry.is_regular_file (error) && name.endsWithIgnoreCase (SettingsStore::presetExtension) &&
                 ! name.startsWithChar ('.'))
            found.add (juce::File (juce::String::fromUTF8 (entry.path().c_str())));
    }
}
} // namespace

juce::Array<juce::File> PresetFiles::findPresetFiles (const juce::File& folder)
{
    juce::Array<juce::File> found;
    std::set<fs::path> visited;
    if (folder.isDirectory())
        collectPresets (fs::path (folder.getFullPathName().toStdString()), visited, found);
    return found;
}

std::unique_ptr<juce::XmlElement> PresetFiles::loadFactoryBank()
{
    return juce::XmlDocument::parse (
        juce::String::fromUTF8 (KivResources::FactoryBank_xml, KivResources::FactoryBank_xmlSize));
}
