/*
 * Supplies the two objects through which a plug-in sees its host: one process-wide application
 * object that answers with a name, and a fresh edit handler for each caller. The handler
 * acknowledges what it is told and records nothing.
 */
#include "tools/host/HostContext.h"

#include "framework/vst3/RefCountedObject.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr char kHostName[] = "vst3host";

class HostApplicationNamed : public HostApplication
{
public:
  tresult PLUGIN_API getName(String128 name) override
  {
    int i = 0;
    // The cast widens ASCII to UTF-16 one unit at a time; stopping at 127 leaves room for the
    // terminator in the 128-unit String128.
    for (; kHostName[i] && i < 127; ++i) name[i] = static_cast<TChar>(kHostName[i]);
    name[i] = 0;
    return kResultOk;
  }
};

// A command-line host shows nothing, so edits and restart requests are
// simply acknowledged.
class ComponentHandler : public RefCountedObject<IComponentHandler>
{
public:
  tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return kResultOk; }
  tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

private:
  ~ComponentHandler() override = default;
};

}  // namespace

FUnknown* SharedHostContext()
{
  static HostApplicationNamed application;
  return static_cast<IHostApplication*>(&application);
}

IComponentHandler* NewComponentHandler()
{
  return new ComponentHandler;
}

}  // namespace vst3host
