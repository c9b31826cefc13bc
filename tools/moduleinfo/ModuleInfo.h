// The moduleinfo.json a VST 3 host reads to list a module without loading
// it: the module's name and version, the factory record, the compatibility
// list (empty) and every class with its snapshots.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "tools/host/PluginModule.h"

// Describes the loaded `module` of the bundle folder `bundle`. The version
// is that of the first class (the factory reports none of its own); the
// snapshots are the files of Contents/Resources/Snapshots named for each
// class, with paths relative to Contents/Resources.
nlohmann::ordered_json DescribeModule(const vst3host::PluginModule& module, const std::string& bundle);
