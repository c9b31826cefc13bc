/*
 * Adapts CLAP's C function tables to member calls on IEffectCLAP and its editor. FillPlugin stores
 * the owner in plugin_data, and the callbacks that need the object read it back through Of, so
 * they work only between FillPlugin and Destroy. The GUI and timer calls go one step further,
 * through Editor. Find picks a table by its id; the tables are constant and hold nothing of an
 * instance, so all instances share them.
 */
#include "framework/clap/ClapExtensions.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <cstring>

#include "framework/clap/ClapEditor.h"
#include "framework/clap/IEffectCLAP.h"

namespace ClapExtensions {

namespace {

// The callers use the result unchecked: plugin must be the non-null struct that FillPlugin filled.
IEffectCLAP* Of(const clap_plugin_t* plugin)
{
  return IEffectCLAP::FromClap(plugin);
}

// clap_plugin_t

bool Init(const clap_plugin_t* p)
{
  // The host's own extension tables are fetched in this call and not at construction, as the
  // object is made before it is given its host.
  return Of(p)->Init();
}

void Destroy(const clap_plugin_t* p)
{
  // The object holds the clap_plugin_t itself, so p is no longer valid once this returns.
  delete Of(p);
}

bool Activate(const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames)
{
  // False for a rate that is not finite and above 0, or for maxFrames outside 1 to 2^30; minFrames
  // is not used.
  return Of(p)->Activate(rate, minFrames, maxFrames);
}

void Deactivate(const clap_plugin_t* p)
{
  Of(p)->Deactivate();
}

bool StartProcessing(const clap_plugin_t* p)
{
  return Of(p)->StartProcessing();
}

void StopProcessing(const clap_plugin_t* p)
{
  Of(p)->StopProcessing();
}

void Reset(const clap_plugin_t* p)
{
  // Runs on the audio thread, so it doesn't wait: when another thread holds the mutex, the reset
  // is left out.
  Of(p)->ResetProcessing();
}

clap_process_status Process(const clap_plugin_t* p, const clap_process_t* process)
{
  // Buffers that don't match the ports give silent outputs and CLAP_PROCESS_ERROR, but the block's
  // value events are still taken in.
  return Of(p)->Process(process);
}

const void* GetExtension(const clap_plugin_t* p, const char* id)
{
  return Of(p)->GetExtension(id);
}

void OnMainThread(const clap_plugin_t* p)
{
  Of(p)->OnMainThread();
}

// clap.audio-ports

uint32_t AudioPortCount(const clap_plugin_t* p, bool isInput)
{
  // One port for a direction that has channels, else none: 0 inputs and 2 outputs give counts of 0
  // and 1.
  return Of(p)->AudioPortCount(isInput);
}

bool AudioPortGet(const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
  return Of(p)->AudioPortInfo(index, isInput, info);
}

// clap.params

uint32_t ParamCount(const clap_plugin_t* p)
{
  return Of(p)->ParamCount();
}

// Goes by index, from 0 to ParamCount - 1; the calls below take the id reported in info instead.
bool ParamGetInfo(const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
{
  return Of(p)->ParamInfo(index, info);
}

bool ParamGetValue(const clap_plugin_t* p, clap_id id, double* value)
{
  return Of(p)->ParamValue(id, value);
}

bool ParamValueToText(const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
{
  return Of(p)->ParamValueToText(id, value, display, size);
}

bool ParamTextToValue(const clap_plugin_t* p, clap_id id, const char* display, double* value)
{
  return Of(p)->ParamTextToValue(id, display, value);
}

void ParamFlush(const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
{
  // Carries parameter changes both ways without an audio block.
  Of(p)->Flush(in, out);
}

// clap.state

bool StateSave(const clap_plugin_t* p, const clap_ostream_t* stream)
{
  return Of(p)->SaveState(stream);
}

bool StateLoad(const clap_plugin_t* p, const clap_istream_t* stream)
{
  return Of(p)->LoadState(stream);
}

// clap.latency

uint32_t LatencyGet(const clap_plugin_t* p)
{
  return Of(p)->LatencySamples();
}

// clap.gui and clap.timer-support: to the object's editor side.

ClapEditor* Editor(const clap_plugin_t* p)
{
  // Null for an object without an editor, so each caller below tests the result before using it.
  return Of(p)->Editor();
}

bool GuiIsApiSupported(const clap_plugin_t* p, const char* api, bool isFloating)
{
  ClapEditor* e = Editor(p);
  return e && e->IsApiSupported(api, isFloating);
}

bool GuiGetPreferredApi(const clap_plugin_t* p, const char** api, bool* isFloating)
{
  ClapEditor* e = Editor(p);
  return e && e->PreferredApi(api, isFloating);
}

bool GuiCreate(const clap_plugin_t* p, const char* api, bool isFloating)
{
  ClapEditor* e = Editor(p);
  return e && e->Create(api, isFloating);
}

void GuiDestroy(const clap_plugin_t* p)
{
  // Also closes a window that is still open, so the host need not hide it first.
  if (ClapEditor* e = Editor(p)) e->Destroy();
}

bool GuiSetScale(const clap_plugin_t* p, double scale)
{
  ClapEditor* e = Editor(p);
  return e && e->SetScale(scale);
}

bool GuiGetSize(const clap_plugin_t* p, uint32_t* width, uint32_t* height)
{
  ClapEditor* e = Editor(p);
  return e && e->GetSize(width, height);
}

bool GuiCanResize(const clap_plugin_t*)
{
  // The editor's size follows from its scale alone, so there is no free resizing and there are no
  // hints to give.
  return false;
}

bool GuiGetResizeHints(const clap_plugin_t*, clap_gui_resize_hints_t*)
{
  return false;
}

bool GuiAdjustSize(const clap_plugin_t* p, uint32_t* width, uint32_t* height)
{
  // One size per scale: any proposal becomes it.
  ClapEditor* e = Editor(p);
  // With an editor of 800 by 600, a proposed 1000 by 700 comes back as 800 by 600.
  return e && e->GetSize(width, height);
}

bool GuiSetSize(const clap_plugin_t* p, uint32_t width, uint32_t height)
{
  ClapEditor* e = Editor(p);
  // Changes nothing: it only confirms a size equal to the current one, which a size from
  // GuiAdjustSize is.
  return e && e->TakesSize(width, height);
}

bool GuiSetParent(const clap_plugin_t* p, const clap_window_t* window)
{
  ClapEditor* e = Editor(p);
  return e && e->SetParent(window);
}

bool GuiSetTransient(const clap_plugin_t*, const clap_window_t*)
{
  return false;  // embedded only
}

// A title is for a floating window, and GuiCreate refuses those.
void GuiSuggestTitle(const clap_plugin_t*, const char*) {}

bool GuiShow(const clap_plugin_t* p)
{
  ClapEditor* e = Editor(p);
  // False until GuiSetParent has opened the window.
  return e && e->Show(true);
}

bool GuiHide(const clap_plugin_t* p)
{
  ClapEditor* e = Editor(p);
  // Hiding leaves the window open, so GuiShow can bring it back without a new GuiSetParent.
  return e && e->Show(false);
}

void TimerOnTimer(const clap_plugin_t* p, clap_id id)
{
  if (ClapEditor* e = Editor(p)) e->OnTimer(id);
}

// The tables are filled by position, so the order must be that of the CLAP structs: GuiShow and
// GuiHide have the same type and would compile just as well if swapped.
const clap_plugin_audio_ports_t kAudioPorts = {AudioPortCount, AudioPortGet};
const clap_plugin_params_t kParams = {
    ParamCount, ParamGetInfo, ParamGetValue, ParamValueToText, ParamTextToValue, ParamFlush};
const clap_plugin_state_t kState = {StateSave, StateLoad};
const clap_plugin_latency_t kLatency = {LatencyGet};
const clap_plugin_gui_t kGui = {GuiIsApiSupported,
                                GuiGetPreferredApi,
                                GuiCreate,
                                GuiDestroy,
                                GuiSetScale,
                                GuiGetSize,
                                GuiCanResize,
                                GuiGetResizeHints,
                                GuiAdjustSize,
                                GuiSetSize,
                                GuiSetParent,
                                GuiSetTransient,
                                GuiSuggestTitle,
                                GuiShow,
                                GuiHide};
const clap_plugin_timer_support_t kTimerSupport = {TimerOnTimer};

}  // namespace

void FillPlugin(clap_plugin_t* plugin, IEffectCLAP* owner)
{
  // The descriptor is not known during construction; SetHost fills it in before the factory hands
  // the plug-in out.
  plugin->desc = nullptr;
  plugin->plugin_data = owner;
  plugin->init = Init;
  plugin->destroy = Destroy;
  plugin->activate = Activate;
  plugin->deactivate = Deactivate;
  plugin->start_processing = StartProcessing;
  plugin->stop_processing = StopProcessing;
  plugin->reset = Reset;
  plugin->process = Process;
  plugin->get_extension = GetExtension;
  plugin->on_main_thread = OnMainThread;
}

const void* Find(IEffectCLAP* owner, const char* id)
{
  if (!id) return nullptr;
  // These four don't depend on an editor, so they are matched before the test for one.
  if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &kAudioPorts;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kParams;
  if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &kState;
  if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &kLatency;
  // Only an object with an editor offers one.
  if (!owner->Editor()) return nullptr;
  if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &kGui;
  if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kTimerSupport;
  // Null is CLAP's answer for an extension that is not supported.
  return nullptr;
}

}  // namespace ClapExtensions
