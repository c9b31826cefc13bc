// The editor's edits on their way to a CLAP host: the main thread pushes
// gesture begins, values and gesture ends; the thread that next processes or
// flushes (only one at a time, CLAP promises) pops them into the host's
// output events. A fixed ring of atomically published slots: pushing and
// popping never wait or allocate. A value pushed into a crowded ring is not
// lost: the parameter is marked, and the pop that empties the ring then
// sends its latest value. A gesture the host was told of always ends: the
// last kReserved slots take only gesture ends (a parameter has at most one
// gesture open), and a gesture whose begin found the ring crowded is left
// out whole, its end with it. (An end that finds no slot at all could only
// follow more ends than begins, and is dropped.)
#pragma once

#include <atomic>
#include <cstdint>

class ClapEditQueue
{
public:
  static constexpr int kCapacity = 256;
  // Parameters a full ring can mark (a plug-in with more loses the edits of
  // the others to a full ring).
  static constexpr int kMaxMarked = 64;
  // Slots only a gesture end may take: one for each parameter's open gesture.
  static constexpr int kReserved = kMaxMarked;

  enum class Kind : uint8_t
  {
    kBegin,
    kValue,
    kEnd,
  };

  struct Edit
  {
    Kind kind = Kind::kValue;
    int paramIdx = 0;
    double value = 0.0;  // plain, for kValue
  };

  // Main thread.
  void Push(const Edit& edit);
  // The consuming thread: the oldest edit, or false when there is none.
  bool Pop(Edit* edit);
  // The consuming thread, once Pop found nothing: a parameter whose value a
  // crowded ring refused (its value must be sent anew), or -1.
  int TakeMarked();
  bool Empty() const;

private:
  uint32_t Free() const;

  Edit mSlots[kCapacity];
  std::atomic<uint32_t> mWrite{0};  // written by the main thread
  std::atomic<uint32_t> mRead{0};   // written by the consuming thread
  std::atomic<uint64_t> mMarked{0};
  uint64_t mBeginsLeftOut = 0;  // main thread only
};
