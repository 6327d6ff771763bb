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
    return DocumentFiles::parseDocument (utf8.getAddress(), utf8.sizeInBytes() - 1);
}

juce::MemoryBlock text (const juce::StringPairArray& values, const juce::StringArray* onlyThese)
{
    juce::XmlElement document (rootTag);
    const auto& keys = values.getAllKeys();
    const auto& texts = values.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
    {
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

bool SettingsDocument::isReadable (const juce::MemoryBlock& text)
{
    const auto* data = static_cast<const char*> (text.getData());
    return DocumentCheck::isReadable (data, text.getSize(), maxEntries) &&
           juce::parseXMLIfTagMatches (juce::String::createStringFromData (data, (int) text.getSize()), rootTag) !=
               nullptr;
}

std::optional<juce::MemoryBlock> SettingsDocument::write (const juce::StringPairArray& values,
                                                          const juce::StringArray& ownKeys)
{
    for (const auto* onlyThese : { static_cast<const juce::StringArray*> (nullptr), &ownKeys })
        if (auto written = text (values, onlyThese); isReadable (written))
            return written;
    return std::nullopt;
}
