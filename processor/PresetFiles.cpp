#include "PresetFiles.h"

#include "DocumentCheck.h"
#include "KivCore.h"
#include "KivResources.h"
#include "SettingsStore.h"

#include <cstring>
#include <filesystem>
#include <set>

namespace
{
constexpr juce::uint32 binaryMagic = 0x21324356;

juce::String canonicalPath (const juce::File& f)
{
    std::error_code error;
    const auto path = std::filesystem::canonical (f.getFullPathName().toStdString(), error);
    return error ? juce::String() : juce::String (path.string());
}

void collectPresets (const juce::File& folder, std::set<juce::String>& visited, juce::Array<juce::File>& found)
{
    const auto canonical = canonicalPath (folder);
    if (canonical.isEmpty() || ! visited.insert (canonical).second)
        return;

    auto entries = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    std::sort (entries.begin(), entries.end(),
               [] (const juce::File& a, const juce::File& b)
               {
                   const int order = a.getFileName().compareIgnoreCase (b.getFileName());
                   return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
               });

    for (const auto& entry : entries)
    {
        if (entry.isDirectory())
            collectPresets (entry, visited, found);
        else if (entry.existsAsFile() && std::filesystem::is_regular_file (entry.getFullPathName().toStdString()) &&
                 entry.getFileName().matchesWildcard ("*" + juce::String (SettingsStore::presetExtension), false))
            found.add (entry);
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
    if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString()))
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
    namespace fs = std::filesystem;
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
    std::set<juce::String> visited;
    if (folder.isDirectory())
        collectPresets (folder, visited, found);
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
