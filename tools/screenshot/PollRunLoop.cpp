/*
 * Serves timers and file descriptors in repeated poll() passes. Registering appends an entry that
 * holds one reference to its handler; unregistering gives that reference back but only marks the
 * entry dead, so the indices RunOnce has gathered stay valid while callbacks run. RunOnce waits,
 * calls the ready descriptors, then the due timers, and drops dead entries last. RunFor and
 * RunUntil repeat it against a deadline.
 */
#include "PollRunLoop.h"

#include <poll.h>

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Linux;

PollRunLoop::~PollRunLoop()
{
  // Dead entries gave their reference back when they were unregistered, so only live ones are
  // released.
  for (Timer& t : mTimers)
    if (t.alive) t.handler->release();
  for (FdHandler& h : mHandlers)
    if (h.alive) h.handler->release();
}

tresult PLUGIN_API PollRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
  if (!handler || fd < 0) return kInvalidArgument;
  handler->addRef();
  mHandlers.push_back(FdHandler{handler, fd, true});
  return kResultOk;
}

tresult PLUGIN_API PollRunLoop::unregisterEventHandler(IEventHandler* handler)
{
  for (FdHandler& h : mHandlers)
  {
    if (h.alive && h.handler == handler)
    {
      h.alive = false;
      handler->release();
      return kResultOk;
    }
  }
  return kInvalidArgument;
}

tresult PLUGIN_API PollRunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
  if (!handler || milliseconds == 0) return kInvalidArgument;
  handler->addRef();
  mTimers.push_back(Timer{handler, milliseconds, Clock::now() + std::chrono::milliseconds(milliseconds), true});
  return kResultOk;
}

tresult PLUGIN_API PollRunLoop::unregisterTimer(ITimerHandler* handler)
{
  for (Timer& t : mTimers)
  {
    if (t.alive && t.handler == handler)
    {
      t.alive = false;
      handler->release();
      return kResultOk;
    }
  }
  return kInvalidArgument;
}

int PollRunLoop::TimerCount() const
{
  return static_cast<int>(std::count_if(mTimers.begin(), mTimers.end(), [](const Timer& t) { return t.alive; }));
}

int PollRunLoop::HandlerCount() const
{
  return static_cast<int>(
      std::count_if(mHandlers.begin(), mHandlers.end(), [](const FdHandler& h) { return h.alive; }));
}

TimerInterval PollRunLoop::TimerIntervalMs(int i) const
{
  // Counts live timers only: with dead, live, live and i = 1, the third entry is returned. An
  // index out of range gives 0, an interval registerTimer refuses.
  for (const Timer& t : mTimers)
    if (t.alive && i-- == 0) return t.interval;
  return 0;
}

void PollRunLoop::Compact()
{
  mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(), [](const Timer& t) { return !t.alive; }), mTimers.end());
  mHandlers.erase(std::remove_if(mHandlers.begin(), mHandlers.end(), [](const FdHandler& h) { return !h.alive; }),
                  mHandlers.end());
}

void PollRunLoop::RunOnce(int timeoutMs)
{
  const Clock::time_point now = Clock::now();
  int wait = std::max(timeoutMs, 0);
  for (const Timer& t : mTimers)
  {
    if (!t.alive) continue;
    // Rounds down, so a timer 2.7 ms away gives a wait of 2 and may fall to a later pass; an
    // overdue one gives 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count();
    wait = std::min<int>(wait, static_cast<int>(std::max<long long>(left, 0)));
  }

  // Entries registered during this pass wait for the next one.
  std::vector<pollfd> fds;
  // Maps a position in fds back to its index in mHandlers, as dead entries are skipped.
  std::vector<size_t> which;
  for (size_t i = 0; i < mHandlers.size(); ++i)
  {
    if (!mHandlers[i].alive) continue;
    fds.push_back(pollfd{mHandlers[i].fd, POLLIN, 0});
    which.push_back(i);
  }
  const int ready = poll(fds.empty() ? nullptr : fds.data(), fds.size(), wait);
  if (ready > 0)
  {
    for (size_t k = 0; k < fds.size(); ++k)
    {
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      // A copy, because the callback may register a handler and make the vector reallocate.
      FdHandler h = mHandlers[which[k]];
      if (!mHandlers[which[k]].alive) continue;  // unregistered by an earlier callback
      h.handler->onFDIsSet(h.fd);
    }
  }

  const Clock::time_point after = Clock::now();
  std::vector<size_t> due;
  for (size_t i = 0; i < mTimers.size(); ++i)
    if (mTimers[i].alive && mTimers[i].due <= after) due.push_back(i);
  if (!due.empty() && beforeTimers) beforeTimers();
  for (size_t i : due)
  {
    if (!mTimers[i].alive) continue;
    // Counted from this pass, not from the old due time: a 10 ms timer served 35 ms late runs
    // once, without catching up. Set before the callback, which may move or unregister the entry.
    mTimers[i].due = after + std::chrono::milliseconds(mTimers[i].interval);
    ITimerHandler* handler = mTimers[i].handler;
    ++mTimerCalls;
    handler->onTimer();
  }
  Compact();
}

void PollRunLoop::RunFor(int ms)
{
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;)
  {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    RunOnce(static_cast<int>(left));
  }
}

bool PollRunLoop::RunUntil(const std::function<bool()>& pred, int ms)
{
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  while (!pred())
  {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return pred();
    // At most 10 ms per pass, so pred() is checked again even when no descriptor or timer wakes
    // the loop.
    RunOnce(static_cast<int>(std::min<long long>(left, 10)));
  }
  return true;
}
