// The editor window's run loop inside an LV2 host: the host calls the UI's
// idle entry (ui:idleInterface) often, and each call serves the window's
// file descriptor when it is readable and its tick when the interval is
// up. UI thread only.
#pragma once

#include <chrono>

#include "framework/graphics/IHostRunLoop.h"

class LV2IdleRunLoop final : public IHostRunLoop
{
public:
  // Holds one reference for its creator.
  LV2IdleRunLoop() = default;

  void AddRef() override { ++mRefCount; }
  void Release() override;
  bool Attach(Client* client) override;
  void Detach(Client* client) override;

  // One idle call of the host.
  void Idle();

private:
  ~LV2IdleRunLoop() = default;

  int mRefCount = 1;
  Client* mClient = nullptr;
  std::chrono::steady_clock::time_point mLastTick{};
};
