/*
 * Turns the records of an already loaded module into an ordered JSON tree, whose keys keep the
 * order in which they are assigned here. Factory and class data come from the module in memory,
 * while the snapshot lists come from scanning the bundle's folder on disk once per class. The hex
 * class id ties the two together. Nothing is written to disk: the caller gets the tree and
 * serialises it.
 */
#include "ModuleInfo.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "SnapshotName.h"
#include "tools/host/PresetFile.h"

using nlohmann::ordered_json;
using namespace Steinberg;

namespace {

// The factory's texts are fixed-size char arrays. strnlen stops at the width, so a text that fills
// its array without a terminator is not read past the end.
std::string FixedText(const char* text, size_t width)
{
  return std::string(text, strnlen(text, width));
}

// "Fx|Delay" lists two sub-categories; an empty field lists none.
ordered_json SubCategories(const std::string& field)
{
  ordered_json list = ordered_json::array();
  size_t start = 0;
  while (start < field.size())
  {
    // Without a further bar, find gives npos and min turns it into the field's end. For "Fx|Delay"
    // bar is 2, then start is 3 and bar 8, then start is 9 and the loop ends.
    const size_t bar = std::min(field.find('|', start), field.size());
    if (bar > start) list.push_back(field.substr(start, bar - start));
    start = bar + 1;
  }
  return list;
}

// The snapshot files of one class, lowest scale first.
ordered_json Snapshots(const std::string& resources, const std::string& classId)
{
  std::vector<std::pair<double, std::string>> found;
  const std::string folder = resources + "/" + kSnapshotFolder;
  // A bundle without the folder gives an empty list, not an error.
  if (DIR* dir = opendir(folder.c_str()))
  {
    while (const dirent* entry = readdir(dir))
    {
      double scale = 0.0;
      if (SnapshotScale(entry->d_name, classId, &scale))
        found.emplace_back(scale, std::string(kSnapshotFolder) + "/" + entry->d_name);
    }
    closedir(dir);
  }
  // readdir promises no order. Pairs compare by scale, then by path, so equal scales also come out
  // in a fixed order.
  std::sort(found.begin(), found.end());
  ordered_json list = ordered_json::array();
  for (const auto& [scale, path] : found) list.push_back({{"Scale Factor", scale}, {"Path", path}});
  return list;
}

}  // namespace

ordered_json DescribeModule(const vst3host::PluginModule& module, const std::string& bundle)
{
  const PFactoryInfo& f = module.FactoryInfo();
  ordered_json info;
  info["Name"] = vst3host::BundleStem(bundle);
  // front() on an empty vector is undefined, so a module without classes gets an empty version.
  info["Version"] = module.Classes().empty() ? std::string() : module.Classes().front().version;
  info["Factory Info"] = {
      {"Vendor", FixedText(f.vendor, sizeof f.vendor)},
      {"URL", FixedText(f.url, sizeof f.url)},
      {"E-Mail", FixedText(f.email, sizeof f.email)},
      {"Flags",
       {{"Classes Discardable", (f.flags & PFactoryInfo::kClassesDiscardable) != 0},
        {"Component Non Discardable", (f.flags & PFactoryInfo::kComponentNonDiscardable) != 0},
        {"Unicode", (f.flags & PFactoryInfo::kUnicode) != 0}}},
  };
  info["Compatibility"] = ordered_json::array();
  ordered_json classes = ordered_json::array();
  const std::string resources = bundle + "/Contents/Resources";
  for (const vst3host::ClassRecord& c : module.Classes())
  {
    const std::string cid = vst3host::ClassIdToHex(c.cid);
    ordered_json entry;
    entry["CID"] = cid;
    entry["Category"] = c.category;
    entry["Name"] = c.name;
    entry["Vendor"] = c.vendor;
    entry["Version"] = c.version;
    entry["SDKVersion"] = c.sdkVersion;
    entry["Sub Categories"] = SubCategories(c.subCategories);
    entry["Class Flags"] = c.classFlags;
    entry["Cardinality"] = c.cardinality;
    entry["Snapshots"] = Snapshots(resources, cid);
    classes.push_back(std::move(entry));
  }
  info["Classes"] = std::move(classes);
  return info;
}
