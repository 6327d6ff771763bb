#pragma once

#include <cstddef>

// Decides whether text from outside (host state, preset and settings files)
// may go to the framework's XML parser. Refused: more than maxBytes, text that
// does not start with markup or holds a zero byte, invalid UTF-8, DTD or
// entity declarations, processing instructions after the XML
// declaration (the parser loops on some), nesting deeper than the parser's
// recursion can take, and what no document of ours comes near but the
// parser reads in time that grows with its square: many elements or many
// attributes of one element, many references in one value, an ampersand that
// starts no short reference.
struct DocumentCheck
{
    static constexpr std::size_t maxBytes = 4 * 1024 * 1024;
    // Our documents are five elements deep; the parser recurses once per level.
    static constexpr int maxElementDepth = 64;
    // A state holds about 400 elements; a program element 58 attributes; a
    // path, the longest value, at most 4095 characters, each of which may be
    // written as a reference.
    static constexpr int maxElements = 20000;
    static constexpr int maxAttributes = 256;
    static constexpr int maxReferencesInValue = 8192;

    static bool isReadable (const char* utf8, std::size_t size, int elementLimit = maxElements);
};
