/*
 * Checks picture loading at three levels: the shared cache behind LoadIBitmap, the rules that turn
 * a requested path into a file name, and the reading of real PNG files from a registered bundle
 * folder. The cache tests give TestGraphics a loader callback, so a cache hit shows as a callback
 * that did not run. The disk tests go through the bundle registry to LoadImgFromResource, without
 * a graphics object. Cache and registry both outlive a single test, so tests that register a
 * bundle also unregister it.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "framework/BundleRegistry.h"
#include "framework/graphics/BitmapStorage.h"
#include "framework/graphics/LoadImgFromResource.h"
#include "tests/framework/graphics/EditorFakes.h"

namespace {

// The cache is process-wide: every test here uses ids of its own.
TEST(BitmapCache, TwoInstancesShareOneDecodedImage)
{
  RecordingPlug plugA, plugB;
  TestGraphics a(&plugA, 10, 10), b(&plugB, 10, 10);
  int decodes = 0;
  // The loader hands over a raw pointer, so release() is needed: the unique_ptr would otherwise
  // delete the image on return, while the cache and the bitmaps still point to it.
  auto loader = [&](int, const char*) {
    ++decodes;
    return MakeStrip(6, 20, 5).release();
  };
  a.mLoader = b.mLoader = loader;

  IBitmap first = a.LoadIBitmap(880001, "resources/img/KNOB.png", 5, false);
  IBitmap second = b.LoadIBitmap(880001, "resources/img/KNOB.png", 5, false);
  EXPECT_EQ(decodes, 1);
  ASSERT_NE(first.mImage, nullptr);
  EXPECT_EQ(first.mImage, second.mImage);
  EXPECT_EQ(first.W, 6);
  EXPECT_EQ(first.H, 100);
  EXPECT_EQ(first.mFrameCount, 5);
  EXPECT_FALSE(first.mHorizontalStrip);
  // The rectangle built from a bitmap covers one frame, not the whole image: 100 / 5 = 20.
  EXPECT_EQ(IRECT(0, 0, first).H(), 20) << "five stacked frames of height 20";
  EXPECT_EQ(s_bitmapCache.Find(880001), first.mImage);
}

TEST(BitmapCache, CachedIdAnswersAnyName)
{
  RecordingPlug plug;
  TestGraphics g(&plug, 10, 10);
  std::vector<std::string> asked;
  g.mLoader = [&](int, const char* name) {
    asked.push_back(name);
    return MakeStrip(3, 3, 1).release();
  };
  IBitmap first = g.LoadIBitmap(880002, "A.png");
  // The id alone decides the hit, so B.png is not requested. Frame count and direction come from
  // this call, not from the cached entry, so two bitmaps can divide one image differently.
  IBitmap other = g.LoadIBitmap(880002, "B.png", 3, true);
  EXPECT_EQ(asked, (std::vector<std::string>{"A.png"}));
  EXPECT_EQ(other.mImage, first.mImage);
  EXPECT_EQ(other.mFrameCount, 3);
  EXPECT_TRUE(other.mHorizontalStrip);
}

TEST(BitmapCache, MissingPictureGivesAnEmptyBitmapAndIsNotCached)
{
  RecordingPlug plug;
  TestGraphics g(&plug, 10, 10);
  // With no mLoader set, OSLoadBitmap returns null, as for a picture that cannot be found.
  IBitmap missing = g.LoadIBitmap(880003, "NOPE.png", 31, false);
  EXPECT_EQ(missing.mImage, nullptr);
  EXPECT_EQ(missing.W, 0);
  EXPECT_EQ(missing.H, 0);
  // Zero size must give an empty rectangle at the position, even though 31 frames were asked for.
  EXPECT_EQ(IRECT(5, 5, missing), IRECT(5, 5, 5, 5));
  EXPECT_EQ(s_bitmapCache.Find(880003), nullptr);

  g.mLoader = [](int, const char*) { return MakeStrip(2, 2, 1).release(); };
  EXPECT_NE(g.LoadIBitmap(880003, "NOPE.png").mImage, nullptr) << "a later request tries again";
  EXPECT_EQ(g.mLoads, 2);
}

TEST(BitmapCache, StorageKeepsInsertionOrderAndRejectsNull)
{
  // A local storage apart from the shared cache, so id 7 cannot clash. It takes ownership of what
  // it accepts, hence no delete for either image.
  BitmapStorage storage;
  RasterImage* one = RasterImage::Create(1, 1);
  RasterImage* two = RasterImage::Create(1, 1);
  EXPECT_TRUE(storage.Add(one, 7));
  EXPECT_TRUE(storage.Add(two, 7));  // a second decode of the same id
  EXPECT_FALSE(storage.Add(nullptr, 8));
  EXPECT_EQ(storage.Find(7), one) << "the earlier entry answers";
  EXPECT_EQ(storage.Find(8), nullptr);
  EXPECT_EQ(storage.Size(), 2);
}  // both images freed here (the sanitizer build checks)

TEST(BundleRegistry, RegisterFindReplaceUnregister)
{
  StringBuf folder;
  EXPECT_FALSE(FindBundleFolder("com.test.one", &folder));
  EXPECT_TRUE(RegisterBundle("com.test.one", "/a/One.vst3"));
  ASSERT_TRUE(FindBundleFolder("com.test.one", &folder));
  EXPECT_STREQ(folder.Get(), "/a/One.vst3");
  // Registering a known id again succeeds and replaces its folder.
  EXPECT_TRUE(RegisterBundle("com.test.one", "/b/One.vst3"));
  ASSERT_TRUE(FindBundleFolder("com.test.one", &folder));
  EXPECT_STREQ(folder.Get(), "/b/One.vst3");
  UnregisterBundle("com.test.one");
  EXPECT_FALSE(FindBundleFolder("com.test.one", &folder));

  EXPECT_FALSE(RegisterBundle(nullptr, "/x"));
  EXPECT_FALSE(RegisterBundle("", "/x"));
  EXPECT_FALSE(RegisterBundle("com.test.two", nullptr));
  EXPECT_FALSE(RegisterBundle("com.test.two", ""));
  EXPECT_FALSE(FindBundleFolder(nullptr, &folder));
  EXPECT_FALSE(FindBundleFolder("", &folder));
  // Null and unknown ids must be ignored; the check is that both calls return.
  UnregisterBundle(nullptr);
  UnregisterBundle("never.registered");
}

TEST(ResourceName, BaseNameAndPngTypeOnly)
{
  // A null file marks a name that must be refused. The folder part is dropped and the extension is
  // matched without regard to case, but written back in lower case.
  struct Case
  {
    const char* name;
    const char* file;
  } cases[] = {
      {"resources/img/BG.png", "BG.png"},
      {"BG.png", "BG.png"},
      {"/elsewhere/deep/BG.png", "BG.png"},
      {"KNOB.PNG", "KNOB.png"},
      {"a.b.Png", "a.b.png"},
      {"png", "png.png"},  // no dot: the whole name is the extension
      {"BG.jpg", nullptr},
      {"BG", nullptr},
      {"BG.png.txt", nullptr},
      {"resources/img/.png", ".png.png"},
      {"dir.png/", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases)
  {
    StringBuf file;
    const bool ok = ResourceFileName(c.name, &file);
    EXPECT_EQ(ok, c.file != nullptr) << (c.name ? c.name : "(null)");
    if (ok && c.file)
    {
      EXPECT_STREQ(file.Get(), c.file);
    }
  }
}

TEST(BitmapCache, HighResolutionNameInsertsTheSuffixBeforeTheExtension)
{
  // Unlike ResourceFileName, this keeps the folder and the case of the extension.
  struct Case
  {
    const char* name;
    const char* highRes;
  } cases[] = {
      {"resources/img/BG.png", "resources/img/BG@2x.png"},
      {"BOOST.PNG", "BOOST@2x.PNG"},
      {"a.b/KNOB.png", "a.b/KNOB@2x.png"},  // the last dot of the whole name
      {"png", nullptr},                     // accepted as a resource name, but has no extension to put it before
      {"BG.jpg", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases)
  {
    StringBuf name;
    const bool ok = HighResolutionName(c.name, &name);
    EXPECT_EQ(ok, c.highRes != nullptr) << (c.name ? c.name : "(null)");
    if (ok && c.highRes)
    {
      EXPECT_STREQ(name.Get(), c.highRes);
    }
  }
}

// A bundle folder on disk with two pictures and one damaged file.
class BundleOnDisk : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp overwrites the trailing X characters in place, so the pattern must be a writable
    // array. The unique name keeps parallel runs apart.
    char pattern[] = "/tmp/varnok_bundle_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    mResources = mRoot + "/Contents/Resources";
    // mkdir creates one level at a time, so the outer folder comes first.
    mkdir((mRoot + "/Contents").c_str(), 0755);
    mkdir(mResources.c_str(), 0755);
    WritePng("BG.png", 4, 3);
    WritePng("KNOB.png", 2, 10);
    FILE* f = std::fopen((mResources + "/BROKEN.png").c_str(), "wb");
    // The PNG signature is correct and the rest is text, so a check of the leading bytes would
    // pass and the failure has to come from decoding.
    std::fputs("\x89PNG\r\n\x1a\n-not-really", f);
    std::fclose(f);
    // The bundle's root is registered, so the loader itself must add Contents/Resources.
    ASSERT_TRUE(RegisterBundle("com.test.bundle", mRoot.c_str()));
  }
  void TearDown() override
  {
    UnregisterBundle("com.test.bundle");
    // rmdir removes only empty folders, so the files go first and then the folders from the inside
    // out.
    for (const char* name : {"BG.png", "KNOB.png", "BROKEN.png"}) std::remove((mResources + "/" + name).c_str());
    rmdir(mResources.c_str());
    rmdir((mRoot + "/Contents").c_str());
    rmdir(mRoot.c_str());
  }

  void WritePng(const char* name, int w, int h)
  {
    // Four bytes per pixel, matching PNG_FORMAT_RGBA. The value is arbitrary, since the tests
    // compare sizes and not colours.
    std::vector<unsigned char> rgba(size_t(w * h * 4), 200);
    // The simplified libpng API expects the structure zeroed and its version set before the call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, (mResources + "/" + name).c_str(), 0, rgba.data(), 0, nullptr));
  }

  std::string mRoot, mResources;
};

TEST_F(BundleOnDisk, LoadsByBaseNameFromTheRegisteredBundle)
{
  // A width of 0 marks a case that must load nothing.
  struct Case
  {
    const char* bundle;
    const char* name;
    int w, h;
  } cases[] = {
      {"com.test.bundle", "resources/img/BG.png", 4, 3},
      {"com.test.bundle", "BG.png", 4, 3},
      {"com.test.bundle", "some/other/folder/KNOB.PNG", 2, 10},
      {"com.test.bundle", "resources/img/BG.jpg", 0, 0},
      {"com.test.bundle", "resources/img/BG", 0, 0},
      {"com.test.bundle", "MISSING.png", 0, 0},
      {"com.test.bundle", "BROKEN.png", 0, 0},
      {"com.test.bundle", nullptr, 0, 0},
      {"com.test.other", "BG.png", 0, 0},
      {"", "BG.png", 0, 0},
      {nullptr, "BG.png", 0, 0},
  };
  for (const auto& c : cases)
  {
    // The test owns the returned image, so each loaded picture is freed at the end of its
    // iteration.
    std::unique_ptr<RasterImage> image(LoadImgFromResource(c.bundle, c.name));
    const std::string what = std::string(c.bundle ? c.bundle : "(null)") + " / " + (c.name ? c.name : "(null)");
    if (c.w == 0)
    {
      EXPECT_EQ(image, nullptr) << what;
      continue;
    }
    ASSERT_NE(image, nullptr) << what;
    EXPECT_EQ(image->getWidth(), c.w) << what;
    EXPECT_EQ(image->getHeight(), c.h) << what;
  }
}

}  // namespace
