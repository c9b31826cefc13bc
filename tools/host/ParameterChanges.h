// Parameter-change queues the host hands to IAudioProcessor::process.
//
// Storage is reserved up front (one queue per parameter, a fixed number of
// points per queue), so filling and reading the queues during a render never
// allocates. The objects live on the host's side for the whole render; their
// reference counting is a formality and never deletes them.
#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace vst3host {

class ParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
  explicit ParamValueQueue(int maxPoints);

  void Reset(Steinberg::Vst::ParamID id);

  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
  Steinberg::int32 PLUGIN_API getPointCount() override { return mCount; }
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                         Steinberg::Vst::ParamValue& value) override;
  // Points are kept sorted by offset; a point at an offset already present
  // replaces that point's value. Answers kResultFalse when the queue is full.
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) override;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
  struct Point
  {
    Steinberg::int32 offset;
    Steinberg::Vst::ParamValue value;
  };
  Steinberg::Vst::ParamID mId = 0;
  Steinberg::int32 mCount = 0;
  std::vector<Point> mPoints;
};

class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
  ParameterChanges(int maxQueues, int maxPointsPerQueue);

  // Empties every queue; keeps the storage.
  void Clear() { mUsed = 0; }

  // Convenience for the host's own code: the queue for `id` (taken from the
  // free ones when needed), then the point. False when storage ran out.
  bool AddPoint(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, double value);

  Steinberg::int32 PLUGIN_API getParameterCount() override { return mUsed; }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) override;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
  std::vector<ParamValueQueue> mQueues;
  Steinberg::int32 mUsed = 0;
};

}  // namespace vst3host
