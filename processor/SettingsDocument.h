#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// The settings file's text: the framework's properties document, which the
// settings store reads and writes by one rule, so that it never writes a file
// that it would refuse to read.
struct SettingsDocument
{
    // More entries than the plug-in ever writes: the file is damaged.
    static constexpr int maxEntries = 256;

    // Whether the framework's reader would take the text: it passes
    // DocumentCheck and parses, with the properties document's root. A file
    // cut short after complete elements passes the check but not the parse.
    static bool isReadable (const juce::MemoryBlock& text);

    // Reads the values over those the set holds, as the framework reads its
    // properties document; false, reading nothing, when the text is unreadable.
    static bool read (const juce::MemoryBlock& text, juce::StringPairArray& values);

    // The values as the framework writes them. When entries of others (which
    // may hold anything) would make the text unreadable, only the own keys
    // are written; nothing when even those would be.
    static std::optional<juce::MemoryBlock> write (const juce::StringPairArray& values,
                                                   const juce::StringArray& ownKeys);

private:
    static std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& text);
};
