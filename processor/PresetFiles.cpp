#include "PresetFiles.h"

#include "DocumentCheck.h"
#include "KivCore.h"
#include "KivResources.h"
#include "SettingsStore.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

namespace
{
constexpr juce::uint32 binaryMagic = 0x21324356;

namespace fs = std::filesystem;

struct FolderEntry
{
    juce::String name;
    fs::directory_entry entry;
};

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
        entries.push_back ({ juce::String (it->path().filename().string()), *it });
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
        else if (entry.is_regular_file (error) && name.endsWithIgnoreCase (SettingsStore::presetExtension))
            found.add (juce::File (juce::String (entry.path().string())));
    }
}
} // namespace

std::unique_ptr<juce::XmlElement> PresetFiles::parseDocument (const char* utf8, size_t size)
{
    if (! DocumentCheck::isReadable (utf8, size))
        return {};
    return juce::XmlDocument::parse (juce::String::fromUTF8 (utf8, (int) size));
}

std::unique_ptr<juce::XmlElement> PresetFiles::parseBinaryDocument (const void* data, int sizeInBytes)
{
    // Magic number, text length, then the UTF-8 text.
    if (data == nullptr || sizeInBytes <= 8)
        return {};
    const auto magic = juce::ByteOrder::littleEndianInt (data);
    const auto length =
        std::min ((int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)), sizeInBytes - 8);
    if (magic != binaryMagic || length <= 0)
        return {};
    const auto* text = static_cast<const char*> (data) + 8;
    // The text ends at its terminator, if it has one within the length.
    return parseDocument (text, strnlen (text, (size_t) length));
}

bool PresetFiles::readBounded (const juce::File& file, juce::MemoryBlock& data)
{
    // Only regular files, and never more than a document may hold: a pipe or a
    // device named like a document must not stall or flood the reader.
    if (! fs::is_regular_file (file.getFullPathName().toStdString()))
        return false;
    juce::FileInputStream stream (file);
    return stream.openedOk() &&
           stream.readIntoMemoryBlock (data, (juce::int64) DocumentCheck::maxBytes + 1) <= DocumentCheck::maxBytes;
}

std::unique_ptr<juce::XmlElement> PresetFiles::readDocumentFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! readBounded (file, data))
        return {};
    return parseDocument (static_cast<const char*> (data.getData()), data.getSize());
}

bool PresetFiles::writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    return file.replaceWithText (document.toString(), false, false, "\n");
}

juce::File PresetFiles::folderInside (const juce::File& folder, const juce::String& subPath)
{
    const fs::path base = fs::path (folder.getFullPathName().toStdString()).lexically_normal();
    const fs::path target = (base / subPath.toStdString()).lexically_normal();
    const auto relative = target.lexically_relative (base);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return juce::File (juce::String (target.string()));
}

juce::Array<juce::File> PresetFiles::findPresetFiles (const juce::File& folder)
{
    juce::Array<juce::File> found;
    std::set<fs::path> visited;
    if (folder.isDirectory())
        collectPresets (fs::path (folder.getFullPathName().toStdString()), visited, found);
    return found;
}

void PresetFiles::loadPresetByIndex (int n, KivCore& processor)
{
    const auto presets = findPresetFiles (juce::File (processor.getPresetDirectory()));
    if (juce::isPositiveAndBelow (n, presets.size()))
        processor.loadPresetFile (presets.getReference (n));
}

std::unique_ptr<juce::XmlElement> PresetFiles::loadFactoryBank()
{
    return juce::XmlDocument::parse (
        juce::String::fromUTF8 (KivResources::FactoryBank_xml, KivResources::FactoryBank_xmlSize));
}
