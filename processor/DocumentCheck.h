#pragma once

#include <cstddef>

// Decides whether text from outside (host state, preset and settings files)
// may go to the framework's XML parser. Refused: more than maxBytes, text that
// does not start with markup or holds a zero byte, invalid UTF-8, DTD or
// entity declarations, processing instructions after the XML
// declaration (the parser loops on some), and nesting deeper than the
// parser's recursion can take.
struct DocumentCheck
{
    static constexpr std::size_t maxBytes = 4 * 1024 * 1024;
    // Our documents are five elements deep; the parser recurses once per level.
    static constexpr int maxElementDepth = 64;

    static bool isReadable (const char* utf8, std::size_t size);
};
