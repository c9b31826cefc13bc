// A host run loop for Linux editors built on poll(): timers and file
// descriptor handlers registered by a plug-in through
// Steinberg::Linux::IRunLoop. Handlers may be unregistered (and the editor
// closed) from inside any callback; an unregistered handler is never called
// again, not even later in the same pass.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/vst3/RefCountedObject.h"
#include "pluginterfaces/gui/iplugview.h"

class PollRunLoop : public MemberObject<Steinberg::Linux::IRunLoop>
{
public:
  using Clock = std::chrono::steady_clock;

  PollRunLoop() = default;
  ~PollRunLoop();
  PollRunLoop(const PollRunLoop&) = delete;
  PollRunLoop& operator=(const PollRunLoop&) = delete;

  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor fd) override;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval milliseconds) override;
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

  // The loop lives on the stack of its owner; references are counted so a
  // test can see that every one taken was given back.
  int RefsHeld() const { return static_cast<int>(RefCount()) - 1; }

  // Serves timers and descriptors for `ms` milliseconds.
  void RunFor(int ms);
  // Serves until pred() is true or `ms` milliseconds have passed; returns pred().
  bool RunUntil(const std::function<bool()>& pred, int ms);
  // One pass: waits at most `timeoutMs` for a descriptor or the next timer.
  void RunOnce(int timeoutMs);

  // Called in each pass right before the due timers run (after the due set
  // is fixed), e.g. to close the editor while its tick is pending.
  std::function<void()> beforeTimers;

  int TimerCount() const;
  int HandlerCount() const;
  Steinberg::Linux::TimerInterval TimerIntervalMs(int i) const;
  // Timer callbacks made so far, all timers together.
  int TimerCalls() const { return mTimerCalls; }

private:
  struct Timer
  {
    Steinberg::Linux::ITimerHandler* handler;
    Steinberg::Linux::TimerInterval interval;
    Clock::time_point due;
    bool alive;
  };
  struct FdHandler
  {
    Steinberg::Linux::IEventHandler* handler;
    int fd;
    bool alive;
  };
  void Compact();

  std::vector<Timer> mTimers;
  std::vector<FdHandler> mHandlers;
  int mTimerCalls = 0;
};
