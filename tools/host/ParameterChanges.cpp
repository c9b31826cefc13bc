/*
 * Carries parameter changes in a preallocated pool of queues, each holding time-sorted points for
 * one parameter. AddPoint finds or claims the queue for an ID and inserts the point; the reader
 * then walks queues and points by index. Only the first mUsed queues, and the first mCount points
 * of each, are live, so emptying them just resets counters.
 */
#include "tools/host/ParameterChanges.h"

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

ParamValueQueue::ParamValueQueue(int maxPoints) : mPoints(maxPoints > 0 ? maxPoints : 1) {}

void ParamValueQueue::Reset(ParamID id)
{
  mId = id;
  mCount = 0;
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
  if (index < 0 || index >= mCount) return kResultFalse;
  sampleOffset = mPoints[index].offset;
  value = mPoints[index].value;
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
  // Finds the first point not earlier than the new one: with offsets 0 and 64 held, a new 32 gives
  // 1, and 64 moves up to slot 2.
  int32 at = 0;
  while (at < mCount && mPoints[at].offset < sampleOffset) ++at;
  if (at < mCount && mPoints[at].offset == sampleOffset)
  {
    mPoints[at].value = value;
    index = at;
    return kResultOk;
  }
  // Tested after the equal-offset case, so a full queue still takes a new value for an offset it
  // holds.
  if (mCount >= static_cast<int32>(mPoints.size())) return kResultFalse;
  for (int32 i = mCount; i > at; --i) mPoints[i] = mPoints[i - 1];
  mPoints[at] = Point{sampleOffset, value};
  ++mCount;
  index = at;
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj)
{
  if (FUnknownPrivate::iidEqual(iid, IParamValueQueue::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
  {
    *obj = static_cast<IParamValueQueue*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

ParameterChanges::ParameterChanges(int maxQueues, int maxPointsPerQueue)
{
  mQueues.reserve(maxQueues > 0 ? maxQueues : 1);
  for (int i = 0; i < (maxQueues > 0 ? maxQueues : 1); ++i) mQueues.emplace_back(maxPointsPerQueue);
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
  if (index < 0 || index >= mUsed) return nullptr;
  return &mQueues[index];
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
  for (int32 i = 0; i < mUsed; ++i)
  {
    if (mQueues[i].getParameterId() == id)
    {
      index = i;
      return &mQueues[i];
    }
  }
  if (mUsed >= static_cast<int32>(mQueues.size())) return nullptr;
  // A reused queue still carries its former ID and points, since Clear only lowers mUsed.
  mQueues[mUsed].Reset(id);
  index = mUsed;
  return &mQueues[mUsed++];
}

bool ParameterChanges::AddPoint(ParamID id, int32 sampleOffset, double value)
{
  int32 index = 0;
  IParamValueQueue* queue = addParameterData(id, index);
  if (!queue) return false;
  return queue->addPoint(sampleOffset, value, index) == kResultOk;
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj)
{
  if (FUnknownPrivate::iidEqual(iid, IParameterChanges::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
  {
    *obj = static_cast<IParameterChanges*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

}  // namespace vst3host
