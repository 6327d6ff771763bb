#include "DocumentCheck.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace
{
bool startsWith (const char* p, const char* end, const char* prefix)
{
    const auto length = std::strlen (prefix);
    return (std::size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
}

// Moves past the next occurrence of the terminator; false when there is none.
bool skipPast (const char*& p, const char* end, const char* terminator)
{
    const auto length = std::strlen (terminator);
    for (; (std::size_t) (end - p) >= length; ++p)
    {
        if (std::memcmp (p, terminator, length) == 0)
        {
            p += length;
            return true;
        }
    }
    return false;
}

// Declarations and processing instructions anywhere after the XML
// declaration, even inside a tag or a quoted value where no '<' belongs.
bool hasInstructions (const char* p, const char* end)
{
    for (; p + 1 < end; ++p)
        if (p[0] == '<' &&
            (p[1] == '?' || (p[1] == '!' && ! startsWith (p, end, "<!--") && ! startsWith (p, end, "<![CDATA["))))
            return true;
    return false;
}

bool isNameCharacter (char c)
{
    const auto lower = (char) (c | 0x20);
    return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z') || c == '#';
}

// A reference is a short name or character number between '&' and ';'.
// The parser looks for the ';' as far as the document goes.
bool skipReference (const char*& p, const char* end)
{
    constexpr std::ptrdiff_t longestName = 16;
    const char* q = p + 1;
    while (q < end && q - p <= longestName && isNameCharacter (*q))
        ++q;
    if (q == p + 1 || q >= end || *q != ';')
        return false;
    p = q + 1;
    return true;
}

// A start tag, from its '<' to past its closing bracket.
bool skipStartTag (const char*& p, const char* end, bool& closesItself)
{
    int attributes = 0;
    char quote = 0;
    int references = 0;
    for (++p; p < end && (quote != 0 || *p != '>');)
    {
        if (quote != 0 && *p == '&')
        {
            if (++references > DocumentCheck::maxReferencesInValue || ! skipReference (p, end))
                return false;
            continue;
        }
        if (*p == '"' || *p == '\'')
        {
            if (quote == 0)
            {
                quote = *p;
                references = 0;
                if (++attributes > DocumentCheck::maxAttributes)
                    return false;
            }
            else if (quote == *p)
            {
                quote = 0;
            }
        }
        ++p;
    }
    if (p >= end)
        return false;
    closesItself = p[-1] == '/';
    ++p;
    return true;
}

// Walks the markup the way the parser will read it.
bool hasSafeStructure (const char* p, const char* end, int elementLimit)
{
    if (startsWith (p, end, "\xef\xbb\xbf"))
        p += 3;
    if (startsWith (p, end, "<?xml") && ! skipPast (p, end, "?>"))
        return false;
    if (hasInstructions (p, end))
        return false;

    int depth = 0;
    int elements = 0;
    while (p < end)
    {
        if (*p == '&')
        {
            if (! skipReference (p, end))
                return false;
        }
        else if (*p != '<')
        {
            ++p;
        }
        else if (startsWith (p, end, "<!--"))
        {
            if (! skipPast (p, end, "-->"))
                return false;
        }
        else if (startsWith (p, end, "<![CDATA["))
        {
            if (! skipPast (p, end, "]]>"))
                return false;
        }
        else if (startsWith (p, end, "</"))
        {
            depth = std::max (0, depth - 1);
            if (! skipPast (p, end, ">"))
                return false;
        }
        else
        {
            bool closesItself = false;
            if (++elements > elementLimit || ! skipStartTag (p, end, closesItself))
                return false;
            if (! closesItself && ++depth > DocumentCheck::maxElementDepth)
                return false;
        }
    }
    return true;
}

// Markup from its first character on, with no zero byte inside: anything else
// would be read by the framework as some other (binary) format.
bool isText (const char* p, const char* end)
{
    if (std::memchr (p, 0, (std::size_t) (end - p)) != nullptr)
        return false;
    if (startsWith (p, end, "\xef\xbb\xbf"))
        p += 3;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    return p < end && *p == '<';
}
} // namespace

bool DocumentCheck::isReadable (const char* utf8, std::size_t size, int elementLimit)
{
    // An empty block may have no address at all.
    return size > 0 && size <= maxBytes && isText (utf8, utf8 + size) &&
           juce::CharPointer_UTF8::isValidString (utf8, (int) size) &&
           hasSafeStructure (utf8, utf8 + size, elementLimit);
}
