#include "BuiltFormat.h"

#include <filesystem>

namespace
{
const std::string listedName = "KIV Sorvik-V2 Plugin";
}

BuiltFormat BuiltFormat::lv2()
{
    // JUCE's LV2 host reads no version from the bundle.
    return { "LV2", KIV_LV2_BUNDLE, "LV2",          listedName,
             "",    false,          KIV_LV2_BINARY, { "lv2_descriptor", "lv2ui_descriptor" } };
}

std::vector<BuiltFormat> BuiltFormat::all()
{
    std::vector<BuiltFormat> formats {
        { "VST3",
          KIV_VST3_BUNDLE,
          "VST3",
          listedName,
          "1.0.0",
          true,
          KIV_VST3_BINARY,
          { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
        lv2(),
    };
#ifdef KIV_VST2_LIBRARY
    // VST 2 hosts such as JUCE's list a plug-in under its file's name and show
    // the plug-in's own name as the description.
    formats.push_back ({ "VST2",
                         KIV_VST2_LIBRARY,
                         "VST",
                         std::filesystem::path (KIV_VST2_LIBRARY).stem().string(),
                         "1.0.0.0",
                         true,
                         KIV_VST2_LIBRARY,
                         { "VSTPluginMain", "main" } });
#endif
    return formats;
}

std::ostream& operator<< (std::ostream& stream, const BuiltFormat& format)
{
    return stream << format.name;
}
