/*
 * Streams audio through a loaded, inactive plug-in: activate, start, process block after block,
 * stop, deactivate. An EventList is refilled for each block and reaches the plug-in through
 * callbacks that find it by the ctx pointer. Silence is fed after the input for as many frames as
 * the plug-in's latency, and the output is shifted back by the same amount. FlushClapSettings
 * sends the same kind of events without audio.
 */
#include "tools/host/ClapRender.h"

#include <clap/process.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vst3host {

double ClapLane::ValueAt(int64_t frame) const
{
  return ValueAtFrame(points, frame);
}

namespace {

// The block's input events, in time order, and a sink for the output ones.
struct EventList
{
  std::vector<clap_event_param_value_t> events;

  void Add(const ClapParamRecord& p, uint32_t time, double value)
  {
    clap_event_param_value_t e{};
    e.header = {sizeof(e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = p.info.id;
    e.cookie = p.info.cookie;
    // -1 leaves note, port, channel and key open, so the value applies to the parameter as a
    // whole.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    events.push_back(e);
  }
  // CLAP wants events in time order, while lanes are added one after another. Stability matters
  // for equal times: a lane's value at frame 0 stays behind a --set of the same parameter and so
  // wins.
  void Sort()
  {
    std::stable_sort(
        events.begin(), events.end(), [](const auto& a, const auto& b) { return a.header.time < b.header.time; });
  }
  static uint32_t Size(const clap_input_events_t* list)
  {
    return static_cast<uint32_t>(static_cast<const EventList*>(list->ctx)->events.size());
  }
  static const clap_event_header_t* Get(const clap_input_events_t* list, uint32_t index)
  {
    const auto& events = static_cast<const EventList*>(list->ctx)->events;
    return index < events.size() ? &events[index].header : nullptr;
  }
  // Output events are accepted and dropped; answering false would tell the plug-in that the event
  // could not be queued.
  static bool Push(const clap_output_events_t*, const clap_event_header_t*) { return true; }
};

bool CheckPorts(const ClapPlugin& plugin, int channels, std::string* error)
{
  if (plugin.MainInputChannels() == channels && plugin.MainOutputChannels() == channels) return true;
  *error = std::string("'") + plugin.Descriptor()->id + "' has " + std::to_string(plugin.MainInputChannels()) +
           " input and " + std::to_string(plugin.MainOutputChannels()) + " output channels, the input " +
           std::to_string(channels);
  return false;
}

}  // namespace

bool FlushClapSettings(ClapPlugin& plugin, const std::vector<ClapSetting>& settings, std::string* error)
{
  if (settings.empty()) return true;
  if (!plugin.Params())
  {
    *error = "the plug-in has no parameters";
    return false;
  }
  EventList list;
  for (const ClapSetting& s : settings) list.Add(*s.param, 0, s.value);
  const clap_input_events_t in = {&list, EventList::Size, EventList::Get};
  const clap_output_events_t out = {&list, EventList::Push};
  plugin.Params()->flush(plugin.Plugin(), &in, &out);
  return true;
}

bool RenderClap(ClapPlugin& plugin, const AudioData& input, const ClapRenderOptions& options, AudioData* output,
                std::string* error)
{
  const int nch = input.NumChannels();
  if (nch < 1 || options.blockSize < 1)
  {
    *error = nch < 1 ? "the input has no channels" : "the block size must be at least 1";
    return false;
  }
  // Checked before activation, so this return has nothing to undo.
  if (!CheckPorts(plugin, nch, error)) return false;
  const clap_plugin_t* p = plugin.Plugin();
  if (!p->activate(p, static_cast<double>(input.sampleRate), 1, static_cast<uint32_t>(options.blockSize)))
  {
    *error = std::string("'") + plugin.Descriptor()->id + "' refused activation at " +
             std::to_string(input.sampleRate) + " Hz";
    return false;
  }
  p->start_processing(p);

  const int64_t frames = input.NumFrames();
  // Read after activation, since the latency may depend on the sample rate.
  const int64_t latency = plugin.LatencySamples();
  // 1000 frames with a latency of 64 and blocks of 512 make 1064 frames, sent as 512, 512 and 40.
  const int64_t total = frames + latency;
  output->sampleRate = input.sampleRate;
  output->channels.assign(nch, std::vector<double>(static_cast<size_t>(frames), 0.0));

  const size_t block = static_cast<size_t>(options.blockSize);
  std::vector<std::vector<float>> in32(nch, std::vector<float>(block)), out32(nch, std::vector<float>(block));
  std::vector<std::vector<double>> in64(nch, std::vector<double>(block)), out64(nch, std::vector<double>(block));
  std::vector<float*> in32p(nch), out32p(nch);
  std::vector<double*> in64p(nch), out64p(nch);
  for (int c = 0; c < nch; ++c)
  {
    in32p[c] = in32[c].data();
    out32p[c] = out32[c].data();
    in64p[c] = in64[c].data();
    out64p[c] = out64[c].data();
  }
  clap_audio_buffer_t inBuffer{}, outBuffer{};
  inBuffer.channel_count = outBuffer.channel_count = static_cast<uint32_t>(nch);
  if (options.use64Bit)
  {
    inBuffer.data64 = in64p.data();
    outBuffer.data64 = out64p.data();
  }
  else
  {
    inBuffer.data32 = in32p.data();
    outBuffer.data32 = out32p.data();
  }

  EventList list;
  const clap_input_events_t inEvents = {&list, EventList::Size, EventList::Get};
  const clap_output_events_t outEvents = {&list, EventList::Push};
  bool ok = true;
  for (int64_t start = 0; ok && (start < total || start == 0); start += options.blockSize)
  {
    const int n = static_cast<int>(std::min<int64_t>(options.blockSize, total - start));
    list.events.clear();
    if (start == 0)
      for (const ClapSetting& s : options.settings) list.Add(*s.param, 0, s.value);
    for (const ClapLane& lane : options.lanes)
    {
      // Between breakpoints the plug-in gets an interpolated value just at block starts, so a
      // smaller block follows a ramp more closely. With blocks of 512, a breakpoint at frame 700
      // falls in the block from 512 and gets time 188; one exactly at a block's start is left to
      // ValueAt.
      list.Add(*lane.param, 0, lane.ValueAt(start));
      for (const auto& [frame, value] : lane.points)
        if (frame > start && frame < start + n) list.Add(*lane.param, static_cast<uint32_t>(frame - start), value);
    }
    list.Sort();
    for (int c = 0; c < nch; ++c)
      for (int i = 0; i < n; ++i)
      {
        const int64_t f = start + i;
        // Past the end of the input, silence pushes out the samples the plug-in still holds back.
        const double x = f < frames ? input.channels[c][static_cast<size_t>(f)] : 0.0;
        in64[c][i] = x;
        in32[c][i] = static_cast<float>(x);
      }
    clap_process_t process{};
    process.steady_time = start;
    process.frames_count = static_cast<uint32_t>(n);
    process.audio_inputs = &inBuffer;
    process.audio_outputs = &outBuffer;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = &inEvents;
    process.out_events = &outEvents;
    // Only the process call is timed; building events and copying samples stay outside.
    const auto before = std::chrono::steady_clock::now();
    const clap_process_status status = p->process(p, &process);
    if (options.processSeconds)
      *options.processSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    if (status == CLAP_PROCESS_ERROR)
    {
      *error = std::string("'") + plugin.Descriptor()->id + "' failed to process a block";
      // Leaves the loop rather than returning, so that the stop and deactivate below still run.
      ok = false;
      break;
    }
    for (int c = 0; c < nch; ++c)
      for (int i = 0; i < n; ++i)
      {
        // With a latency of 64, processed frame 64 becomes output frame 0; the 64 before it are
        // dropped.
        const int64_t f = start + i - latency;
        if (f < 0 || f >= frames) continue;
        output->channels[c][static_cast<size_t>(f)] = options.use64Bit ? out64[c][i] : double(out32[c][i]);
      }
    if (total == 0) break;
  }
  // Undone in reverse order, on failure too; CLAP requires deactivation before the plug-in is
  // destroyed.
  p->stop_processing(p);
  p->deactivate(p);
  return ok;
}

}  // namespace vst3host
