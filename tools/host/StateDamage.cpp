/*
 * Finds the stored payload in a host state (a VST3 binary XML, an LV2 text, otherwise the raw
 * bytes), damages it through a callback and wraps the result back in the same form. apply damages
 * the JUCE document found inside the payload by emptying, truncating or flipping bits; flipEachBit
 * builds one state for each bit of the payload's last bytes. Both go through damagePayload.
 */
#include "StateDamage.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
constexpr int flippedBits = 8;
const juce::String lv2StateKey = "StateString> \"";

// JUCE's binary form of a document: "VC2!", a 32-bit length, the text and a zero.
const char documentMagic[] = { 'V', 'C', '2', '!' };
constexpr size_t documentHeaderSize = 8;
} // namespace

juce::MemoryBlock StateDamage::damageDocument (const juce::MemoryBlock& bytes, Kind kind, bool keepSize,
                                               juce::Random& random)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    const auto* found = std::search (data, data + size, std::begin (documentMagic), std::end (documentMagic));

    // The document's extent; all of the bytes when there is none.
    size_t start = 0;
    size_t length = size;
    // The eight-byte header must fit before its length field is read; otherwise the whole input is
    // damaged.
    if (found != data + size && (size_t) (found - data) + documentHeaderSize <= size)
    {
        start = (size_t) (found - data);
        juce::uint32 textLength = 0;
        std::memcpy (&textLength, found + 4, sizeof (textLength));
        // Example: a text length of 100 gives 8 + 100 + 1 = 109 bytes; min clips a length field
        // that claims more than remains.
        length =
            std::min (size - start, documentHeaderSize + (size_t) juce::ByteOrder::swapIfBigEndian (textLength) + 1);
    }
    // Empty input comes back unchanged; the nextInt calls below need a length above zero.
    if (length == 0)
        return bytes;

    juce::MemoryBlock document (data + start, length);
    auto* d = static_cast<char*> (document.getData());
    if (kind == Kind::flipped)
    {
        for (int i = 0; i < flippedBits; ++i)
            d[(size_t) random.nextInt ((int) length)] ^= (char) (1 << random.nextInt (8));
    }
    else
    {
        // Truncation keeps 0 to length - 1 bytes, so at least one byte is always lost.
        const auto kept = kind == Kind::emptied ? (size_t) 0 : (size_t) random.nextInt ((int) length);
        if (keepSize)
            std::fill (d + kept, d + length, 0);
        else
            document.setSize (kept);
    }

    // The bytes before and after the document are kept unchanged around it.
    juce::MemoryBlock result (data, start);
    result.append (document.getData(), document.getSize());
    result.append (data + start + length, size - start - length);
    return result;
}

juce::MemoryBlock StateDamage::apply (const juce::MemoryBlock& hostState, Kind kind, juce::Random& random)
{
    return damagePayload (hostState, [&] (const juce::MemoryBlock& payload, bool keepSize)
                          { return damageDocument (payload, kind, keepSize, random); });
}

std::vector<juce::MemoryBlock> StateDamage::flipEachBit (const juce::MemoryBlock& hostState, int lastBytes)
{
    std::vector<juce::MemoryBlock> states;
    // Bit 0 is the low bit of the payload's last byte, bit 8 the low bit of the byte before it.
    // With lastBytes 2 the loop yields 16 states and stops at the first bit beyond them, or beyond
    // the payload when it is shorter.
    for (size_t bit = 0;; ++bit)
    {
        bool flipped = false;
        auto state = damagePayload (hostState,
                                    [&] (const juce::MemoryBlock& payload, bool)
                                    {
                                        auto result = payload;
                                        const auto bytes = std::min (payload.getSize(), (size_t) lastBytes);
                                        if (bit < bytes * 8)
                                        {
                                            result[payload.getSize() - 1 - bit / 8] ^= (char) (1 << (bit % 8));
                                            flipped = true;
                                        }
                                        return result;
                                    });
        // flipped stays false at once for an empty payload or a lastBytes of zero, and then no
        // states are returned.
        if (! flipped)
            return states;
        states.push_back (std::move (state));
    }
}

juce::MemoryBlock StateDamage::damagePayload (const juce::MemoryBlock& hostState, const PayloadDamage& damage)
{
    // VST3: an XML document with the component's state in base64.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            juce::MemoryBlock payload;
            payload.fromBase64Encoding (component->getAllSubText());
            // Only the component's text is replaced; copyXmlToBinary rebuilds the rest of the XML
            // around it.
            component->deleteAllTextElements();
            component->addTextElement (damage (payload, false).toBase64Encoding());
            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
            return result;
        }
    }

    // LV2: a Turtle document with the plug-in's state as a base64 string.
    const auto text = hostState.toString();
    const int keyAt = text.indexOf (lv2StateKey);
    if (keyAt >= 0)
    {
        const int start = keyAt + lv2StateKey.length();
        const int end = text.indexOfChar (start, '"');
        // An empty string also fails this test and leaves the state to the raw-bytes path below.
        if (end > start)
        {
            juce::MemoryBlock payload;
            payload.fromBase64Encoding (text.substring (start, end));
            const auto damaged =
                text.substring (0, start) + damage (payload, false).toBase64Encoding() + text.substring (end);
            return juce::MemoryBlock (damaged.toRawUTF8(), damaged.getNumBytesAsUTF8());
        }
    }

    // VST 2: the plug-in's chunk lies inside a bank whose sizes must stay.
    return damage (hostState, true);
}
