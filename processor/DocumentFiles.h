#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <memory>
#include <system_error>

// State documents as they come from and go to the outside: files, the host's
// state block and folders that documents are written into. Everything read
// passes DocumentCheck before it reaches the parser.
struct DocumentFiles
{
    // Parses a document's UTF-8 text; nothing when DocumentCheck refuses it.
    static std::unique_ptr<juce::XmlElement> parseDocument (const char* utf8, size_t size);

    // Reads a whole file if it is a regular file no larger than a document may be.
    static bool readBounded (const juce::File& file, juce::MemoryBlock& data);
    // The same with a limit of the caller's, for other files read from outside.
    static bool readBounded (const juce::File& file, juce::MemoryBlock& data, size_t maxBytes);

    // The host's state block: JUCE's binary wrapping of the document text.
    static std::unique_ptr<juce::XmlElement> parseBinaryDocument (const void* data, int sizeInBytes);

    // A document file's root, or nothing when it cannot be read or parsed.
    static std::unique_ptr<juce::XmlElement> readDocumentFile (const juce::File& file);

    // The preset-file form: UTF-8 text with an XML declaration, no byte-order
    // mark. Replaces the file whole or not at all, as WholeFileWriter does:
    // a link stays a link, the file keeps its permissions, and anything but
    // a regular file is left as it is. False when the file could not be
    // written.
    static bool writeDocument (const juce::XmlElement& document, const juce::File& file);

    // The same form, as a new file named relative to an open folder that
    // nobody else reads yet (the factory bank's, before it takes its place):
    // written whole or not at all, and not synced, as the whole folder is
    // synced once. The system's error when it could not be written.
    static std::error_code writeNewDocument (const juce::XmlElement& document, int folder,
                                             const std::filesystem::path& name);

    // The path as the system's calls take it.
    static std::filesystem::path pathOf (const juce::File& file);

    // folder/subPath, or File() when that would leave the folder.
    static juce::File folderInside (const juce::File& folder, const juce::String& subPath);
};
