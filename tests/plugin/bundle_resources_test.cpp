// What hosts read from the built bundle without loading the module: its
// moduleinfo.json must say what the module's factory says, and its browser
// picture must lie under the class ID's name at the editor's size.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "SnapshotName.h"
#include "framework/raster/LoadPNG.h"
#include "framework/raster/RasterImage.h"
#include "pluginterfaces/base/ipluginbase.h"

using namespace Steinberg;
using nlohmann::json;

namespace {

const std::string kBundle = VARNOK_BUNDLE_PATH;
// Built from kBundle, so it has to stay below it: the globals of one source file are initialised
// in the order they are written.
const std::string kResources = kBundle + "/Contents/Resources";

// The factory's text fields are char arrays of fixed width, and one filled to its last byte has no
// terminating zero. strnlen stops at the width, so the copy ends at the first zero or at the end
// of the field, whichever comes first.
std::string Text(const char* field, size_t width)
{
  return std::string(field, strnlen(field, width));
}

// The sixteen bytes in memory order as 32 upper-case digits, the form in which the JSON and the
// snapshot file names carry a class ID.
std::string Hex(const char cid[16])
{
  std::string hex;
  char digits[3];
  for (int i = 0; i < 16; ++i)
  {
    // The cast to unsigned char comes first because a plain char may be signed: the byte F2 would
    // widen to FFFFFFF2 and be cut to "FF" by the three-byte buffer, which has room for two digits
    // and the zero.
    std::snprintf(digits, sizeof digits, "%02X", unsigned(static_cast<unsigned char>(cid[i])));
    hex += digits;
  }
  return hex;
}

bool IsFile(const std::string& path)
{
  struct stat info
  {};
  // S_ISREG turns down a directory of the same name, which stat alone would accept.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The module loaded as a host loads it, its factory asked directly.
class BundleResources : public ::testing::Test
{
protected:
  // Runs once for the whole suite, so the tests share one loaded module and one factory. A failed
  // ASSERT leaves early with the remaining pointers still null, which is why the teardown checks
  // each before using it.
  static void SetUpTestSuite()
  {
    // pixman's global tables outlive an unload; keep it for the process.
    dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_NODELETE);
    // RTLD_NOW resolves the module's symbols here, so a missing one fails the load with a message
    // from dlerror instead of stopping a test halfway. RTLD_LOCAL keeps its symbols from being
    // used by libraries loaded later.
    handle = dlopen(VARNOK_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    // A VST3 module on Linux is entered through ModuleEntry with its dlopen handle, before its
    // factory is asked for.
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    ASSERT_TRUE(entry && entry(handle));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    factory = getFactory();
    ASSERT_NE(factory, nullptr);
  }
  static void TearDownTestSuite()
  {
    // The factory's code lives in the module, so the reference goes back before ModuleExit and
    // dlclose; afterwards the pointer would lead into unmapped memory.
    if (factory) factory->release();
    factory = nullptr;
    if (!handle) return;
    auto exitProc = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    if (exitProc) exitProc();
    dlclose(handle);
    handle = nullptr;
  }

  static json ModuleInfo()
  {
    std::ifstream file(kResources + "/moduleinfo.json");
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions off, bad JSON gives a discarded value. A file that cannot be opened leaves
    // the text empty, which parses to the same, so callers test is_discarded() first.
    return json::parse(text.str(), nullptr, false);
  }

  static inline void* handle = nullptr;
  static inline IPluginFactory* factory = nullptr;
};

// nlohmann::json keeps an object's keys sorted, so the result does not follow the order in the
// file, and the lists it is compared with must be in byte order ("CID" before "Cardinality").
std::vector<std::string> Keys(const json& object)
{
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST_F(BundleResources, ModuleInfoSaysWhatTheFactorySays)
{
  const json info = ModuleInfo();
  ASSERT_FALSE(info.is_discarded()) << "moduleinfo.json is not valid JSON";
  ASSERT_TRUE(info.is_object());
  // Hosts find the fields by name; the set must be exactly this.
  const std::vector<std::string> top = {"Classes", "Compatibility", "Factory Info", "Name", "Version"};
  EXPECT_EQ(Keys(info), top);

  PFactoryInfo f{};
  ASSERT_EQ(factory->getFactoryInfo(&f), kResultOk);
  const json& fi = info["Factory Info"];
  EXPECT_EQ(fi["Vendor"], Text(f.vendor, sizeof f.vendor));
  EXPECT_EQ(fi["URL"], Text(f.url, sizeof f.url));
  EXPECT_EQ(fi["E-Mail"], Text(f.email, sizeof f.email));
  const json& flags = fi["Flags"];
  EXPECT_EQ(flags["Classes Discardable"], (f.flags & PFactoryInfo::kClassesDiscardable) != 0);
  EXPECT_EQ(flags["Component Non Discardable"], (f.flags & PFactoryInfo::kComponentNonDiscardable) != 0);
  EXPECT_EQ(flags["Unicode"], (f.flags & PFactoryInfo::kUnicode) != 0);
  EXPECT_EQ(info["Compatibility"], json::array());
  EXPECT_EQ(info["Name"], "VARNOK");

  FUnknownPtr<IPluginFactory2> f2(factory);
  ASSERT_TRUE(f2);
  const json& classes = info["Classes"];
  ASSERT_TRUE(classes.is_array());
  // An ASSERT, because the loop below indexes the JSON array by the factory's class number.
  ASSERT_EQ(classes.size(), size_t(factory->countClasses()));
  for (int32 i = 0; i < factory->countClasses(); ++i)
  {
    SCOPED_TRACE(i);
    PClassInfo2 c{};
    ASSERT_EQ(f2->getClassInfo2(i, &c), kResultOk);
    const json& entry = classes[size_t(i)];
    const std::vector<std::string> fields = {"CID",
                                             "Cardinality",
                                             "Category",
                                             "Class Flags",
                                             "Name",
                                             "SDKVersion",
                                             "Snapshots",
                                             "Sub Categories",
                                             "Vendor",
                                             "Version"};
    EXPECT_EQ(Keys(entry), fields);
    EXPECT_EQ(entry["CID"], Hex(c.cid));
    EXPECT_EQ(entry["Category"], Text(c.category, sizeof c.category));
    EXPECT_EQ(entry["Name"], Text(c.name, sizeof c.name));
    EXPECT_EQ(entry["Vendor"], Text(c.vendor, sizeof c.vendor));
    EXPECT_EQ(entry["Version"], Text(c.version, sizeof c.version));
    EXPECT_EQ(entry["SDKVersion"], Text(c.sdkVersion, sizeof c.sdkVersion));
    EXPECT_EQ(entry["Class Flags"], c.classFlags);
    EXPECT_EQ(entry["Cardinality"], c.cardinality);
    // The factory holds the sub-categories as one string with bars between them, the JSON as an
    // array: "Fx" and "Distortion" join to "Fx|Distortion".
    std::string joined;
    for (const json& sub : entry["Sub Categories"])
    {
      if (!joined.empty()) joined += '|';
      joined += sub.get<std::string>();
    }
    EXPECT_EQ(joined, Text(c.subCategories, sizeof c.subCategories));
    // The version at the top of the file is held to that of the first class.
    if (i == 0)
    {
      EXPECT_EQ(info["Version"], entry["Version"]);
    }
    // Every snapshot listed is there, named for its class and scale.
    for (const json& shot : entry["Snapshots"])
    {
      const std::string path = shot["Path"];
      EXPECT_TRUE(IsFile(kResources + "/" + path)) << path;
      // The name is rebuilt from the factory's class ID and the listed scale, so a picture that
      // exists but belongs to another class or scale still fails.
      EXPECT_EQ(path, std::string(kSnapshotFolder) + "/" + SnapshotFileName(Hex(c.cid), shot["Scale Factor"]));
    }
  }
}

TEST_F(BundleResources, SnapshotIsTheEditorUnderTheClassIdsName)
{
  FUnknownPtr<IPluginFactory2> f2(factory);
  ASSERT_TRUE(f2);
  PClassInfo2 c{};
  ASSERT_EQ(f2->getClassInfo2(0, &c), kResultOk);
  const json info = ModuleInfo();
  ASSERT_FALSE(info.is_discarded());
  // The editor at scale 1 and at a screen scale of 2, listed lowest first.
  struct Case
  {
    double scale;
    const char* suffix;
    int width, height;
    const char* background;
  } cases[] = {
      {1.0, "_snapshot.png", 554, 228, "BG.png"},
      {2.0, "_snapshot_2.0x.png", 1108, 456, "BG@2x.png"},
  };
  // The exact count makes an unexpected extra snapshot fail and keeps the index k below within the
  // array.
  ASSERT_EQ(info["Classes"][0]["Snapshots"].size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k)
  {
    const Case& cs = cases[k];
    const std::string name = Hex(c.cid) + cs.suffix;
    std::unique_ptr<RasterImage> picture(LoadPNG((kResources + "/Snapshots/" + name).c_str(), nullptr));
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->getWidth(), cs.width);
    EXPECT_EQ(picture->getHeight(), cs.height);
    // Drawn from the pictures, not an empty buffer: opaque and not one colour.
    bool varied = false;
    for (int y = 0; y < picture->getHeight(); ++y)
      for (int x = 0; x < picture->getWidth(); ++x)
      {
        // The top byte of a pixel is its alpha, so 0xff means fully opaque.
        ASSERT_EQ(picture->GetPixel(x, y) >> 24, 0xffu) << name;
        varied = varied || picture->GetPixel(x, y) != picture->GetPixel(0, 0);
      }
    EXPECT_TRUE(varied) << name;
    // Between the knobs only the background shows: the picture set of the
    // scale, pixel for pixel (not an enlarged scale-1 picture).
    std::unique_ptr<RasterImage> background(LoadPNG((kResources + "/" + cs.background).c_str(), nullptr));
    ASSERT_NE(background, nullptr) << cs.background;
    // Enough for the whole scales listed here; 1.5 would be cut to 1. The compared area is x 200
    // to 349, y 10 to 79 at scale 1, and x 400 to 699, y 20 to 159 at scale 2. The mask leaves
    // alpha out of the comparison.
    const int res = int(cs.scale);
    for (int y = 10 * res; y < 80 * res; ++y)
      for (int x = 200 * res; x < 350 * res; ++x)
        ASSERT_EQ(picture->GetPixel(x, y) & 0xffffffu, background->GetPixel(x, y) & 0xffffffu)
            << name << " " << x << "," << y;

    const json expected = {{"Scale Factor", cs.scale}, {"Path", "Snapshots/" + name}};
    // Compares the whole object, so a further field in the entry fails too.
    EXPECT_EQ(info["Classes"][0]["Snapshots"][k], expected);
  }
}

// Needs no module, hence TEST without the fixture. It checks both directions: the name written for
// a scale, and which names are read back as a snapshot of this class.
TEST(SnapshotNames, OnlyTheNamesWrittenForAClassCount)
{
  const std::string cid = "F2AEE70D00DE4F4E516D736856524B31";
  EXPECT_EQ(SnapshotFileName(cid, 1.0), cid + "_snapshot.png");
  EXPECT_EQ(SnapshotFileName(cid, 2.0), cid + "_snapshot_2.0x.png");
  EXPECT_EQ(SnapshotFileName(cid, 1.5), cid + "_snapshot_1.5x.png");

  struct Case
  {
    std::string name;
    bool counts;
    double scale;
  } cases[] = {
      {cid + "_snapshot.png", true, 1.0},
      {cid + "_snapshot_2.0x.png", true, 2.0},
      {cid + "_snapshot_1.5x.png", true, 1.5},
      {cid + "_snapshot_2x.png", false, 0},  // not the form written
      {cid + "_snapshot_0.0x.png", false, 0},
      {cid + "_snapshot_-1.0x.png", false, 0},
      {cid + "_snapshot_2.0.png", false, 0},
      {cid + "_snapshot_x.png", false, 0},
      {cid + "_snapshot.jpg", false, 0},
      {cid + "_snapshot.png.partial", false, 0},
      {"00000000000000000000000000000000_snapshot.png", false, 0},
      {"_snapshot.png", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases)
  {
    // No row expects -1, so an accepted name whose scale was never written fails below. In the
    // rejected rows the 0 is only a filler and is not compared.
    double scale = -1.0;
    EXPECT_EQ(SnapshotScale(c.name, cid, &scale), c.counts) << c.name;
    if (c.counts)
    {
      EXPECT_EQ(scale, c.scale) << c.name;
    }
  }
}

}  // namespace
