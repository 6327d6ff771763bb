#include "PresetFiles.h"

#include "KivCore.h"
#include "KivResources.h"
#include "SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <set>

namespace
{
constexpr juce::uint32 binaryMagic = 0x21324356;

bool hasDeclarations (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

juce::String canonicalPath (const juce::File& f)
{
    char* resolved = ::realpath (f.getFullPathName().toRawUTF8(), nullptr);
    if (resolved == nullptr)
        return {};
    const auto path = juce::String::fromUTF8 (resolved);
    std::free (resolved);
    return path;
}

void collectPresets (const juce::File& folder, std::set<juce::String>& visited, juce::Array<juce::File>& found)
{
    const auto canonical = canonicalPath (folder);
    if (canonical.isEmpty() || !visited.insert (canonical).second)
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
        else if (entry.getFileName().matchesWildcard ("*" + juce::String (SettingsStore::presetExtension), false))
            found.add (entry);
    }
}
} // namespace

std::unique_ptr<juce::XmlElement> PresetFiles::parseDocument (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxDocumentBytes || hasDeclarations (text))
        return {};
    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> PresetFiles::parseBinaryDocument (const void* data, int sizeInBytes)
{
    // Magic number, text length, then the UTF-8 text.
    if (data == nullptr || sizeInBytes <= 8)
        return {};
    const auto magic = juce::ByteOrder::littleEndianInt (data);
    const auto length =
        std::min ((int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)), sizeInBytes - 8);
    if (magic != binaryMagic || length <= 0 || length > maxDocumentBytes)
        return {};
    return parseDocument (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, length));
}

bool PresetFiles::writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    return file.replaceWithText (document.toString(), false, false, "\n");
}

juce::File PresetFiles::fileInside (const juce::File& folder, const juce::String& subPath, const juce::String& fileName)
{
    namespace fs = std::filesystem;
    const fs::path base = fs::path (folder.getFullPathName().toStdString()).lexically_normal();
    const fs::path target = (base / subPath.toStdString() / fileName.toStdString()).lexically_normal();
    const auto relative = target.lexically_relative (base);
    if (fileName.isEmpty() || relative.empty() || *relative.begin() == ".." || *relative.begin() == ".")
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
