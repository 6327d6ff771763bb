#include "DocumentFiles.h"

#include "DocumentCheck.h"
#include "WholeFileWriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
constexpr juce::uint32 binaryMagic = 0x21324356;

namespace fs = std::filesystem;

juce::MemoryBlock documentBytes (const juce::XmlElement& document)
{
    juce::MemoryOutputStream text;
    text.writeText (document.toString(), false, false, "\n");
    return text.getMemoryBlock();
}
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
    return readBounded (file, data, DocumentCheck::maxBytes);
}

bool DocumentFiles::readBounded (const juce::File& file, juce::MemoryBlock& data, size_t maxBytes)
{
    // Only regular files, and never more than the limit: a pipe or a
    // device named like a document must not stall or flood the reader. What
    // cannot be looked at (a folder that may not be entered, a link to itself)
    // is unreadable.
    std::string bytes;
    WholeFileWriter::Target target;
    if (WholeFileWriter::readRegular (pathOf (file), maxBytes, bytes, target))
        return false;
    data.replaceAll (bytes.data(), bytes.size());
    return true;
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
    const auto bytes = documentBytes (document);
    return ! WholeFileWriter::replace (pathOf (file), bytes.getData(), bytes.getSize());
}

std::error_code DocumentFiles::writeNewDocument (const juce::XmlElement& document, int folder, const fs::path& name)
{
    const auto bytes = documentBytes (document);
    return WholeFileWriter::createNewIn (folder, name, bytes.getData(), bytes.getSize());
}

fs::path DocumentFiles::pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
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
