#pragma once

#include <juce_core/juce_core.h>

#include <map>

// Reads which plug-ins an LV2 bundle declares: the subjects its manifest.ttl
// types as lv2:Plugin. Covers the Turtle that bundles' manifests are written
// in (prefixes, IRIs, prefixed names, predicate and object lists, strings,
// comments), not the whole language.
class Lv2Manifest
{
public:
    static juce::StringArray findPluginUris (const juce::File& bundle);

private:
    explicit Lv2Manifest (const juce::String& text);

    juce::StringArray pluginUris();
    bool atEnd() const { return position >= tokens.size(); }
    juce::String next() { return atEnd() ? juce::String() : tokens[position++]; }
    juce::String peek() const { return atEnd() ? juce::String() : tokens[position]; }
    juce::String expand (const juce::String& term) const;
    void skipBlankNode();

    static juce::StringArray tokenise (const juce::String& text);

    juce::StringArray tokens;
    int position = 0;
    std::map<juce::String, juce::String> prefixes;
};
