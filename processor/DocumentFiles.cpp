#include "DocumentFiles.h"

#include "DocumentCheck.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace
{
constexpr juce::uint32 binaryMagic = 0x21324356;

namespace fs = std::filesystem;
} // namespace

std::unique_ptr<juce::XmlElement> DocumentFiles::parseDocument (const char* utf8, size_t size)
{
    if (! DocumentCheck::isReadable (utf8, size))
        return {};
    return juce::XmlDocument::parse (juce::String::fromUTF8 (utf8, (int) size));
}

std::unique_ptr<juce::XmlElement> DocumentFiles::parseBinaryDocument (const void* data, int sizeInBytes)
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

bool DocumentFiles::readBounded (const juce::File& file, juce::MemoryBlock& data)
{
    // Only regular files, and never more than a document may hold: a pipe or a
    // device named like a document must not stall or flood the reader.
    if (! fs::is_regular_file (file.getFullPathName().toStdString()))
        return false;
    juce::FileInputStream stream (file);
    return stream.openedOk() &&
           stream.readIntoMemoryBlock (data, (juce::int64) DocumentCheck::maxBytes + 1) <= DocumentCheck::maxBytes;
}

std::unique_ptr<juce::XmlElement> DocumentFiles::readDocumentFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! readBounded (file, data))
        return {};
    return parseDocument (static_cast<const char*> (data.getData()), data.getSize());
}

bool DocumentFiles::writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    return file.replaceWithText (document.toString(), false, false, "\n");
}

juce::File DocumentFiles::folderInside (const juce::File& folder, const juce::String& subPath)
{
    const fs::path base = fs::path (folder.getFullPathName().toStdString()).lexically_normal();
    const fs::path target = (base / subPath.toStdString()).lexically_normal();
    const auto relative = target.lexically_relative (base);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return juce::File (juce::String (target.string()));
}
