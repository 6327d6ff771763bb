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

// Walks the markup the way the parser will read it.
bool hasSafeStructure (const char* p, const char* end)
{
    if (startsWith (p, end, "\xef\xbb\xbf"))
        p += 3;
    if (startsWith (p, end, "<?xml") && ! skipPast (p, end, "?>"))
        return false;
    if (hasInstructions (p, end))
        return false;

    int depth = 0;
    while (p < end)
    {
        if (*p != '<')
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
            // A start tag, to its closing bracket outside quoted values.
            char quote = 0;
            for (++p; p < end && (quote != 0 || *p != '>'); ++p)
                if (*p == '"' || *p == '\'')
                    quote = quote == 0 ? *p : (quote == *p ? 0 : quote);
            if (p >= end)
                return false;
            if (p[-1] != '/' && ++depth > DocumentCheck::maxElementDepth)
                return false;
            ++p;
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

bool DocumentCheck::isReadable (const char* utf8, std::size_t size)
{
    return size <= maxBytes && isText (utf8, utf8 + size) && juce::CharPointer_UTF8::isValidString (utf8, (int) size) &&
           hasSafeStructure (utf8, utf8 + size);
}
