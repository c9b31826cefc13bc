// Module bookkeeping behind bundleEntry/bundleExit and ModuleEntry/ModuleExit.
#include <gtest/gtest.h>

#include <string>

#include "framework/BundleRegistry.h"
#include "framework/vst3/ModuleEntry.h"

namespace {

int marker1, marker2;
void* const kFirst = &marker1;
void* const kSecond = &marker2;

}  // namespace

// One test: the bookkeeping is process-wide and written once.
TEST(ModuleEntry, CountsEntriesKeepsTheFirstBundleAndReleasesOnTheLastExit)
{
  VST3Module::SetBundleIdentifier("com.example.test.module");
  EXPECT_EQ(VST3Module::BundleRefCounter(), 0);
  EXPECT_EQ(VST3Module::ModuleHandle(), nullptr);

  // A null reference records nothing and still answers true.
  EXPECT_TRUE(VST3Module::BundleEntry(nullptr));
  EXPECT_EQ(VST3Module::BundleRefCounter(), 0);
  EXPECT_EQ(VST3Module::NumRetainedBundles(), 0);

  EXPECT_TRUE(VST3Module::BundleEntry(kFirst));
  EXPECT_TRUE(VST3Module::BundleEntry(kSecond));
  EXPECT_EQ(VST3Module::BundleRefCounter(), 2);
  EXPECT_EQ(VST3Module::ModuleHandle(), kFirst);
  ASSERT_EQ(VST3Module::NumRetainedBundles(), 2);
  EXPECT_EQ(VST3Module::RetainedBundle(0), kFirst);
  EXPECT_EQ(VST3Module::RetainedBundle(1), kSecond);
  EXPECT_EQ(VST3Module::RetainedBundle(2), nullptr);

  // The path is this program's own file (found with dladdr).
  const std::string path = VST3Module::ModulePath();
  EXPECT_NE(path.find("module_entry_test"), std::string::npos) << path;
  // A test program does not sit in a bundle: nothing registered for pictures.
  EXPECT_STREQ(VST3Module::BundleFolder(), "");
  StringBuf folder;
  EXPECT_FALSE(FindBundleFolder("com.example.test.module", &folder));

  EXPECT_TRUE(VST3Module::BundleExit());
  EXPECT_EQ(VST3Module::BundleRefCounter(), 1);
  EXPECT_EQ(VST3Module::NumRetainedBundles(), 2) << "both stay until the last exit";
  EXPECT_TRUE(VST3Module::BundleExit());
  EXPECT_EQ(VST3Module::BundleRefCounter(), 0);
  EXPECT_EQ(VST3Module::NumRetainedBundles(), 0);

  // More exits than entries drive the counter negative and release nothing.
  EXPECT_TRUE(VST3Module::BundleExit());
  EXPECT_EQ(VST3Module::BundleRefCounter(), -1);

  // The first bundle stays the module's.
  EXPECT_TRUE(VST3Module::BundleEntry(kSecond));
  EXPECT_EQ(VST3Module::ModuleHandle(), kFirst);
}
