#pragma once

#include <ostream>
#include <string>
#include <vector>

// One built format of the plug-in and what a host shows of it that differs
// between formats.
struct BuiltFormat
{
    std::string name;           // as tests are named: VST3, LV2, VST2
    std::string path;           // what kiv-host loads
    std::string hostFormatName; // the format's name in the host
    std::string pluginName;     // the name hosts list it under
    std::string version;
    bool showsValueTexts;                 // LV2 hosts show numbers: the parameters declare no steps or scale points
    std::string binary;                   // the shared library inside
    std::vector<std::string> entryPoints; // the format's exported functions

    static std::vector<BuiltFormat> all();
    static BuiltFormat lv2();
};

std::ostream& operator<< (std::ostream& stream, const BuiltFormat& format);
