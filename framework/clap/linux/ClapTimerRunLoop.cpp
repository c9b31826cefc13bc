/*
 * Drives one attached client from a single host timer: attaching registers the timer, each
 * matching call services readable input and then ticks, and detaching unregisters it.
 */
#include "framework/clap/linux/ClapTimerRunLoop.h"

#include <poll.h>

void ClapTimerRunLoop::Release()
{
  if (--mRefCount == 0) delete this;
}

bool ClapTimerRunLoop::Attach(Client* client)
{
  if (!client || mClient) return false;
  const int interval = client->TickIntervalMs();
  clap_id timer = CLAP_INVALID_ID;
  // An interval of 0 or less is raised to 1 ms.
  if (!mTimers->register_timer(mHost, static_cast<uint32_t>(interval > 0 ? interval : 1), &timer)) return false;
  mTimer = timer;
  mClient = client;
  return true;
}

void ClapTimerRunLoop::Detach(Client* client)
{
  if (!client || client != mClient) return;
  mClient = nullptr;
  mTimers->unregister_timer(mHost, mTimer);
  mTimer = CLAP_INVALID_ID;
}

void ClapTimerRunLoop::OnTimer(clap_id timerId)
{
  if (!mClient || timerId != mTimer) return;
  // Each call may detach the client, so it is looked up again after one.
  pollfd p{mClient->FileDescriptor(), POLLIN, 0};
  // The zero timeout keeps the host's main thread from waiting here.
  if (p.fd >= 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) mClient->OnFdReady();
  if (mClient) mClient->OnTick();
}
