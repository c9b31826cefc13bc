/*
 * Passes the host loop's timer and file-descriptor callbacks on to one client at a time. Attach
 * registers a single handler for both events, and that handler calls the client directly, without
 * going through the bridge. Detach, which the destructor also runs, undoes this. The host loop
 * stays referenced from Attach to Detach.
 */
#include "framework/vst3/linux/RunLoopBridge.h"

#include <new>

#include "framework/vst3/RefCountedObject.h"

using namespace Steinberg;
using namespace Steinberg::Linux;

// The object the host's loop holds: its callbacks reach the client until
// Disconnect.
class RunLoopBridge::Handler final : public RefCountedObject<ITimerHandler, IEventHandler>
{
public:
  explicit Handler(Client* client) : mClient(client) {}

  void Disconnect() { mClient = nullptr; }

  void PLUGIN_API onTimer() override { Call(&Client::OnTick); }
  void PLUGIN_API onFDIsSet(FileDescriptor) override { Call(&Client::OnFdReady); }

private:
  ~Handler() override = default;

  void Call(void (Client::*entry)())
  {
    if (!mClient) return;
    // A Detach from inside the call lets the host drop its references;
    // this one keeps the handler alive until the call has returned.
    addRef();
    (mClient->*entry)();
    release();
  }

  Client* mClient;
};

RunLoopBridge* RunLoopBridge::Make(IRunLoop* hostLoop)
{
  return new (std::nothrow) RunLoopBridge(hostLoop, false);
}

RunLoopBridge* RunLoopBridge::Adopt(IRunLoop* hostLoop)
{
  return new (std::nothrow) RunLoopBridge(hostLoop, true);
}

RunLoopBridge::~RunLoopBridge()
{
  // With no client attached, mClient is null and Detach returns at once.
  Detach(mClient);
  if (mOwnsHostLoop && mHostLoop) mHostLoop->release();
}

void RunLoopBridge::AddRef()
{
  ++mRefCount;
}

void RunLoopBridge::Release()
{
  if (--mRefCount == 0) delete this;
}

bool RunLoopBridge::Attach(Client* client)
{
  if (!client || !mHostLoop || mHandler) return false;
  auto* handler = new (std::nothrow) Handler(client);
  if (!handler) return false;
  mHostLoop->addRef();
  const int ms = client->TickIntervalMs();
  // An interval of 0 or less is raised to 1, so -5 registers as 1.
  const bool timer = mHostLoop->registerTimer(handler, static_cast<TimerInterval>(ms > 0 ? ms : 1)) == kResultOk;
  if (!timer || mHostLoop->registerEventHandler(handler, client->FileDescriptor()) != kResultOk)
  {
    // Only a timer that did register is taken back. mHandler is still null here, so a later Attach
    // can try again.
    if (timer) mHostLoop->unregisterTimer(handler);
    handler->Disconnect();
    handler->release();
    mHostLoop->release();
    return false;
  }
  mHandler = handler;
  mClient = client;
  return true;
}

void RunLoopBridge::Detach(Client* client)
{
  if (!mHandler || !client || client != mClient) return;
  Handler* handler = mHandler;
  // Both fields are cleared before the host is called, so a nested Detach returns early instead of
  // releasing twice.
  mHandler = nullptr;
  mClient = nullptr;
  handler->Disconnect();
  mHostLoop->unregisterTimer(handler);
  mHostLoop->unregisterEventHandler(handler);
  handler->release();
  mHostLoop->release();
}
