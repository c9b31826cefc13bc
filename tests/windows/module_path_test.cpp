// The module finds its bundle from its own file name in UTF-16: loaded from
// a folder named in several scripts, it reports that folder (UTF-8, '/'
// between folders), and a picture in its Resources decodes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "framework/raster/LoadPNG.h"
#include "framework/raster/RasterImage.h"

namespace {

namespace fs = std::filesystem;

// Lays out a small bundle in the temporary folder for each test: the fixture module under a
// non-ASCII name, and one real picture.
class NonAsciiBundle : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A random suffix keeps runs from sharing a folder. It is all digits, so its bytes are already
    // valid UTF-8.
    std::random_device random;
    const std::string unique = std::to_string(random());
    mRoot = fs::temp_directory_path() / (u8"VARNOK Ünïcødé 音楽 " + std::u8string(unique.begin(), unique.end()));
    mBundle = mRoot / u8"Fixtür.vst3";
    const fs::path binaryFolder = mBundle / "Contents" / "x86_64-win";
    fs::create_directories(binaryFolder);
    fs::create_directories(mBundle / "Contents" / "Resources");
    fs::copy_file(VARNOK_FIXTURE_MODULE, binaryFolder / u8"Fixtür.vst3");
    fs::copy_file(fs::path(VARNOK_BUNDLE_PATH) / "Contents" / "Resources" / "BG.png",
                  mBundle / "Contents" / "Resources" / "BG.png");
  }
  void TearDown() override
  {
    // The error_code overload reports failure without throwing, so a leftover folder doesn't fail
    // the test.
    std::error_code ignored;
    fs::remove_all(mRoot, ignored);
  }
  fs::path mRoot, mBundle;
};

TEST_F(NonAsciiBundle, ModuleFindsItsBundleAndPictures)
{
  const fs::path binary = mBundle / "Contents" / "x86_64-win" / u8"Fixtür.vst3";
  // On Windows the path is stored as wide characters, so the name reaches the loader without
  // passing through a code page.
  HMODULE module = LoadLibraryW(binary.c_str());
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  // The casts are unchecked: each type must match the signature the fixture exports.
  auto initDll = reinterpret_cast<bool (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "InitDll")));
  auto exitDll = reinterpret_cast<bool (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "ExitDll")));
  auto folder =
      reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "FixtureBundleFolder")));
  ASSERT_TRUE(initDll && exitDll && folder);
  // InitDll has to run before the folder is asked for, since it hands the module's instance to the
  // entry code.
  ASSERT_TRUE(initDll());

  const std::string found = folder();
  // Goes through u8string because a path built from a plain string would be read in the active
  // code page.
  EXPECT_EQ(fs::path(std::u8string(found.begin(), found.end())), mBundle) << found;
  // Path comparison on Windows accepts either separator, so backslashes need their own check.
  EXPECT_EQ(found.find('\\'), std::string::npos) << found;
  std::unique_ptr<RasterImage> picture(LoadPNG((found + "/Contents/Resources/BG.png").c_str(), nullptr));
  EXPECT_NE(picture, nullptr);

  // Must precede FreeLibrary, after which the three function pointers are dead.
  EXPECT_TRUE(exitDll());
  FreeLibrary(module);
}

}  // namespace
