// Loads a VST 3 bundle through its public factory, as a host does, and
// writes what the factory reports as the bundle's moduleinfo.json, so the
// file can never disagree with the module:
//   varnok_moduleinfo <NAME.vst3 bundle folder>
// writes <bundle>/Contents/Resources/moduleinfo.json.
#include <cstdio>
#include <string>

#include "ModuleInfo.h"
#include "tools/BuildStep.h"

namespace {

bool WriteText(const std::string& path, const std::string& text)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool whole = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && whole;
}

bool WriteModuleInfo(const std::string& bundle, std::string* error)
{
  vst3host::PluginModule module;
  if (!module.Load(bundle, error)) return false;
  const std::string text =
      DescribeModule(module, bundle).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  const std::string path = bundle + "/Contents/Resources/moduleinfo.json";
  if (BuildStep::WriteThenRename(path, [&text](const std::string& part) { return WriteText(part, text); })) return true;
  *error = "cannot write " + path;
  return false;
}

}  // namespace

int main(int argc, char** argv)
{
  return BuildStep::Main(argc, argv, "varnok_moduleinfo", "NAME.vst3 bundle folder", WriteModuleInfo);
}
