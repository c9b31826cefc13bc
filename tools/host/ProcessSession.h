// One active processing run of a plug-in instance: its buffers for every
// bus, its parameter-change queues and the process calls.
#pragma once

#include "tools/host/ParameterChanges.h"
#include "tools/host/PluginInstance.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Buffers and the process-call records for one active processing run.
class ProcessSession
{
public:
  // Keeps a reference to the plug-in, which must outlive the session because the destructor may
  // still call into it. maxPoints has to cover the points the caller will queue for one parameter
  // in one block.
  ProcessSession(PluginInstance& plugin, int maxPoints)
    : mPlugin(plugin),
      mChanges(static_cast<int>(plugin.Parameters().size()) + 1, maxPoints)
  {}

  ~ProcessSession() { End(); }

  // Checks the sample size, sets up processing and allocates the buffers, all before activation,
  // since VST 3 expects the set-up while the component is inactive. Bus channel counts are read
  // here, so the buses must be configured first. When it returns false, the component has not been
  // activated by this call and End has nothing to undo.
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
    // Set as soon as activation succeeds, so that End also runs from the destructor when the
    // caller returns early.
    mActive = true;
    processor->setProcessing(true);
    return true;
  }

  // Undoes Begin in reverse order: processing stops before the component is deactivated. Calling
  // it again, or without a successful Begin, does nothing.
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
  // Use the accessor that matches the use64Bit given to Begin, as only that set of buffers is
  // handed to the plug-in. Neither the bus nor the channel index is checked.
  float* InputFloat(int c) { return mInputBuffers[0][c].floats.data(); }
  const double* OutputDouble(int c) const { return mOutputBuffers[0][c].doubles.data(); }
  const float* OutputFloat(int c) const { return mOutputBuffers[0][c].floats.data(); }

  // Without changes the block is handed no change list at all (null).
  bool Process(int frames, int64_t position, std::string* error, bool withChanges = true)
  {
    // The context lives on the stack and is valid only during the process call below.
    ProcessContext context{};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                    ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = mSampleRate;
    context.projectTimeSamples = position;
    context.tempo = 120.0;
    // Musical time counts quarter notes, and 120 beats a minute make 2 a second: frame 48000 at 48
    // kHz is 2.0. The factor has to change together with the tempo.
    context.projectTimeMusic = static_cast<double>(position) / mSampleRate * 2.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    ProcessData data;
    data.processMode = kOffline;
    data.symbolicSampleSize = mSampleSize;
    // May be 0, which passes parameter changes without audio, and must not exceed the block size
    // given to Begin, because the buffers are no longer than that.
    data.numSamples = frames;
    data.numInputs = static_cast<int32>(mInputs.size());
    data.numOutputs = static_cast<int32>(mOutputs.size());
    data.inputs = mInputs.empty() ? nullptr : mInputs.data();
    data.outputs = mOutputs.empty() ? nullptr : mOutputs.data();
    data.inputParameterChanges = withChanges ? &mChanges : nullptr;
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
  // Samples of one channel in both formats; the bus points to one of them.
  struct Channel
  {
    std::vector<float> floats;
    std::vector<double> doubles;
  };

  // Builds one AudioBusBuffers per bus, each pointing to an array of channel pointers, which in
  // turn point to the sample vectors. Those vectors must not be resized afterwards, or the plug-in
  // would be given stale addresses. It reads mBlockSize and mSampleSize, so Begin sets both first.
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
      // The 32-bit and 64-bit pointers share a union in AudioBusBuffers, so only the one in use
      // may be set.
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
  // True from a successful activation until End.
  bool mActive = false;
  std::vector<AudioBusBuffers> mInputs, mOutputs;
  // Indexed by bus, then channel, in the same bus order as mInputs and mOutputs.
  std::vector<std::vector<Channel>> mInputBuffers, mOutputBuffers;
  // The buses point into these arrays; a deque keeps their addresses while
  // the next bus direction is added.
  std::deque<std::vector<float*>> mFloatPointers;
  std::deque<std::vector<double*>> mPointers;
};

}  // namespace vst3host
