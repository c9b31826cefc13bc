#pragma once
// Serves an editor window (an IHostRunLoop::Client) from the host's VST 3
// Linux run loop: per attached client one timer and one event handler,
// registered as a reference-counted object that the host may keep beyond
// unregistering it. Calls end at Detach, also when it comes from inside one
// of them. Main thread only.
#include <atomic>

#include "framework/graphics/IHostRunLoop.h"
#include "pluginterfaces/gui/iplugview.h"

class RunLoopBridge final : public IHostRunLoop
{
public:
  // hostLoop is not owned; the bridge holds a reference on it while a
  // client is attached. The result holds one reference for the caller.
  static RunLoopBridge* Make(Steinberg::Linux::IRunLoop* hostLoop);
  // The same for a host loop whose one reference the bridge takes over and
  // gives up when it goes (a loop just queried from the host's frame).
  static RunLoopBridge* Adopt(Steinberg::Linux::IRunLoop* hostLoop);

  Steinberg::Linux::IRunLoop* GetHostLoop() const { return mHostLoop; }
  bool IsAttached() const { return mHandler != nullptr; }

  void AddRef() override;
  void Release() override;
  bool Attach(Client* client) override;
  void Detach(Client* client) override;

private:
  class Handler;

  RunLoopBridge(Steinberg::Linux::IRunLoop* hostLoop, bool ownsReference)
    : mHostLoop(hostLoop),
      mOwnsHostLoop(ownsReference)
  {}
  ~RunLoopBridge();

  std::atomic<Steinberg::uint32> mRefCount{1};
  Steinberg::Linux::IRunLoop* mHostLoop;
  bool mOwnsHostLoop;
  Handler* mHandler = nullptr;  // the attached client's, registered with mHostLoop
  Client* mClient = nullptr;
};
