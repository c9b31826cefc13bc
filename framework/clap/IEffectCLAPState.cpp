// IEffectCLAP, state: the parameter chunk and the host-bypass word, the VST 3
// and LV2 builds' bytes, through the host's streams, which may take or give
// fewer bytes per call than asked. Neither call holds the mutex while it
// calls a stream or allocates.
#include <clap/ext/state.h>

#include <cmath>
#include <cstring>

#include "framework/clap/IEffectCLAP.h"

namespace {

// The most a state can hold: its parameter chunk and the bypass word.
constexpr int kMaxStateBytes = 4096;

}  // namespace

bool IEffectCLAP::WriteStateBytes(unsigned char* bytes, int size)
{
  if (!bytes || size != StateSize()) return false;
  ByteChunk chunk;
  // Room first, so the copy under the mutex allocates nothing.
  if (!chunk.Reserve(NParams() * static_cast<int>(sizeof(double)))) return false;
  int32_t bypassed = 0;
  {
    // The parameters and the bypass as one cut between blocks.
    RecursiveMutex::Lock lock(mMutex);
    if (!SerializeState(&chunk)) return false;
    bypassed = HostBypassed() ? 1 : 0;
  }
  if (chunk.Size() != size - static_cast<int>(sizeof(bypassed))) return false;
  std::memcpy(bytes, chunk.GetBytes(), static_cast<size_t>(chunk.Size()));
  std::memcpy(bytes + chunk.Size(), &bypassed, sizeof(bypassed));
  return true;
}

bool IEffectCLAP::ApplyStateBytes(const unsigned char* bytes, int size)
{
  const int chunkSize = StateSize() - static_cast<int>(sizeof(int32_t));
  if (!bytes || size != StateSize()) return false;
  // Checked whole before anything is applied.
  for (int i = 0; i < NParams(); ++i)
  {
    double value = 0.0;
    std::memcpy(&value, bytes + i * static_cast<int>(sizeof(double)), sizeof(value));
    if (!std::isfinite(value)) return false;
  }
  int32_t bypassed = 0;
  std::memcpy(&bypassed, bytes + chunkSize, sizeof(bypassed));
  if (bypassed != 0 && bypassed != 1) return false;
  ByteChunk incoming;
  if (incoming.PutBytes(bytes, chunkSize) != chunkSize) return false;
  {
    // One step for a block: it sees all of the state or none of it.
    RecursiveMutex::Lock lock(mMutex);
    UnserializeState(&incoming, 0);
    mIsBypassed = bypassed != 0;
    mHostBypass.store(mIsBypassed, std::memory_order_relaxed);
  }
  RedrawParamControls();
  return true;
}

bool IEffectCLAP::SaveState(const clap_ostream_t* stream)
{
  const int size = StateSize();
  if (!stream || !stream->write || size > kMaxStateBytes) return false;
  unsigned char bytes[kMaxStateBytes];
  if (!WriteStateBytes(bytes, size)) return false;
  for (int done = 0; done < size;)
  {
    const int64_t wrote = stream->write(stream, bytes + done, static_cast<uint64_t>(size - done));
    // 0 would never end; a negative count is the stream's error.
    if (wrote <= 0 || wrote > size - done) return false;
    done += static_cast<int>(wrote);
  }
  return true;
}

bool IEffectCLAP::LoadState(const clap_istream_t* stream)
{
  const int size = StateSize();
  if (!stream || !stream->read || size > kMaxStateBytes) return false;
  unsigned char bytes[kMaxStateBytes];
  int done = 0;
  while (done < size)
  {
    const int64_t got = stream->read(stream, bytes + done, static_cast<uint64_t>(size - done));
    if (got < 0 || got > size - done) return false;  // the stream's error
    if (got == 0) return false;                      // ended early: a truncated state
    done += static_cast<int>(got);
  }
  // A longer stream is not this plug-in's state.
  unsigned char extra = 0;
  if (stream->read(stream, &extra, 1) != 0) return false;
  if (!ApplyStateBytes(bytes, size)) return false;
  RescanHostValues();
  return true;
}
