#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// State documents as they come from and go to the outside: files, the host's
// state block and folders that documents are written into. Everything read
// passes DocumentCheck before it reaches the parser.
struct DocumentFiles
{
    // Parses a document's UTF-8 text; nothing when DocumentCheck refuses it.
    static std::unique_ptr<juce::XmlElement> parseDocument (const char* utf8, size_t size);

    // Reads a whole file if it is a regular file no larger than a document may be.
    static bool readBounded (const juce::File& file, juce::MemoryBlock& data);

    // The host's state block: JUCE's binary wrapping of the document text.
    static std::unique_ptr<juce::XmlElement> parseBinaryDocument (const void* data, int sizeInBytes);

    // A document file's root, or nothing when it cannot be read or parsed.
    static std::unique_ptr<juce::XmlElement> readDocumentFile (const juce::File& file);

    // The preset-file form: UTF-8 text with an XML declaration, no byte-order mark.
    static bool writeDocument (const juce::XmlElement& document, const juce::File& file);

    // folder/subPath, or File() when that would leave the folder.
    static juce::File folderInside (const juce::File& folder, const juce::String& subPath);
};
