/*
 * Reads and writes the properties document by one rule: parse runs DocumentCheck, then parses and
 * requires the root tag, and write keeps a text only when parse takes it. Writing tries every
 * value first, then only the own keys. A value that itself parses as a document is nested as a
 * child element rather than stored as an attribute.
 */
#include "SettingsDocument.h"

#include "DocumentCheck.h"
#include "DocumentFiles.h"

namespace
{
constexpr const char* rootTag = "PROPERTIES";

// A value that reads as a document is stored as one, as the framework does;
// it is checked first, since it may have come from anywhere.
std::unique_ptr<juce::XmlElement> valueAsDocument (const juce::String& value)
{
    const auto utf8 = value.toUTF8();
    // sizeInBytes counts the terminating null, which the parser is not given.
    return DocumentFiles::parseDocument (utf8.getAddress(), utf8.sizeInBytes() - 1);
}

juce::MemoryBlock text (const juce::StringPairArray& values, const juce::StringArray* onlyThese)
{
    juce::XmlElement document (rootTag);
    const auto& keys = values.getAllKeys();
    const auto& texts = values.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
    {
        // Keys are compared ignoring case.
        if (onlyThese != nullptr && ! onlyThese->contains (keys[i], true))
            continue;
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", keys[i]);
        if (auto inner = valueAsDocument (texts[i]))
            entry->addChildElement (inner.release());
        else
            entry->setAttribute ("val", texts[i]);
    }
    juce::MemoryOutputStream stream;
    document.writeTo (stream);
    return stream.getMemoryBlock();
}
} // namespace

std::unique_ptr<juce::XmlElement> SettingsDocument::parse (const juce::MemoryBlock& text)
{
    const auto* data = static_cast<const char*> (text.getData());
    // The check bounds the entries before the full parse, so a damaged or huge file is refused
    // early.
    if (! DocumentCheck::isReadable (data, text.getSize(), maxEntries))
        return {};
    // Gives nullptr when the root tag is not the expected one.
    return juce::parseXMLIfTagMatches (juce::String::createStringFromData (data, (int) text.getSize()), rootTag);
}

bool SettingsDocument::isReadable (const juce::MemoryBlock& text)
{
    return parse (text) != nullptr;
}

bool SettingsDocument::read (const juce::MemoryBlock& text, juce::StringPairArray& values)
{
    const auto document = parse (text);
    if (document == nullptr)
        return false;
    // An entry holds its value as an attribute, or as a document of its own.
    for (const auto* entry : document->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = entry->getStringAttribute ("name");
        // Nameless entries are skipped; a read name replaces the set's value, and other keys stay
        // as they were.
        if (name.isEmpty())
            continue;
        // A nested document comes back as single-line text without a header, not necessarily as
        // the exact text that was stored.
        const auto* inner = entry->getFirstChildElement();
        values.set (name, inner != nullptr
                              ? inner->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                              : entry->getStringAttribute ("val"));
    }
    return true;
}

std::optional<juce::MemoryBlock> SettingsDocument::write (const juce::StringPairArray& values,
                                                          const juce::StringArray& ownKeys)
{
    // The first pass writes every value; when another's value breaks the parse, the second pass
    // drops everything but the own keys.
    for (const auto* onlyThese : { static_cast<const juce::StringArray*> (nullptr), &ownKeys })
        if (auto written = text (values, onlyThese); isReadable (written))
            return written;
    return std::nullopt;
}
