#include "framework/vst3/linux/RunLoopBridge.h"
#include "framework/vst3/ViewPlatform.h"

using namespace Steinberg;

namespace ViewPlatform {

const char* const kPlatformType = kPlatformTypeX11EmbedWindowID;

IHostRunLoop* FindHostRunLoop(IPlugFrame* frame)
{
  // Linux hosts offer their run loop on the frame; timers and X events go
  // through it.
  if (!frame) return nullptr;
  void* found = nullptr;
  if (frame->queryInterface(Linux::IRunLoop::iid, &found) != kResultOk || !found) return nullptr;
  auto* loop = static_cast<Linux::IRunLoop*>(found);
  RunLoopBridge* bridge = RunLoopBridge::Adopt(loop);
  if (!bridge) loop->release();
  return bridge;
}

}  // namespace ViewPlatform
