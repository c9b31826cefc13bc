// Run under ThreadSanitizer as well: the controller thread writes parameter
// values without the mutex while the audio thread reads them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/framework/FakeAdapter.h"

namespace {
TEST(ParamSharing, ValueWrittenOnOneThreadIsReadWholeOnAnother)
{
  IParam p;
  p.InitDouble("Output", 0, -30, 30, 0.01);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) p.SetNormalized((i & 1) ? 1.0 : 0.0);
    done = true;
  });
  int bad = 0;
  while (!done)
  {
    const double v = p.Value();
    bad += v != -30.0 && v != 30.0 && v != 0.0;
  }
  writer.join();
  EXPECT_EQ(bad, 0);
}

// A block holds the mutex: an editor change waits for it and then sets the
// parameter, tells the host and the plug-in in one step.
TEST(ParamSharing, EditorChangeWaitsForTheRunningBlock)
{
  FakeAdapter plug(5);
  InitEffectParams(plug);
  std::atomic<bool> inBlock{false}, editorStarted{false};
  double atStart = 0, atEnd = 0;

  const IParam* const param = plug.GetParam(2);
  ASSERT_NE(param, nullptr);
  std::thread audio([&] {
    RecursiveMutex::Lock lock(plug.GetMutex());
    inBlock = true;
    atStart = param->Value();
    while (!editorStarted) std::this_thread::yield();
    for (int i = 0; i < 100000; ++i) atEnd = param->Value();
  });
  while (!inBlock) std::this_thread::yield();
  std::thread editor([&] {
    editorStarted = true;
    plug.SetParameterFromGUI(2, 1.0);
  });
  audio.join();
  editor.join();

  EXPECT_EQ(atStart, 0.0);
  EXPECT_EQ(atEnd, 0.0);
  EXPECT_EQ(plug.GetParam(2)->Value(), 30.0);
  EXPECT_EQ(plug.CountCalls("Inform"), 1);
}
}  // namespace
