// VARNOK through the CLAP binding, made by its own maker: the descriptor,
// the texts its five parameters show and read back, automation inside a
// block landing exactly where the same changes between blocks land, and the
// editor offered only when its pictures are found.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "framework/clap/ClapModule.h"
#include "framework/clap/ClapPluginFactory.h"
#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKCLAP.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "tests/framework/clap/ClapTestHost.h"

namespace {

// Both the renders and the direct tests build their hosts from this, so each exercises the same
// descriptor and maker pair.
const clap_plugin_factory_t* Factory()
{
  return ClapPluginFactory::Describe(VARNOKCLAPDescriptor(), MakeVARNOKCLAP);
}

// One value event, at a frame of the whole render.
struct Change
{
  uint32_t frame;
  clap_id id;
  // In the parameter's own units or step number, not normalized: -7.5 for Output, 4.0 for
  // Frequency.
  double value;
};

// Renders `frames` frames of a two-tone clip in blocks: each block starts
// at one of `cuts` (and every `block` frames), and a change is sent in the
// block that holds its frame, at its offset there.
std::vector<std::vector<double>> Render(const std::vector<Change>& changes, const std::vector<uint32_t>& cuts,
                                        uint32_t block, bool use64)
{
  claptest::Host host(Factory());
  // An EXPECT, because gtest's ASSERT macros return void and cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(host.Activate(48000.0, block));
  claptest::Buffers buffers(block);
  claptest::InEvents in;
  claptest::OutEvents out;
  // Four full blocks. With a block of 512 that is 2048 frames, and a change at or past that frame
  // would never be sent.
  const uint32_t frames = 4 * block;
  std::vector<std::vector<double>> result(2, std::vector<double>(frames));
  for (uint32_t start = 0; start < frames;)
  {
    // The end is the next multiple of `block`, not start + block, so a cut does not shift the
    // later blocks: from start 700 with block 512 it is 1024. It also keeps n within the size the
    // host and buffers were set up for.
    uint32_t end = std::min(frames, (start / block + 1) * block);
    // Takes the nearest cut after start, whatever the order of the list. The strict comparison
    // skips a cut equal to start, which would otherwise give an empty block and an endless loop.
    for (uint32_t cut : cuts)
      if (cut > start && cut < end) end = cut;
    const uint32_t n = end - start;
    // Without this the previous block's events would be sent again. Events are added in list order
    // and CLAP wants them sorted by time, so `changes` has to be sorted by frame.
    in.Clear();
    for (const Change& c : changes)
      if (c.frame >= start && c.frame < end) in.Value(c.id, c.value, c.frame - start);
    for (uint32_t i = 0; i < n; ++i)
    {
      // Time comes from the frame in the whole render, so the input is the same however the blocks
      // are cut.
      const double t = double(start + i) / 48000.0;
      const double l =
          0.6 * std::sin(2.0 * std::numbers::pi * 55.0 * t) + 0.2 * std::sin(2.0 * std::numbers::pi * 1700.0 * t);
      const double r = 0.5 * std::sin(2.0 * std::numbers::pi * 82.0 * t + 0.3);
      buffers.in64[0][i] = l;
      buffers.in64[1][i] = r;
      buffers.in32[0][i] = float(l);
      buffers.in32[1][i] = float(r);
    }
    clap_process_t p = buffers.Process(n, use64, in, out);
    EXPECT_EQ(host.plugin->process(host.plugin, &p), CLAP_PROCESS_CONTINUE);
    // Widening a float to double is exact, so comparing these results for equality is as strict as
    // comparing the floats.
    for (int c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < n; ++i) result[c][start + i] = use64 ? buffers.out64[c][i] : double(buffers.out32[c][i]);
    start = end;
  }
  return result;
}

}  // namespace

TEST(CLAPVARNOK, TheDescriptorNamesTheMakerTheVersionAndWhatItIs)
{
  const clap_plugin_descriptor_t* d = VARNOKCLAPDescriptor();
  EXPECT_STREQ(d->id, "com.quillmarsh.varnok");
  EXPECT_STREQ(d->name, "VARNOK");
  EXPECT_STREQ(d->vendor, "Quillmarsh");
  EXPECT_STREQ(d->version, kVARNOKVersionString);
  EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
  std::vector<std::string> features;
  // CLAP ends the feature list with a null pointer.
  for (const char* const* f = d->features; *f; ++f) features.push_back(*f);
  EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "distortion", "equalizer", "stereo"}));
}

TEST(CLAPVARNOK, TheParametersShowTheLV2BuildsUnitsAndLabelsAndReadThemBack)
{
  claptest::Host host(Factory());
  ASSERT_TRUE(host.plugin);
  const struct
  {
    clap_id id;
    double value;
    const char* text;
  } cases[] = {
      {VARNOK::kBoost, -16.0, "-16.0"},
      {VARNOK::kBoost, 12.5, "12.5"},
      {VARNOK::kFrequency, 0.0, "60 Hz"},
      {VARNOK::kFrequency, 3.0, "120 Hz"},
      {VARNOK::kFrequency, 6.0, "180 Hz"},
      {VARNOK::kOutput, -4.0, "-4.00 dB"},
      {VARNOK::kOutput, 30.0, "30.00 dB"},
      {VARNOK::kOversampling, 0.0, "1x"},
      {VARNOK::kOversampling, 1.0, "16x"},
      {VARNOK::kBypass, 0.0, "Off"},
      {VARNOK::kBypass, 1.0, "On"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(host.Text(c.id, c.value), c.text);
    // NaN equals nothing, so a call that reports success without writing a value still fails the
    // comparison below.
    double back = std::nan("");
    ASSERT_TRUE(host.params->text_to_value(host.plugin, c.id, c.text, &back));
    EXPECT_EQ(back, c.value);
  }
  double v = 0.0;
  ASSERT_TRUE(host.params->text_to_value(host.plugin, VARNOK::kOutput, "-6 db", &v));
  EXPECT_EQ(v, -6.0);
  // The labels tested here fit 60 Hz plus 20 Hz per step, so 90 falls between two steps and is
  // refused rather than rounded.
  EXPECT_FALSE(host.params->text_to_value(host.plugin, VARNOK::kFrequency, "90 Hz", &v));
  // The number on a label, typed alone, is that label's step.
  const struct
  {
    clap_id id;
    const char* text;
    double value;
  } typed[] = {
      {VARNOK::kFrequency, "100", 2.0},
      {VARNOK::kFrequency, "180", 6.0},
      {VARNOK::kFrequency, "3", 3.0},
      {VARNOK::kOversampling, "1", 0.0},
      {VARNOK::kOversampling, "16", 1.0},
  };
  // A label's number wins over a step number: "1" is the label 1x, step 0, not step 1. "3" matches
  // no Frequency label, so it is read as step 3.
  for (const auto& c : typed)
  {
    SCOPED_TRACE(c.text);
    double back = std::nan("");
    ASSERT_TRUE(host.params->text_to_value(host.plugin, c.id, c.text, &back));
    EXPECT_EQ(back, c.value);
  }
}

TEST(CLAPVARNOK, AutomationInsideABlockEqualsTheSameChangesBetweenBlocks)
{
  // No change after frame 0 falls on a multiple of 512, so each one tests an offset inside a
  // block. Frames 300 and 301 make a block of a single frame in the cut render.
  const std::vector<Change> changes = {
      {0, VARNOK::kBoost, 8.0},
      {100, VARNOK::kOversampling, 1.0},
      {300, VARNOK::kBoost, 20.0},
      {301, VARNOK::kFrequency, 4.0},
      {700, VARNOK::kOutput, -7.5},
      {1000, VARNOK::kOversampling, 0.0},
      {1200, VARNOK::kBypass, 0.0},
      {1400, IEffectCLAP::kBypassParamID, 1.0},
      {1500, IEffectCLAP::kBypassParamID, 0.0},
      {1700, VARNOK::kBypass, 1.0},
  };
  std::vector<uint32_t> cuts;
  for (const Change& c : changes) cuts.push_back(c.frame);
  for (bool use64 : {false, true})
  {
    SCOPED_TRACE(use64 ? "64-bit" : "32-bit");
    const auto inside = Render(changes, {}, 512, use64);
    // Every change now starts a block and is sent at offset 0. The nine cuts after frame 0 turn
    // the four blocks into thirteen.
    const auto between = Render(changes, cuts, 512, use64);
    const auto late = Render({{0, VARNOK::kBoost, 8.0}}, {}, 512, use64);
    for (int c = 0; c < 2; ++c)
      for (size_t i = 0; i < inside[c].size(); ++i)
        ASSERT_EQ(inside[c][i], between[c][i]) << "channel " << c << " frame " << i;
    // The changes did change the sound from frame 100 on, not before.
    for (size_t i = 0; i < 100; ++i) ASSERT_EQ(inside[0][i], late[0][i]) << i;
    // At frame 150 only the Oversampling change at 100 has been sent, so the difference is due to
    // it alone.
    EXPECT_NE(inside[0][150], late[0][150]);
  }
}

TEST(CLAPVARNOK, OffersItsEditorOnlyWhenThePicturesAreFound)
{
  {
    // This host has to be made before ClapModule::Init below, and its scope ends it before the
    // module is set up.
    claptest::Host noPictures(Factory());
    ASSERT_TRUE(noPictures.plugin);
    EXPECT_EQ(noPictures.gui, nullptr);
    EXPECT_EQ(noPictures.timer, nullptr);
  }
  ASSERT_TRUE(ClapModule::Init(VARNOK_CLAP_MODULE, kVARNOKBundleID));
  {
    claptest::Host withPictures(Factory());
    ASSERT_TRUE(withPictures.plugin);
    EXPECT_NE(withPictures.gui, nullptr);
    EXPECT_NE(withPictures.timer, nullptr);
  }
  // Called after the scope above has destroyed the host that was made while the module was set up.
  ClapModule::Deinit();
  StringBuf folder;
  EXPECT_TRUE(ClapModule::FolderOfModule("C:\\Program Files\\Common Files\\CLAP\\VARNOK\\VARNOK.clap", &folder));
  EXPECT_STREQ(folder.Get(), "C:\\Program Files\\Common Files\\CLAP\\VARNOK");
  // A bare file name has no folder part, so the call reports failure.
  EXPECT_FALSE(ClapModule::FolderOfModule("VARNOK.clap", &folder));
}
