/*
 * Streams audio through a plug-in in blocks and delivers parameter values along with it. Both
 * entry points first give the fixed settings to the controller, then queue the same values for the
 * processor, since the two are told separately. RenderAudio also turns automation lanes into queue
 * points for each block, runs silence after the input to flush the reported latency, and drops
 * that many leading output samples. The queues belong to the ProcessSession and must be filled
 * before the Process call that delivers them.
 */
#include "tools/host/Render.h"

#include "tools/host/ProcessSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

double AutomationLane::ValueAt(int64_t frame) const
{
  return ValueAtFrame(points, frame);
}

namespace {

// Puts every setting at sample offset 0. It stops at the first one that does not fit and leaves
// the earlier ones queued, so callers give up on false.
bool QueueSettings(ParameterChanges& changes, const std::vector<ParameterSetting>& settings, std::string* error)
{
  for (const ParameterSetting& s : settings)
  {
    if (!changes.AddPoint(s.param->info.id, 0, s.normalized))
    {
      *error = "too many parameter changes for one block";
      return false;
    }
  }
  return true;
}

void TellController(PluginInstance& plugin, const std::vector<ParameterSetting>& settings)
{
  for (const ParameterSetting& s : settings) plugin.Controller()->setParamNormalized(s.param->info.id, s.normalized);
}

}  // namespace

bool ApplySettings(PluginInstance& plugin, const std::vector<ParameterSetting>& settings, std::string* error)
{
  if (settings.empty()) return true;
  TellController(plugin, settings);
  ProcessSession session(plugin, 4);
  if (!session.Begin(48000.0, 512, false, error)) return false;
  if (!QueueSettings(session.Changes(), settings, error)) return false;
  return session.Process(0, 0, error);
}

bool RenderAudio(PluginInstance& plugin, const AudioData& input, const RenderOptions& options, AudioData* output,
                 std::string* error)
{
  const int nch = input.NumChannels();
  if (nch < 1)
  {
    *error = "the input has no channels";
    return false;
  }
  if (options.blockSize < 1)
  {
    *error = "the block size must be at least 1";
    return false;
  }
  if (!plugin.ConfigureBuses(nch, error)) return false;

  // Room for the longest lane with all its breakpoints in one block, plus the points added at the
  // block's start and end.
  size_t maxPoints = 4;
  for (const AutomationLane& lane : options.lanes) maxPoints = std::max(maxPoints, lane.points.size() + 4);
  ProcessSession session(plugin, static_cast<int>(maxPoints));
  if (!session.Begin(static_cast<double>(input.sampleRate), options.blockSize, options.use64Bit, error)) return false;

  TellController(plugin, options.settings);
  const int64_t frames = input.NumFrames();
  const int64_t latency = plugin.Processor()->getLatencySamples();
  // With 1000 input frames and a latency of 100, 1100 frames run in blocks of 512, 512 and 76, and
  // processed sample 100 becomes output frame 0.
  const int64_t total = frames + latency;
  output->sampleRate = input.sampleRate;
  output->channels.assign(nch, std::vector<double>(static_cast<size_t>(frames), 0.0));

  std::vector<double> lastSent(options.lanes.size(), NAN);
  double lastReported = -1.0;
  // The second condition gives an empty input without latency one pass with n = 0, so the settings
  // still reach the processor.
  for (int64_t start = 0; start < total || start == 0; start += options.blockSize)
  {
    const int n = static_cast<int>(std::min<int64_t>(options.blockSize, total - start));
    ParameterChanges& changes = session.Changes();
    changes.Clear();
    if (start == 0 && !QueueSettings(changes, options.settings, error)) return false;
    for (size_t l = 0; l < options.lanes.size(); ++l)
    {
      const AutomationLane& lane = options.lanes[l];
      const ParamID id = lane.param->info.id;
      bool ok = true;
      if (start == 0 || lane.ValueAt(start) != lastSent[l]) ok = changes.AddPoint(id, 0, lane.ValueAt(start));
      // Breakpoints strictly inside the block become offsets from its start: with start 512, frame
      // 600 gives offset 88. One exactly at the start is left to the check above.
      for (const auto& [frame, value] : lane.points)
        if (frame > start && frame < start + n)
          ok = ok && changes.AddPoint(id, static_cast<int32>(frame - start), value);
      const int64_t last = start + std::max(0, n - 1);
      if (lane.ValueAt(last) != lane.ValueAt(start) || start == 0)
        ok = ok && changes.AddPoint(id, std::max(0, n - 1), lane.ValueAt(last));
      lastSent[l] = lane.ValueAt(last);
      if (!ok)
      {
        *error = "too many automation points in one block";
        return false;
      }
    }

    for (int c = 0; c < nch; ++c)
    {
      for (int i = 0; i < n; ++i)
      {
        const int64_t f = start + i;
        const double x = f < frames ? input.channels[c][static_cast<size_t>(f)] : 0.0;
        if (options.use64Bit)
          session.InputDouble(c)[i] = x;
        else
          session.InputFloat(c)[i] = static_cast<float>(x);
      }
    }
    const auto before = std::chrono::steady_clock::now();
    if (!session.Process(n, start, error)) return false;
    // Adds to the caller's number, which must therefore be initialised; several renders
    // accumulate.
    if (options.processSeconds)
      *options.processSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    for (int c = 0; c < nch; ++c)
    {
      for (int i = 0; i < n; ++i)
      {
        const int64_t f = start + i - latency;
        if (f < 0 || f >= frames) continue;
        output->channels[c][static_cast<size_t>(f)] =
            options.use64Bit ? session.OutputDouble(c)[i] : static_cast<double>(session.OutputFloat(c)[i]);
      }
    }
    if (options.progress && total > 0)
    {
      const double done = static_cast<double>(start + n) / static_cast<double>(total);
      // lastReported starts at -1, so the first block reports; later ones need another 1% or the
      // end.
      if (done - lastReported >= 0.01 || done >= 1.0)
      {
        options.progress(done);
        lastReported = done;
      }
    }
    if (total == 0) break;
  }
  session.End();
  return true;
}

}  // namespace vst3host
