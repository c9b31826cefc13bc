// Built for ThreadSanitizer (label thread-safety): the audio thread processes blocks
// while other threads move parameters the way the editor (SetParameterFromGUI),
// the host's controller (setParamNormalized, getParamNormalized) and the
// host's state calls (save and restore) do.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "framework/BundleRegistry.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "tests/framework/vst3/FakeHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(ThreadSafety, ProcessAlongsideEditorControllerAndStateThreads)
{
  // With the built bundle's pictures the plug-in has its editor, so the
  // audio thread also pushes values into the controls.
  ASSERT_TRUE(RegisterBundle(kVARNOKBundleID, VARNOK_BUNDLE_PATH));
  fakehost::HostApp app;
  VARNOK* plug = MakePlug();
  ASSERT_NE(plug->GetGUI(), nullptr);
  ASSERT_EQ(plug->initialize(&app), kResultOk);
  plug->activateBus(kAudio, kInput, 0, true);
  plug->activateBus(kAudio, kOutput, 0, true);
  fakehost::ComponentHandler handler;  // records the editor's edits
  plug->setComponentHandler(&handler);
  ProcessSetup setup = fakehost::MakeSetup(48000.0, 256, kSample32);
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  plug->setActive(true);

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};

  std::thread audio([&] {
    fakehost::Block<float> block(256);
    fakehost::ParamChanges changes;
    for (int n = 0; !stop.load() || n < 50; ++n)
    {
      for (int i = 0; i < 256; ++i)
        block.in[0][size_t(i)] = block.in[1][size_t(i)] = 0.1f * std::sin(0.03f * float(i + n));
      changes.Clear();
      changes.Add(3, {double(n % 2)});
      changes.Add(IEffectVST3::kBypassParamID, {(n % 9) == 0 ? 1.0 : 0.0});
      block.data.inputParameterChanges = &changes;
      plug->process(block.data);
      blocks.fetch_add(1);
    }
  });
  std::thread editor([&] {
    for (int n = 0; n < 400; ++n)
    {
      plug->BeginInformHostOfParamChange(0);
      plug->SetParameterFromGUI(0, (n % 100) / 100.0);
      plug->EndInformHostOfParamChange(0);
    }
  });
  std::thread controller([&] {
    double sum = 0;
    for (int n = 0; n < 2000; ++n)
    {
      plug->setParamNormalized(2, (n % 50) / 50.0);
      plug->setParamNormalized(IEffectVST3::kBypassParamID, double(n % 2));
      sum += plug->getParamNormalized(IEffectVST3::kBypassParamID);
      sum += plug->getParamNormalized(1);
    }
    EXPECT_GE(sum, 0.0);
  });
  std::thread state([&] {
    IEditController* ctl = plug;
    IComponent* component = plug;
    for (int n = 0; n < 200; ++n)
    {
      fakehost::ByteStream saved;
      ctl->getState(&saved);
      EXPECT_EQ(saved.bytes.size(), 44u);
      fakehost::ByteStream restore(saved.bytes);
      if (n % 2)
        ctl->setState(&restore);
      else
        component->setState(&restore);
    }
  });

  editor.join();
  controller.join();
  state.join();
  stop = true;
  audio.join();
  EXPECT_GT(blocks.load(), 0);

  plug->setActive(false);
  plug->setComponentHandler(nullptr);
  plug->terminate();
  plug->release();
}
