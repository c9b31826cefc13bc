/*
 * Serves one attached client from the host's idle calls: first its readable file descriptor, then
 * its tick when due.
 */
#include "framework/lv2/LV2IdleRunLoop.h"

#include <poll.h>

void LV2IdleRunLoop::Release()
{
  if (--mRefCount == 0) delete this;
}

bool LV2IdleRunLoop::Attach(Client* client)
{
  if (!client || mClient) return false;
  mClient = client;
  mLastTick = std::chrono::steady_clock::now();
  return true;
}

void LV2IdleRunLoop::Detach(Client* client)
{
  if (client == mClient) mClient = nullptr;
}

void LV2IdleRunLoop::Idle()
{
  // Each call may detach the client, so it is looked up again after one.
  if (mClient)
  {
    // The zero timeout makes poll return at once, so the host's thread does not wait here.
    pollfd p{mClient->FileDescriptor(), POLLIN, 0};
    if (p.fd >= 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) mClient->OnFdReady();
  }
  if (!mClient) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - mLastTick >= std::chrono::milliseconds(mClient->TickIntervalMs()))
  {
    // A late call gives one tick; missed intervals are not made up.
    mLastTick = now;
    mClient->OnTick();
  }
}
