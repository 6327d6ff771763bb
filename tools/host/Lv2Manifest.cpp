/*
 * Finds plug-in URIs in an LV2 bundle's manifest with a small Turtle reader. tokenise() splits the
 * text into IRIs, punctuation, bare terms and one placeholder token per literal. pluginUris() then
 * walks the tokens statement by statement, recording prefix declarations and collecting each
 * subject whose type object expands to the LV2 plug-in class. Prefixes are filled in as statements
 * are read, so a prefix only expands after its declaration.
 */
#include "Lv2Manifest.h"

namespace
{
const juce::String rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
const juce::String lv2Plugin = "http://lv2plug.in/ns/lv2core#Plugin";
const juce::String delimiters = ";,[]()";

bool endsBareTerm (juce::juce_wchar c)
{
    // The zero test ends a bare term at the end of the text.
    return juce::CharacterFunctions::isWhitespace (c) || delimiters.containsChar (c) || c == '<' || c == '"' ||
           c == '#' || c == 0;
}
} // namespace

juce::StringArray Lv2Manifest::findPluginUris (const juce::File& bundle)
{
    return Lv2Manifest (bundle.getChildFile ("manifest.ttl").loadFileAsString()).pluginUris();
}

Lv2Manifest::Lv2Manifest (const juce::String& text) : tokens (tokenise (text)) {}

juce::StringArray Lv2Manifest::tokenise (const juce::String& text)
{
    juce::StringArray result;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        const auto c = *p;
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            ++p;
        }
        else if (c == '#')
        {
            // A comment runs to the end of its line; the newline itself is left for the whitespace
            // branch.
            while (! p.isEmpty() && *p != '\n')
                ++p;
        }
        else if (c == '<')
        {
            const auto start = p;
            // An IRI without a closing bracket runs to the end of the text and is kept as read.
            while (! p.isEmpty() && *p != '>')
                ++p;
            if (! p.isEmpty())
                ++p;
            result.add (juce::String (start, p));
        }
        else if (c == '"')
        {
            // Literals are never plug-in URIs; only their extent matters.
            const bool triple = juce::String (p).startsWith ("\"\"\"");
            // Escapes skip the following character, so an escaped quote does not end the literal.
            p += triple ? 3 : 1;
            while (! p.isEmpty())
            {
                if (*p == '\\')
                {
                    ++p;
                    if (! p.isEmpty())
                        ++p;
                    continue;
                }
                if (triple ? juce::String (p).startsWith ("\"\"\"") : *p == '"')
                {
                    p += triple ? 3 : 1;
                    break;
                }
                ++p;
            }
            // One placeholder token per literal keeps the statement's structure without its
            // content.
            result.add ("\"");
        }
        else if (delimiters.containsChar (c))
        {
            result.add (juce::String::charToString (c));
            ++p;
        }
        else
        {
            const auto start = p;
            while (! endsBareTerm (*p))
                ++p;
            // A single dot stays one token; a term such as lv2:Plugin. becomes lv2:Plugin and a
            // separate dot.
            auto term = juce::String (start, p);
            // A statement's closing dot may touch the last term.
            if (term.length() > 1 && term.endsWithChar ('.'))
            {
                result.add (term.dropLastCharacters (1));
                result.add (".");
            }
            else
            {
                result.add (term);
            }
        }
    }
    return result;
}

juce::String Lv2Manifest::expand (const juce::String& term) const
{
    if (term == "a")
        return rdfType;
    if (term.startsWithChar ('<'))
        return term.substring (1, term.length() - 1);

    const auto prefix = term.upToFirstOccurrenceOf (":", false, false);
    // The colon check stops a term with no colon, such as foo, from matching a prefix also named
    // foo.
    if (const auto it = prefixes.find (prefix); it != prefixes.end() && term.containsChar (':'))
        return it->second + term.fromFirstOccurrenceOf (":", false, false);
    return term;
}

void Lv2Manifest::skipBlankNode()
{
    for (int depth = 1; depth > 0 && ! atEnd();)
    {
        const auto token = next();
        // Nested brackets raise the depth, so only the bracket matching the opening one ends the
        // skip.
        depth += token == "[" ? 1 : token == "]" ? -1 : 0;
    }
}

juce::StringArray Lv2Manifest::pluginUris()
{
    juce::StringArray result;

    while (! atEnd())
    {
        const auto first = next();
        if (first == "@prefix" || first.equalsIgnoreCase ("PREFIX"))
        {
            // The trailing colon is dropped, so lv2: is stored as lv2 and a bare colon as the
            // empty name.
            const auto name = next().upToFirstOccurrenceOf (":", false, false);
            prefixes[name] = expand (next());
            // The SPARQL-style form has no closing dot, so the dot is consumed only when present.
            if (peek() == ".")
                next();
            continue;
        }
        if (first == "@base" || first.equalsIgnoreCase ("BASE"))
        {
            next();
            if (peek() == ".")
                next();
            continue;
        }
        // The contents of a blank-node subject are passed over, but the predicates after it are
        // still read.
        if (first == "[")
            skipBlankNode();

        const auto subject = expand (first);

        // Predicate-object lists until the statement's closing dot.
        while (! atEnd() && peek() != ".")
        {
            const auto predicate = expand (next());
            for (;;)
            {
                const auto object = next();
                if (object == "[")
                    skipBlankNode();
                else if (predicate == rdfType && expand (object) == lv2Plugin)
                    result.addIfNotAlreadyThere (subject);

                // Commas continue the object list under the same predicate.
                if (peek() != ",")
                    break;
                next();
            }
            // Repeated or trailing semicolons are accepted before the next predicate or the
            // closing dot.
            while (peek() == ";")
                next();
        }
        // Consumes the statement's closing dot.
        next();
    }
    return result;
}
