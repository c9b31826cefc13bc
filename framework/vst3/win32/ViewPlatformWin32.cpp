#include "framework/vst3/ViewPlatform.h"

namespace ViewPlatform {

const char* const kPlatformType = Steinberg::kPlatformTypeHWND;

IHostRunLoop* FindHostRunLoop(Steinberg::IPlugFrame* frame)
{
  // The editor window runs its own timer and gets its messages from the
  // host's message loop.
  (void)frame;
  return nullptr;
}

}  // namespace ViewPlatform
