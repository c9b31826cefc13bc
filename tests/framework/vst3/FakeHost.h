/*
 * The plug-in under test calls these objects through the SDK's interfaces, while the test reaches
 * the same objects through their public fields. Fields such as failAtEnd, brokenPoints and
 * nameAnswer choose what the next call answers; others, such as edits, restarts and
 * resizeRequests, keep what the plug-in sent, in call order. For audio, a test builds a Block,
 * points its data at a ParamChanges when parameters should move, and reads the output buffers
 * after processing. Since release destroys nothing, the test owns every object here and must keep
 * it alive for as long as the plug-in may hold its pointer.
 */
#pragma once
// Small stand-ins for the host objects a VST 3 plug-in talks to: a byte
// stream, parameter-change queues, a component handler that records what it
// receives, a host application with a name, a plug frame with a run loop, and
// a process-data builder over owned stereo buffers.
#include <cstring>
#include <string>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace fakehost {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Objects on the test's stack: reference counting is not needed.
#define FAKEHOST_NO_REFCOUNT           \
  uint32 PLUGIN_API addRef() override  \
  {                                    \
    return 1;                          \
  }                                    \
  uint32 PLUGIN_API release() override \
  {                                    \
    return 1;                          \
  }

// A byte stream over a vector. After the last byte a read either answers
// kResultOk with nothing delivered (as the SDK's memory stream does) or, with
// failAtEnd, kResultFalse.
class ByteStream : public IBStream
{
public:
  std::vector<unsigned char> bytes;
  // Read position, shared by read, seek and tell. It must not pass bytes.size(), or the
  // subtraction in read would wrap; read and seek keep to that, and so must a test that shrinks
  // bytes.
  size_t cursor = 0;
  bool failAtEnd = false;

  ByteStream() = default;
  explicit ByteStream(std::vector<unsigned char> b) : bytes(std::move(b)) {}

  // Delivers what is left when less than numBytes remains, still answering kResultOk. With 42
  // bytes, a read of 40 and then one of 4 gives 40 and 2; only a further read finds nothing left
  // and depends on failAtEnd.
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    size_t left = bytes.size() - cursor;
    if (failAtEnd && left == 0 && numBytes > 0)
    {
      if (numBytesRead) *numBytesRead = 0;
      return kResultFalse;
    }
    // A negative count is taken as zero, so it delivers nothing and leaves the cursor alone.
    size_t n = numBytes < 0 ? 0 : static_cast<size_t>(numBytes);
    if (n > left) n = left;
    if (n) std::memcpy(buffer, bytes.data() + cursor, n);
    cursor += n;
    if (numBytesRead) *numBytesRead = static_cast<int32>(n);
    return kResultOk;
  }
  // Appends at the end whatever the cursor is, and does not move it, so a stream just filled by a
  // getState call can be read from its first byte without a seek.
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
  {
    auto* p = static_cast<unsigned char*>(buffer);
    bytes.insert(bytes.end(), p, p + numBytes);
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
  }
  tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
  {
    // Any mode other than set or current counts from the end: in a 44-byte stream, -4 from the end
    // lands on 40.
    int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? int64(cursor) : int64(bytes.size());
    int64 to = base + pos;
    // The position just past the last byte is allowed, one further is not. A refused seek leaves
    // both the cursor and result untouched.
    if (to < 0 || to > int64(bytes.size())) return kResultFalse;
    cursor = size_t(to);
    if (result) *result = to;
    return kResultOk;
  }
  tresult PLUGIN_API tell(int64* pos) override
  {
    if (pos) *pos = int64(cursor);
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  FAKEHOST_NO_REFCOUNT
};

// The points of one parameter for one block, in the order they were added; nothing sorts them by
// offset.
class ValueQueue final : public IParamValueQueue
{
public:
  ParamID id = 0;
  std::vector<std::pair<int32, ParamValue>> points;
  bool brokenPoints = false;  // getPoint answers kResultFalse

  ParamID PLUGIN_API getParameterId() override { return id; }
  int32 PLUGIN_API getPointCount() override { return int32(points.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override
  {
    // The count still includes the points when brokenPoints is set, so the plug-in meets a queue
    // that announces points and then fails to give them. The output arguments are not written on
    // refusal.
    if (brokenPoints || index < 0 || index >= int32(points.size())) return kResultFalse;
    offset = points[size_t(index)].first;
    value = points[size_t(index)].second;
    return kResultOk;
  }
  tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override
  {
    index = int32(points.size());
    points.push_back({offset, value});
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  FAKEHOST_NO_REFCOUNT
};

// Queues are reserved up front so adding points never moves them.
class ParamChanges : public IParameterChanges
{
public:
  std::vector<ValueQueue> queues;
  bool nullQueueFirst = false;  // getParameterData(0) answers null

  // Add returns a reference and getParameterData a pointer into the vector. Both hold while there
  // are at most 32 queues; growing past the reserved room may move them all.
  ParamChanges() { queues.reserve(32); }

  // Adds a queue for id with the given points (all at offset 0, 1, 2, ...).
  ValueQueue& Add(ParamID id, std::initializer_list<ParamValue> values)
  {
    queues.emplace_back();
    ValueQueue& q = queues.back();
    q.id = id;
    int32 offset = 0;
    // Add(0, {0.2, 0.7}) gives the points (0, 0.2) and (1, 0.7). An id added twice gets two
    // separate queues.
    for (ParamValue v : values) q.points.push_back({offset++, v});
    return q;
  }
  void Clear() { queues.clear(); }

  // The null entry is counted too: with two real queues the count is 3, index 0 answers null, and
  // indices 1 and 2 reach queues[0] and queues[1].
  int32 PLUGIN_API getParameterCount() override { return int32(queues.size()) + (nullQueueFirst ? 1 : 0); }
  IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
  {
    if (nullQueueFirst)
    {
      if (index == 0) return nullptr;
      --index;
    }
    if (index < 0 || index >= int32(queues.size())) return nullptr;
    return &queues[size_t(index)];
  }
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override
  {
    index = int32(queues.size());
    queues.emplace_back();
    queues.back().id = id;
    return &queues.back();
  }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  FAKEHOST_NO_REFCOUNT
};

// One recorded call. Begin and end carry the value 0.0, so an expected list must use 0.0 there as
// well; values are compared exactly, without tolerance.
struct Edit
{
  char kind;  // 'b' begin, 'p' perform, 'e' end
  ParamID id;
  ParamValue value;
  bool operator==(const Edit& o) const { return kind == o.kind && id == o.id && value == o.value; }
};

// Refuses all items and only records that it was popped up and where.
class ContextMenu : public IContextMenu
{
public:
  int popups = 0;
  int32 x = -1, y = -1;
  int32 PLUGIN_API getItemCount() override { return 0; }
  tresult PLUGIN_API getItem(int32, Item&, IContextMenuTarget**) override { return kResultFalse; }
  tresult PLUGIN_API addItem(const Item&, IContextMenuTarget*) override { return kResultFalse; }
  tresult PLUGIN_API removeItem(const Item&, IContextMenuTarget*) override { return kResultFalse; }
  tresult PLUGIN_API popup(UCoord px, UCoord py) override
  {
    ++popups;
    x = px;
    y = py;
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  FAKEHOST_NO_REFCOUNT
};

class ComponentHandler : public IComponentHandler, public IComponentHandler3
{
public:
  std::vector<Edit> edits;
  std::vector<int32> restarts;
  ContextMenu menu;
  IPlugView* menuView = nullptr;
  // Holds the same value before the first menu request as after a request without a parameter, so
  // it cannot tell the two apart.
  ParamID menuParam = 0xFFFFFFFF;

  tresult PLUGIN_API beginEdit(ParamID id) override
  {
    edits.push_back({'b', id, 0.0});
    return kResultOk;
  }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override
  {
    edits.push_back({'p', id, v});
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(ParamID id) override
  {
    edits.push_back({'e', id, 0.0});
    return kResultOk;
  }
  tresult PLUGIN_API restartComponent(int32 flags) override
  {
    restarts.push_back(flags);
    return kResultOk;
  }
  IContextMenu* PLUGIN_API createContextMenu(IPlugView* view, const ParamID* id) override
  {
    menuView = view;
    menuParam = id ? *id : 0xFFFFFFFF;
    // The menu is a member, so its popup count and position remain readable after the plug-in has
    // released it.
    return &menu;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    // Both bases derive from FUnknown, so each answer must be cast to the base that was asked for;
    // a plain this would give the wrong address for the second one. FUnknown itself is answered
    // through the first base.
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      *obj = static_cast<IComponentHandler*>(this);
      return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler3::iid))
    {
      *obj = static_cast<IComponentHandler3*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  FAKEHOST_NO_REFCOUNT
};

class HostApp : public IHostApplication
{
public:
  std::u16string name = u"Fake Ardour Host";
  tresult nameAnswer = kResultOk;  // anything else: getName writes nothing
  tresult PLUGIN_API getName(String128 out) override
  {
    if (nameAnswer != kResultOk) return nameAnswer;
    // String128 holds 128 units, so at most 127 are copied and the last place is left for the
    // terminator.
    size_t n = name.size() < 127 ? name.size() : 127;
    std::memcpy(out, name.data(), n * sizeof(char16));
    out[n] = 0;
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
  {
    *obj = nullptr;
    return kResultFalse;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      *obj = this;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  FAKEHOST_NO_REFCOUNT
};

#if SMTG_OS_LINUX
// A frame that also offers a run loop, as Linux hosts' frames do.
class PlugFrame : public IPlugFrame, public Linux::IRunLoop
{
public:
  std::vector<ViewRect> resizeRequests;
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect* r) override
  {
    // Only records the request. The view's onSize is not called from here, so a test that wants
    // the resize granted must call it itself.
    resizeRequests.push_back(*r);
    return kResultOk;
  }
  // Registrations are accepted but not kept: no handler or timer is ever called back from this
  // loop.
  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override { return kResultOk; }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override { return kResultOk; }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler*, Linux::TimerInterval) override { return kResultOk; }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler*) override { return kResultOk; }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid))
    {
      *obj = static_cast<IPlugFrame*>(this);
      return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    {
      *obj = static_cast<Linux::IRunLoop*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  FAKEHOST_NO_REFCOUNT
};
#endif

// Owned stereo buffers and the ProcessData that points at them.
template <typename Sample>
struct Block
{
  // The pointers below refer to these vectors and to other members of the same object. Resizing a
  // vector would leave them stale, and a copied Block would still point into the original.
  std::vector<Sample> in[2], out[2];
  Sample* inPtrs[2]{};
  Sample* outPtrs[2]{};
  AudioBusBuffers inBus{}, outBus{};
  ProcessData data{};

  // Both channels are allocated and zeroed whatever channels says; it sets only the count the
  // buses announce. Block(16, 1) therefore describes mono buses, and more than 2 would run past
  // the pointer arrays.
  explicit Block(int frames, int channels = 2)
  {
    for (int c = 0; c < 2; ++c)
    {
      in[c].assign(size_t(frames), Sample(0));
      out[c].assign(size_t(frames), Sample(0));
      inPtrs[c] = in[c].data();
      outPtrs[c] = out[c].data();
    }
    inBus.numChannels = channels;
    outBus.numChannels = channels;
    // The buffer member and symbolicSampleSize have to agree, so one test on the sample's size
    // sets both: Block<double> uses channelBuffers64 with kSample64, Block<float> the 32-bit pair.
    if constexpr (sizeof(Sample) == 8)
    {
      inBus.channelBuffers64 = reinterpret_cast<Sample64**>(inPtrs);
      outBus.channelBuffers64 = reinterpret_cast<Sample64**>(outPtrs);
      data.symbolicSampleSize = kSample64;
    }
    else
    {
      inBus.channelBuffers32 = reinterpret_cast<Sample32**>(inPtrs);
      outBus.channelBuffers32 = reinterpret_cast<Sample32**>(outPtrs);
      data.symbolicSampleSize = kSample32;
    }
    data.processMode = kRealtime;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
  }
};

// The default sample size matches Block<double>; a test that processes Block<float> has to pass
// kSample32.
inline ProcessSetup MakeSetup(double rate = 48000.0, int32 maxBlock = 512, int32 sampleSize = kSample64,
                              int32 mode = kRealtime)
{
  ProcessSetup setup{};
  setup.processMode = mode;
  setup.symbolicSampleSize = sampleSize;
  setup.maxSamplesPerBlock = maxBlock;
  setup.sampleRate = rate;
  return setup;
}

// Makes SDK strings comparable with plain literals. A null pointer gives an empty string, and each
// unit from 0x80 up becomes one '?', so a surrogate pair shows as two.
inline std::string Narrow(const char16* s)
{
  std::string out;
  for (; s && *s; ++s) out.push_back(*s < 0x80 ? char(*s) : '?');
  return out;
}

#undef FAKEHOST_NO_REFCOUNT

}  // namespace fakehost
