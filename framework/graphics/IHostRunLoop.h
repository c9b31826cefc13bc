// The host's event loop as an editor window sees it, in plain C++: it calls a
// client's tick entry at a fixed interval and its fd-ready entry whenever the
// client's file descriptor is readable. A plug-in format binds it to its
// host's own loop (for VST 3: framework/vst3/linux/RunLoopBridge). UI thread only.
#pragma once

class IHostRunLoop
{
public:
  // What a window offers the loop.
  class Client
  {
  public:
    // The descriptor whose readability calls OnFdReady.
    virtual int FileDescriptor() const = 0;
    // Milliseconds between two OnTick calls.
    virtual int TickIntervalMs() const = 0;
    virtual void OnFdReady() = 0;
    virtual void OnTick() = 0;

  protected:
    ~Client() = default;
  };

  // A client holds a reference while it is attached, so the loop outlives
  // whoever handed it over.
  virtual void AddRef() = 0;
  virtual void Release() = 0;

  // Starts the calls to `client`, one client at a time. False when the host
  // refuses them; nothing stays registered then.
  virtual bool Attach(Client* client) = 0;
  // Ends every call to `client`; safe from inside one of them.
  virtual void Detach(Client* client) = 0;

protected:
  ~IHostRunLoop() = default;
};
