#pragma once

#include <map>
#include <string>
#include <vector>

// What `kiv-host info` printed about a plug-in: "key<TAB>value" lines and one
// "param<TAB>index<TAB>id<TAB>name<TAB>text<TAB>value" line per parameter.
class PluginInfo
{
public:
    struct Parameter
    {
        int index = -1;
        std::string id;
        std::string name;
        std::string text;
        float value = 0.0f;
    };

    static PluginInfo parse (const std::string& output);

    // Empty when the key was not printed.
    std::string field (const std::string& key) const;
    int bypassIndex() const;

    const std::vector<Parameter>& parameters() const { return params; }
    const Parameter* findById (const std::string& id) const;
    const Parameter* findByName (const std::string& name) const;

private:
    std::map<std::string, std::string> fields;
    std::vector<Parameter> params;
};
