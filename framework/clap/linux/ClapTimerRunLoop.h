// The editor window's run loop inside a CLAP host on X11: one timer of the
// host's timer-support at the window's tick interval; each of its calls
// reads the window's X connection when it is readable, then ticks. Main
// thread only.
#pragma once

#include <clap/ext/timer-support.h>

#include "framework/graphics/IHostRunLoop.h"

class ClapTimerRunLoop final : public IHostRunLoop
{
public:
  // Holds one reference for its creator. `timers` must have both calls.
  ClapTimerRunLoop(const clap_host_t* host, const clap_host_timer_support_t* timers) : mHost(host), mTimers(timers) {}

  void AddRef() override { ++mRefCount; }
  void Release() override;
  // Registers the timer; false when the host refuses it.
  bool Attach(Client* client) override;
  void Detach(Client* client) override;

  // The host's timer call.
  void OnTimer(clap_id timerId);

private:
  ~ClapTimerRunLoop() = default;

  const clap_host_t* mHost;
  const clap_host_timer_support_t* mTimers;
  int mRefCount = 1;
  Client* mClient = nullptr;
  clap_id mTimer = CLAP_INVALID_ID;
};
