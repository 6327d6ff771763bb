/*
 * Turns the tab-separated text that the host prints for its info command into a list of parameters
 * and a map of named fields, and looks both up. Lines of six parts starting with "param" become
 * parameters, lines of two parts become fields, and any other line is ignored. Lookups scan in
 * listing order and return the first match.
 */
#include "PluginInfo.h"

#include <sstream>

namespace
{
// Splits on every tab and keeps empty parts: "a\t\tb" gives three parts, "a" gives one, and a
// trailing tab adds an empty last part.
std::vector<std::string> splitTabs (const std::string& line)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;)
    {
        const auto tab = line.find ('\t', start);
        // With no tab left, tab is npos and npos - start still reaches past the end, so substr
        // takes the rest of the line.
        parts.push_back (line.substr (start, tab - start));
        if (tab == std::string::npos)
            return parts;
        start = tab + 1;
    }
}
} // namespace

PluginInfo PluginInfo::parse (const std::string& output)
{
    PluginInfo info;
    std::istringstream lines (output);
    std::string line;

    while (std::getline (lines, line))
    {
        const auto parts = splitTabs (line);
        if (parts.size() == 6 && parts[0] == "param")
        {
            Parameter parameter;
            // stoi and stof throw on text that is not a number, which ends the parse.
            parameter.index = std::stoi (parts[1]);
            parameter.id = parts[2];
            parameter.name = parts[3];
            parameter.text = parts[4];
            parameter.value = std::stof (parts[5]);
            info.params.push_back (parameter);
        }
        else if (parts.size() == 2)
        {
            // A repeated key keeps its last value.
            info.fields[parts[0]] = parts[1];
        }
    }
    return info;
}

std::string PluginInfo::field (const std::string& key) const
{
    const auto it = fields.find (key);
    // A missing key reads as an empty string.
    return it != fields.end() ? it->second : std::string();
}

int PluginInfo::bypassIndex() const
{
    const auto text = field ("bypassParameter");
    // -1 when the host printed no bypassParameter line or left its value empty.
    return text.empty() ? -1 : std::stoi (text);
}

const PluginInfo::Parameter* PluginInfo::findById (const std::string& id) const
{
    for (const auto& parameter : params)
        if (parameter.id == id)
            return &parameter;
    return nullptr;
}

const PluginInfo::Parameter* PluginInfo::findByName (const std::string& name) const
{
    for (const auto& parameter : params)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}
