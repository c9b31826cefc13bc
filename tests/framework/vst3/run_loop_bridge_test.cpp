// The bridge between an editor window's run-loop entries and the host's
// VST 3 Linux run loop, against a host loop that records what it was asked,
// may refuse, keeps its own references on the handlers and calls them when
// the test says so.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/vst3/linux/RunLoopBridge.h"

using namespace Steinberg;
using namespace Steinberg::Linux;

namespace {

class RecordingLoop : public IRunLoop
{
public:
  bool refuseTimer = false, refuseHandler = false;
  std::vector<ITimerHandler*> timers;
  std::vector<IEventHandler*> handlers;
  std::vector<TimerInterval> intervals;
  std::vector<FileDescriptor> fds;
  int refs = 0;

  tresult PLUGIN_API registerEventHandler(IEventHandler* h, FileDescriptor fd) override
  {
    if (refuseHandler) return kResultFalse;
    h->addRef();
    handlers.push_back(h);
    fds.push_back(fd);
    return kResultOk;
  }
  tresult PLUGIN_API unregisterEventHandler(IEventHandler* h) override { return Drop(handlers, h); }
  tresult PLUGIN_API registerTimer(ITimerHandler* h, TimerInterval ms) override
  {
    if (refuseTimer) return kResultFalse;
    h->addRef();
    timers.push_back(h);
    intervals.push_back(ms);
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(ITimerHandler* h) override { return Drop(timers, h); }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++refs); }
  uint32 PLUGIN_API release() override { return static_cast<uint32>(--refs); }

private:
  template <class H>
  tresult Drop(std::vector<H*>& list, H* h)
  {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (*it == h)
      {
        list.erase(it);
        h->release();
        return kResultOk;
      }
    return kInvalidArgument;
  }
};

struct CountingClient : IHostRunLoop::Client
{
  int ticks = 0, fdReadies = 0;
  std::function<void()> duringCall;
  int FileDescriptor() const override { return 7; }
  int TickIntervalMs() const override { return 40; }
  void OnFdReady() override
  {
    ++fdReadies;
    if (duringCall) duringCall();
  }
  void OnTick() override
  {
    ++ticks;
    if (duringCall) duringCall();
  }
};

}  // namespace

TEST(RunLoopBridge, RegistersTheClientsEntriesAndStopsThemAtDetach)
{
  RecordingLoop loop;
  RunLoopBridge* bridge = RunLoopBridge::Make(&loop);
  ASSERT_NE(bridge, nullptr);
  CountingClient client;
  ASSERT_TRUE(bridge->Attach(&client));
  ASSERT_EQ(loop.timers.size(), 1u);
  ASSERT_EQ(loop.handlers.size(), 1u);
  EXPECT_EQ(loop.intervals[0], 40u);
  EXPECT_EQ(loop.fds[0], 7);
  EXPECT_EQ(loop.refs, 1) << "the loop is held while a client is attached";

  CountingClient other;
  EXPECT_FALSE(bridge->Attach(&other)) << "one client at a time";
  bridge->Detach(&other);  // not attached: changes nothing
  EXPECT_EQ(loop.timers.size(), 1u);

  loop.timers[0]->onTimer();
  loop.handlers[0]->onFDIsSet(7);
  EXPECT_EQ(client.ticks, 1);
  EXPECT_EQ(client.fdReadies, 1);

  // A host that keeps the handler beyond unregistering it and calls it late.
  ITimerHandler* kept = loop.timers[0];
  kept->addRef();
  bridge->Detach(&client);
  EXPECT_TRUE(loop.timers.empty());
  EXPECT_TRUE(loop.handlers.empty());
  EXPECT_EQ(loop.refs, 0);
  kept->onTimer();
  EXPECT_EQ(client.ticks, 1) << "a call after Detach reached the client";
  kept->release();

  // Once detached the bridge takes a client again.
  ASSERT_TRUE(bridge->Attach(&other));
  bridge->Release();  // detaches on the way out
  EXPECT_TRUE(loop.timers.empty());
  EXPECT_EQ(loop.refs, 0);
}

TEST(RunLoopBridge, ARefusingHostLeavesNothingRegistered)
{
  struct Case
  {
    const char* name;
    bool refuseTimer, refuseHandler;
  };
  for (const Case& k : {Case{"timer refused", true, false}, Case{"handler refused", false, true}})
  {
    SCOPED_TRACE(k.name);
    RecordingLoop loop;
    loop.refuseTimer = k.refuseTimer;
    loop.refuseHandler = k.refuseHandler;
    RunLoopBridge* bridge = RunLoopBridge::Make(&loop);
    CountingClient client;
    EXPECT_FALSE(bridge->Attach(&client));
    EXPECT_FALSE(bridge->IsAttached());
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_TRUE(loop.handlers.empty());
    EXPECT_EQ(loop.refs, 0);
    bridge->Release();
  }
}

TEST(RunLoopBridge, DetachFromInsideACallWhileTheHostDropsItsReferences)
{
  // The client ends the calls from inside one of them (an editor closed in
  // answer to a click) while the host's unregister releases its references
  // at once: everything is given back and nothing is left registered.
  for (bool fromTimer : {true, false})
  {
    SCOPED_TRACE(fromTimer ? "tick" : "fd ready");
    RecordingLoop loop;
    RunLoopBridge* bridge = RunLoopBridge::Make(&loop);
    CountingClient client;
    client.duringCall = [&] { bridge->Detach(&client); };
    ASSERT_TRUE(bridge->Attach(&client));
    if (fromTimer)
      loop.timers[0]->onTimer();
    else
      loop.handlers[0]->onFDIsSet(7);
    EXPECT_EQ(client.ticks + client.fdReadies, 1);
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_TRUE(loop.handlers.empty());
    EXPECT_EQ(loop.refs, 0);
    bridge->Release();
  }
}

TEST(RunLoopBridge, AnAdoptedLoopReferenceGoesWithTheBridge)
{
  // The reference a query of the host's frame gave (the view's way in) is
  // the bridge's: kept while a client comes and goes, given up at the end.
  RecordingLoop loop;
  loop.addRef();
  RunLoopBridge* bridge = RunLoopBridge::Adopt(&loop);
  ASSERT_NE(bridge, nullptr);
  CountingClient client;
  ASSERT_TRUE(bridge->Attach(&client));
  EXPECT_EQ(loop.refs, 2);
  bridge->Detach(&client);
  EXPECT_EQ(loop.refs, 1);
  bridge->AddRef();  // an open window's hold
  bridge->Release();
  EXPECT_EQ(loop.refs, 1);
  bridge->Release();
  EXPECT_EQ(loop.refs, 0);
}
