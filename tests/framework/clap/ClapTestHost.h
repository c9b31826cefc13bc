/*
 * Plays the host's side of the CLAP interface and keeps what the plug-in sends back. Host puts its
 * HostRecord behind host_data, where the callbacks of HostExtension find it again. For a block, a
 * test fills InEvents, lets Buffers::Process point a clap_process_t at the events and samples, and
 * hands that to the plug-in, whose answers gather in OutEvents. The C structs handed out hold the
 * addresses of the objects they came from, so those objects must stay in place and outlive the
 * calls.
 */
#pragma once
// A CLAP host for tests, in one thread or two: the host object with the
// extensions the binding asks for (params with request_flush, timer-support,
// gui, log), event lists in and out, streams that take or give at most a
// given number of bytes per call, and stereo buffers of either sample size.
// Host drives one plug-in made by a factory.
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/clap/ClapLog.h"

namespace claptest {

// What the plug-in told the host, through its extensions.
struct HostRecord
{
  // Atomic, because CLAP lets a plug-in ask for a flush from threads other than the main one.
  std::atomic<int> flushRequests{0};
  int rescans = 0;
  // Runs parallel to timerIds: one index means the same timer in both.
  std::vector<uint32_t> timerPeriods;  // of the timers registered and not yet unregistered
  std::vector<clap_id> timerIds;
  // Not lowered when a timer goes, so the ids made from it (100, 101, ...) are not handed out
  // twice.
  int timersRegistered = 0;
  std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
  std::vector<std::string> log;
  bool offerTimers = true;
};

// Needs host_data to point at a HostRecord, which Host's constructor sees to before the plug-in is
// made.
inline HostRecord* Record(const clap_host_t* host)
{
  return static_cast<HostRecord*>(host->host_data);
}

// The tables are static because a plug-in may keep these pointers for as long as it lives. The
// lambdas capture nothing, so that they convert to C function pointers, and reach the record
// through the host argument instead.
inline const void* HostExtension(const clap_host_t* host, const char* id)
{
  static const clap_host_params_t params = {[](const clap_host_t* h, clap_param_rescan_flags) { ++Record(h)->rescans; },
                                            [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
                                            [](const clap_host_t* h) { ++Record(h)->flushRequests; }};
  static const clap_host_timer_support_t timers = {
      [](const clap_host_t* h, uint32_t period, clap_id* id) {
        HostRecord* r = Record(h);
        *id = static_cast<clap_id>(100 + r->timersRegistered++);
        r->timerIds.push_back(*id);
        r->timerPeriods.push_back(period);
        return true;
      },
      [](const clap_host_t* h, clap_id id) {
        HostRecord* r = Record(h);
        const auto at = std::find(r->timerIds.begin(), r->timerIds.end(), id);
        if (at == r->timerIds.end()) return false;
        // The period goes first: erasing from timerIds invalidates `at`, from which the index is
        // computed.
        r->timerPeriods.erase(r->timerPeriods.begin() + (at - r->timerIds.begin()));
        r->timerIds.erase(at);
        return true;
      }};
  static const clap_host_gui_t gui = {[](const clap_host_t*) {},
                                      [](const clap_host_t* h, uint32_t w, uint32_t hh) {
                                        // The size is noted and granted, but no window changes.
                                        Record(h)->resizeRequests.emplace_back(w, hh);
                                        return true;
                                      },
                                      [](const clap_host_t*) { return true; },
                                      [](const clap_host_t*) { return true; },
                                      [](const clap_host_t*, bool) {}};
  static const clap_host_log log = {
      [](const clap_host_t* h, int32_t, const char* message) { Record(h)->log.emplace_back(message); }};
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &params;
  // Read at each query, so the flag has to be set before the plug-in asks; Host sets it ahead of
  // create_plugin.
  if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return Record(host)->offerTimers ? &timers : nullptr;
  if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &gui;
  if (std::strcmp(id, kClapExtLog) == 0) return &log;
  return nullptr;
}

// The input events of one call, kept in time order.
class InEvents
{
public:
  void Value(clap_id id, double value, uint32_t time = 0)
  {
    clap_event_param_value_t e{};
    e.header = {sizeof(e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = id;
    e.note_id = -1;
    // In CLAP, -1 in these fields and in note_id matches everything, so the value is for the
    // parameter as a whole and not for one note.
    e.port_index = e.channel = e.key = -1;
    e.value = value;
    Add(&e.header);
  }
  // Any event, copied as its header's size says.
  void Add(const clap_event_header_t* header)
  {
    Storage s{};
    // An event has to fit the 128 bytes of a slot, as the copy stops there.
    std::memcpy(s.bytes, header, std::min<size_t>(header->size, sizeof(s.bytes)));
    // upper_bound puts an event behind those of the same time, so equal times keep the order of
    // the calls: adding 100, 300, 300, 0 lists 0, 100, 300, 300, with the first 300 still ahead.
    auto at = std::upper_bound(mEvents.begin(), mEvents.end(), header->time, [](uint32_t t, const Storage& x) {
      return t < reinterpret_cast<const clap_event_header_t*>(x.bytes)->time;
    });
    mEvents.insert(at, s);
  }
  void Clear() { mEvents.clear(); }
  const clap_input_events_t* List() const { return &mList; }

private:
  struct Storage
  {
    // Aligned for the doubles and pointers of the events, which are read in place through a cast.
    alignas(8) unsigned char bytes[128];
  };
  static uint32_t Size(const clap_input_events_t* l)
  {
    return static_cast<uint32_t>(static_cast<const InEvents*>(l->ctx)->mEvents.size());
  }
  static const clap_event_header_t* Get(const clap_input_events_t* l, uint32_t i)
  {
    const auto& events = static_cast<const InEvents*>(l->ctx)->mEvents;
    // The pointer holds until the next Add or Clear, which may move or drop the slots.
    return i < events.size() ? reinterpret_cast<const clap_event_header_t*>(events[i].bytes) : nullptr;
  }
  std::vector<Storage> mEvents;
  // Carries this object's address, so a copied InEvents would still list the original's events.
  const clap_input_events_t mList{this, Size, Get};
};

// The output events of the calls since the last Clear, as (type, id, value).
class OutEvents
{
public:
  struct Seen
  {
    uint16_t type;
    clap_id id;
    double value;
    bool operator==(const Seen&) const = default;
  };
  // Room made beforehand, so that a push on the audio thread allocates nothing.
  explicit OutEvents(size_t room = 4096) { seen.reserve(room); }
  const clap_output_events_t* List() const { return &mList; }
  std::vector<Seen> seen;

private:
  static bool Push(const clap_output_events_t* l, const clap_event_header_t* e)
  {
    auto* self = static_cast<OutEvents*>(l->ctx);
    // Refuses when full instead of growing, which would allocate during a process call.
    if (self->seen.size() == self->seen.capacity()) return false;
    // What an event without these fields is recorded with: a gesture keeps the value 0.0, and a
    // type not known here also keeps the invalid id.
    double value = 0.0;
    clap_id id = CLAP_INVALID_ID;
    if (e->type == CLAP_EVENT_PARAM_VALUE)
    {
      const auto* v = reinterpret_cast<const clap_event_param_value_t*>(e);
      id = v->param_id;
      value = v->value;
    }
    else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
      id = reinterpret_cast<const clap_event_param_gesture_t*>(e)->param_id;
    self->seen.push_back({e->type, id, value});
    return true;
  }
  const clap_output_events_t mList{this, Push};
};

// A stream of bytes that moves at most `perCall` bytes a call; `failAt`
// bytes into it, a call answers -1.
struct Stream
{
  std::vector<unsigned char> bytes;
  size_t perCall = 1 << 20;
  // By default no call fails, as no position reaches SIZE_MAX.
  size_t failAt = SIZE_MAX;
  // The reading position only; writing appends at the end of `bytes`.
  size_t read = 0;
  int calls = 0;

  clap_istream_t In() { return {this, ReadCall}; }
  clap_ostream_t Out() { return {this, WriteCall}; }

private:
  static int64_t ReadCall(const clap_istream_t* s, void* buffer, uint64_t size)
  {
    auto* self = static_cast<Stream*>(s->ctx);
    ++self->calls;
    // Tested before bytes move, so a call that starts below failAt may run past it: with 4 bytes a
    // call and failAt 10, calls at 0, 4 and 8 succeed and the one at 12 fails.
    if (self->read >= self->failAt) return -1;
    // At the end of `bytes` this is 0, which CLAP reads as the end of the stream.
    size_t n = std::min<size_t>({static_cast<size_t>(size), self->perCall, self->bytes.size() - self->read});
    if (n) std::memcpy(buffer, self->bytes.data() + self->read, n);
    self->read += n;
    return static_cast<int64_t>(n);
  }
  static int64_t WriteCall(const clap_ostream_t* s, const void* buffer, uint64_t size)
  {
    auto* self = static_cast<Stream*>(s->ctx);
    ++self->calls;
    if (self->bytes.size() >= self->failAt) return -1;
    // May take less than offered, so the writer has to go on from the count returned.
    const size_t n = std::min<size_t>(static_cast<size_t>(size), self->perCall);
    const auto* b = static_cast<const unsigned char*>(buffer);
    self->bytes.insert(self->bytes.end(), b, b + n);
    return static_cast<int64_t>(n);
  }
};

// Stereo in and out, both sample sizes; the port buffers point at one.
struct Buffers
{
  explicit Buffers(size_t frames = 4096)
    : in32(2, std::vector<float>(frames)),
      out32(2, std::vector<float>(frames)),
      in64(2, std::vector<double>(frames)),
      out64(2, std::vector<double>(frames))
  {
    for (int c = 0; c < 2; ++c)
    {
      // These point into the vectors, which therefore must not be resized afterwards.
      pIn32[c] = in32[c].data();
      pOut32[c] = out32[c].data();
      pIn64[c] = in64[c].data();
      pOut64[c] = out64[c].data();
    }
  }
  // The process call for `frames` frames; in place reuses the inputs.
  clap_process_t Process(uint32_t frames, bool use64, const InEvents& in, const OutEvents& out, bool inPlace = false)
  {
    // Clearing leaves the pointer of the other sample size null, so nothing from an earlier call
    // with that size remains.
    inBuffer = {};
    outBuffer = {};
    inBuffer.channel_count = outBuffer.channel_count = 2;
    if (use64)
    {
      inBuffer.data64 = pIn64;
      outBuffer.data64 = inPlace ? pIn64 : pOut64;
    }
    else
    {
      inBuffer.data32 = pIn32;
      outBuffer.data32 = inPlace ? pIn32 : pOut32;
    }
    // Zeroed, so there is no transport: the pointer to it stays null.
    clap_process_t p{};
    p.frames_count = frames;
    // Points at the members, so a test can still change inBuffer or pIn32 after this call and the
    // plug-in will see it; the next Process call overwrites both port buffers.
    p.audio_inputs = &inBuffer;
    p.audio_outputs = &outBuffer;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = in.List();
    p.out_events = out.List();
    return p;
  }
  std::vector<std::vector<float>> in32, out32;
  std::vector<std::vector<double>> in64, out64;
  float* pIn32[2];
  float* pOut32[2];
  double* pIn64[2];
  double* pOut64[2];
  clap_audio_buffer_t inBuffer{}, outBuffer{};
};

// One plug-in made by `factory` for this host and initialised.
class Host
{
public:
  // Fills the host struct and the record before create_plugin, since the plug-in may query the
  // host from then on. If creation or init fails, `plugin` stays null and the extension pointers
  // with it, so a test can check for that.
  Host(const clap_plugin_factory_t* factory, bool offerTimers = true)
  {
    record.offerTimers = offerTimers;
    mHost.clap_version = CLAP_VERSION;
    mHost.host_data = &record;
    mHost.name = "claptest";
    mHost.vendor = mHost.url = mHost.version = "";
    mHost.get_extension = HostExtension;
    mHost.request_restart = mHost.request_process = mHost.request_callback = [](const clap_host_t*) {};
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
    plugin = factory->create_plugin(factory, &mHost, d->id);
    if (plugin && !plugin->init(plugin))
    {
      plugin->destroy(plugin);
      plugin = nullptr;
    }
    if (!plugin) return;
    // Asked for only after init, as CLAP requires. A pointer is null where the plug-in lacks the
    // extension.
    params = static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
    state = static_cast<const clap_plugin_state_t*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
    ports = static_cast<const clap_plugin_audio_ports_t*>(plugin->get_extension(plugin, CLAP_EXT_AUDIO_PORTS));
    gui = static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
    timer = static_cast<const clap_plugin_timer_support_t*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
  }
  ~Host()
  {
    if (!plugin) return;
    // CLAP wants a plug-in deactivated before it is destroyed.
    if (active) plugin->deactivate(plugin);
    plugin->destroy(plugin);
  }
  // A copy would destroy the plug-in a second time.
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool Activate(double rate = 48000.0, uint32_t maxFrames = 4096)
  {
    active = plugin->activate(plugin, rate, 1, maxFrames);
    if (active) plugin->start_processing(plugin);
    return active;
  }
  double Value(clap_id id) const
  {
    // Stays NaN if the plug-in refuses the id; NaN equals nothing, so a comparison with it fails.
    double v = std::nan("");
    params->get_value(plugin, id, &v);
    return v;
  }
  std::string Text(clap_id id, double value) const
  {
    char text[64] = {};
    return params->value_to_text(plugin, id, value, text, sizeof(text)) ? text : "(none)";
  }
  // Each registered timer's call, as the host's loop would make it.
  void FireTimers()
  {
    // Goes through a copy, because a timer's call may register or unregister timers and so change
    // the record's list.
    const std::vector<clap_id> ids = record.timerIds;
    for (clap_id id : ids) timer->on_timer(plugin, id);
  }

  HostRecord record;
  const clap_plugin_t* plugin = nullptr;
  const clap_plugin_params_t* params = nullptr;
  const clap_plugin_state_t* state = nullptr;
  const clap_plugin_audio_ports_t* ports = nullptr;
  const clap_plugin_gui_t* gui = nullptr;
  const clap_plugin_timer_support_t* timer = nullptr;
  bool active = false;

private:
  // The plug-in is given this struct's address and may use it until it is destroyed.
  clap_host_t mHost{};
};

}  // namespace claptest
