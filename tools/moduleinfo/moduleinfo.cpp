// Loads a VST 3 bundle through its public factory, as a host does, and
// writes what the factory reports as the bundle's moduleinfo.json, so the
// file can never disagree with the module:
//   varnok_moduleinfo <NAME.vst3 bundle folder>
// writes <bundle>/Contents/Resources/moduleinfo.json.
#include <cstdio>
#include <string>

#include "ModuleInfo.h"

namespace {

int Fail(const std::string& message)
{
  std::fprintf(stderr, "varnok_moduleinfo: %s\n", message.c_str());
  return 1;
}

// Written beside the target and renamed over it, so a host never reads half
// a file.
bool WriteText(const std::string& path, const std::string& text)
{
  const std::string partial = path + ".partial";
  FILE* f = std::fopen(partial.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written || std::rename(partial.c_str(), path.c_str()) != 0)
  {
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <NAME.vst3 bundle folder>\n", argv[0]);
    return 2;
  }
  const std::string bundle = argv[1];
  std::string error;
  vst3host::PluginModule module;
  if (!module.Load(bundle, &error)) return Fail(error);
  const std::string text =
      DescribeModule(module, bundle).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  const std::string path = bundle + "/Contents/Resources/moduleinfo.json";
  if (!WriteText(path, text)) return Fail("cannot write " + path);
  return 0;
}
