#include "tools/host/Render.h"

#include "tools/host/ParameterChanges.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

double AutomationLane::ValueAt(int64_t frame) const
{
  if (points.empty()) return 0.0;
  if (frame <= points.front().first) return points.front().second;
  for (size_t i = 1; i < points.size(); ++i)
  {
    const auto& [f1, v1] = points[i];
    if (frame < f1)
    {
      const auto& [f0, v0] = points[i - 1];
      return v0 + (v1 - v0) * static_cast<double>(frame - f0) / static_cast<double>(f1 - f0);
    }
  }
  return points.back().second;
}

namespace {

// Buffers and the process-call records for one active processing run.
class ProcessSession
{
public:
  ProcessSession(PluginInstance& plugin, int maxPoints)
    : mPlugin(plugin),
      mChanges(static_cast<int>(plugin.Parameters().size()) + 1, maxPoints)
  {}

  ~ProcessSession() { End(); }

  bool Begin(double sampleRate, int blockSize, bool use64Bit, std::string* error)
  {
    IAudioProcessor* processor = mPlugin.Processor();
    mSampleSize = use64Bit ? kSample64 : kSample32;
    if (processor->canProcessSampleSize(mSampleSize) != kResultTrue)
    {
      *error = "'" + mPlugin.Record().name + "' cannot process " + (use64Bit ? "64" : "32") + "-bit samples";
      return false;
    }
    ProcessSetup setup{kOffline, mSampleSize, blockSize, sampleRate};
    if (processor->setupProcessing(setup) != kResultOk)
    {
      *error = "'" + mPlugin.Record().name + "' refused the processing set-up (" + std::to_string(sampleRate) +
               " Hz, " + std::to_string(blockSize) + "-frame blocks)";
      return false;
    }
    mBlockSize = blockSize;
    mSampleRate = sampleRate;
    AllocateBuses(mPlugin.InputBusChannels(), mInputs, mInputBuffers);
    AllocateBuses(mPlugin.OutputBusChannels(), mOutputs, mOutputBuffers);

    if (mPlugin.Component()->setActive(true) != kResultOk)
    {
      *error = "'" + mPlugin.Record().name + "' could not be activated";
      return false;
    }
    mActive = true;
    processor->setProcessing(true);
    return true;
  }

  void End()
  {
    if (!mActive) return;
    mPlugin.Processor()->setProcessing(false);
    mPlugin.Component()->setActive(false);
    mActive = false;
  }

  ParameterChanges& Changes() { return mChanges; }

  // Main input channel c of the coming block (the rest is silence).
  double* InputDouble(int c) { return mInputBuffers[0][c].doubles.data(); }
  float* InputFloat(int c) { return mInputBuffers[0][c].floats.data(); }
  const double* OutputDouble(int c) const { return mOutputBuffers[0][c].doubles.data(); }
  const float* OutputFloat(int c) const { return mOutputBuffers[0][c].floats.data(); }

  bool Process(int frames, int64_t position, std::string* error)
  {
    ProcessContext context{};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                    ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = mSampleRate;
    context.projectTimeSamples = position;
    context.tempo = 120.0;
    context.projectTimeMusic = static_cast<double>(position) / mSampleRate * 2.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    ProcessData data;
    data.processMode = kOffline;
    data.symbolicSampleSize = mSampleSize;
    data.numSamples = frames;
    data.numInputs = static_cast<int32>(mInputs.size());
    data.numOutputs = static_cast<int32>(mOutputs.size());
    data.inputs = mInputs.empty() ? nullptr : mInputs.data();
    data.outputs = mOutputs.empty() ? nullptr : mOutputs.data();
    data.inputParameterChanges = &mChanges;
    data.processContext = &context;
    const tresult r = mPlugin.Processor()->process(data);
    if (r != kResultOk)
    {
      *error = "'" + mPlugin.Record().name + "' failed to process the block at frame " + std::to_string(position);
      return false;
    }
    return true;
  }

private:
  struct Channel
  {
    std::vector<float> floats;
    std::vector<double> doubles;
  };

  void AllocateBuses(const std::vector<int>& channels, std::vector<AudioBusBuffers>& buses,
                     std::vector<std::vector<Channel>>& storage)
  {
    buses.assign(channels.size(), AudioBusBuffers());
    storage.assign(channels.size(), {});
    for (size_t b = 0; b < channels.size(); ++b)
    {
      const int n = std::max(0, channels[b]);
      storage[b].resize(n);
      auto& floatPtrs = mFloatPointers.emplace_back(n);
      auto& doublePtrs = mPointers.emplace_back(n);
      for (int c = 0; c < n; ++c)
      {
        storage[b][c].floats.assign(std::max(1, mBlockSize), 0.0f);
        storage[b][c].doubles.assign(std::max(1, mBlockSize), 0.0);
        floatPtrs[c] = storage[b][c].floats.data();
        doublePtrs[c] = storage[b][c].doubles.data();
      }
      buses[b].numChannels = n;
      if (mSampleSize == kSample64)
        buses[b].channelBuffers64 = doublePtrs.data();
      else
        buses[b].channelBuffers32 = floatPtrs.data();
    }
  }

  PluginInstance& mPlugin;
  ParameterChanges mChanges;
  int32 mSampleSize = kSample32;
  int mBlockSize = 0;
  double mSampleRate = 0.0;
  bool mActive = false;
  std::vector<AudioBusBuffers> mInputs, mOutputs;
  std::vector<std::vector<Channel>> mInputBuffers, mOutputBuffers;
  // The buses point into these arrays; a deque keeps their addresses while
  // the next bus direction is added.
  std::deque<std::vector<float*>> mFloatPointers;
  std::deque<std::vector<double*>> mPointers;
};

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

  size_t maxPoints = 4;
  for (const AutomationLane& lane : options.lanes) maxPoints = std::max(maxPoints, lane.points.size() + 4);
  ProcessSession session(plugin, static_cast<int>(maxPoints));
  if (!session.Begin(static_cast<double>(input.sampleRate), options.blockSize, options.use64Bit, error)) return false;

  TellController(plugin, options.settings);
  const int64_t frames = input.NumFrames();
  const int64_t latency = plugin.Processor()->getLatencySamples();
  const int64_t total = frames + latency;
  output->sampleRate = input.sampleRate;
  output->channels.assign(nch, std::vector<double>(static_cast<size_t>(frames), 0.0));

  std::vector<double> lastSent(options.lanes.size(), NAN);
  double lastReported = -1.0;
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
