/*
 * Runs a fixed list of checks against one plug-in and prints a line for each, then the totals.
 * RunConformance loads the plug-in and passes it in a Context to the functions in kChecks; a check
 * answers false at the first fault it finds and explains it in a string. The checks run in table
 * order on the same instance, so what one leaves behind is what the next starts from. Two of them
 * create further instances from the factory to test set-up and tear-down. Session wraps a
 * processing run for the checks that need one.
 */
#include "tools/host/Conformance.h"

#include "tools/host/Commands.h"
#include "tools/host/HostContext.h"
#include "tools/host/ModuleLoader.h"
#include "tools/host/ParameterChanges.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/PluginModule.h"
#include "tools/host/ProcessSession.h"
#include "tools/host/Render.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Borrows both objects from RunConformance, which keeps them alive until the last check has run.
struct Context
{
  PluginModule& module;
  PluginInstance& plugin;
};

// A successful query adds a reference, so the caller must release the result. A null object or an
// unsupported interface gives null.
template <typename T>
T* Query(FUnknown* object)
{
  T* result = nullptr;
  if (object && object->queryInterface(T::iid, reinterpret_cast<void**>(&result)) == kResultOk) return result;
  return nullptr;
}

// The new object comes with one reference that the caller must release. The cast from void* holds
// because the factory was asked for exactly T's interface.
template <typename T>
T* CreateFrom(IPluginFactory* factory, const char* cid)
{
  void* object = nullptr;
  if (factory->createInstance(cid, T::iid, &object) != kResultOk) return nullptr;
  return static_cast<T*>(object);
}

// The count of references an object has, read by taking one and giving it
// back (both calls answer the new count).
uint32 ReferenceCount(FUnknown* object)
{
  object->addRef();
  return object->release();
}

std::string Text(tresult r)
{
  return std::to_string(r);
}

// Answers false so that a check can record its reason and leave in one statement.
bool Fail(std::string* why, const std::string& text)
{
  *why = text;
  return false;
}

// Makes a stream of the first size bytes, rewound so that reading starts at the beginning. size
// must not exceed bytes.size(); 0 gives an empty stream. The caller owns the one reference and
// must release it.
IBStream* ReadStreamOf(const std::vector<uint8_t>& bytes, size_t size)
{
  auto* stream = new MemoryStream();
  int32 written = 0;
  if (size > 0) stream->write(const_cast<uint8_t*>(bytes.data()), static_cast<int32>(size), &written);
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  return stream;
}

// A processing run with stereo main buses, its blocks filled with silence
// or noise and their output checked.
class Session
{
public:
  explicit Session(PluginInstance& plugin) : mPlugin(plugin), mRun(plugin, 4) {}

  // Must succeed before Process is called. The buses are set to stereo first, because the run is
  // started on that layout, and m64Bit decides which output buffers Process examines later.
  bool Begin(int32 sampleSize, std::string* why)
  {
    if (!mPlugin.ConfigureBuses(2, why)) return false;
    m64Bit = sampleSize == kSample64;
    return mRun.Begin(48000.0, kBlock, m64Bit, why);
  }

  ParameterChanges& Changes() { return mRun.Changes(); }

  // One block of silence or noise; every output sample must be finite.
  bool Process(bool noise, bool withChanges, std::string* why)
  {
    for (int c = 0; c < mPlugin.MainInputChannels(); ++c)
      for (int i = 0; i < kBlock; ++i)
      {
        // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The top 24 bits
        // divided by 2^23 lie in [0, 2), so v lies in [-1, 1): from the seed 1 the first state is
        // 1015568748, shifted 3967065, and v is about -0.527. The state carries on across channels
        // and blocks, so they do not repeat each other, and a run is the same every time.
        mNoise = mNoise * 1664525u + 1013904223u;
        const double v = noise ? static_cast<double>(mNoise >> 8) / (1 << 23) - 1.0 : 0.0;
        // Both buffers are filled, so the input is there for either sample size. A 24-bit step
        // fits a float exactly, so the two hold the same value.
        mRun.InputDouble(c)[i] = v;
        mRun.InputFloat(c)[i] = static_cast<float>(v);
      }
    if (!mRun.Process(kBlock, mPosition, why, withChanges)) return false;
    mPosition += kBlock;
    // Looks at the first output bus only. isfinite rejects both infinities and NaN.
    for (int c = 0; c < mPlugin.OutputBusChannels()[0]; ++c)
      for (int i = 0; i < kBlock; ++i)
        if (!std::isfinite(m64Bit ? mRun.OutputDouble(c)[i] : mRun.OutputFloat(c)[i]))
          return Fail(why, "output sample " + std::to_string(i) + " is not finite");
    return true;
  }

  static constexpr int kBlock = 256;

private:
  PluginInstance& mPlugin;
  ProcessSession mRun;
  bool m64Bit = false;
  int64_t mPosition = 0;
  uint32_t mNoise = 1;
};

// Other classes, such as a separate controller, need just a name and a category; the stricter
// rules apply to audio effects, of which there must be exactly one.
bool CheckClasses(Context& c, std::string* why)
{
  // The vendor is a fixed-size array, so the length search is bounded by its size.
  if (strnlen(c.module.FactoryInfo().vendor, PFactoryInfo::kNameSize) == 0)
    return Fail(why, "the factory names no vendor");
  int effects = 0;
  for (const ClassRecord& r : c.module.Classes())
  {
    if (r.name.empty() || r.category.empty()) return Fail(why, "a class without a name or category");
    if (r.category != kVstAudioEffectClass) continue;
    ++effects;
    // An empty class vendor stands for the factory's.
    if (r.subCategories.empty() || r.version.empty())
      return Fail(why, "'" + r.name + "' lacks sub-categories or a version");
    if (r.cardinality != PClassInfo::kManyInstances) return Fail(why, "'" + r.name + "' is not kManyInstances");
  }
  if (effects != 1) return Fail(why, std::to_string(effects) + " audio-effect classes, expected 1");
  return true;
}

// Takes one component, and its controller if it has a separate one, through four rounds of
// initialize and terminate without creating them anew. Anything that survives only the first round
// shows up in a later one. The objects are its own, apart from the shared plug-in.
bool CheckReinitialisation(Context& c, std::string* why)
{
  IPluginFactory* factory = c.module.Factory();
  auto* component = CreateFrom<IComponent>(factory, c.plugin.Record().cid);
  if (!component) return Fail(why, "the factory made no component");
  TUID controllerId{};
  IEditController* controller = nullptr;
  if (component->getControllerClassId(controllerId) == kResultOk)
    controller = CreateFrom<IEditController>(factory, controllerId);
  bool ok = true;
  for (int round = 1; round <= 4 && ok; ++round)
  {
    const std::string where = " in round " + std::to_string(round);
    ok = component->initialize(SharedHostContext()) == kResultOk;
    if (!ok)
    {
      *why = "component initialize failed" + where;
      break;
    }
    // Without a separate controller the component itself is asked for the interface. That query
    // takes a reference in each round, which is given back below before the component is
    // terminated.
    IEditController* params = controller ? controller : Query<IEditController>(component);
    if (controller && controller->initialize(SharedHostContext()) != kResultOk)
      ok = Fail(why, "controller initialize failed" + where);
    else if (component->getBusCount(kAudio, kInput) < 1 || component->getBusCount(kAudio, kOutput) < 1)
      ok = Fail(why, "no audio buses" + where);
    else if (!params || params->getParameterCount() < 1)
      ok = Fail(why, "no parameters" + where);
    if (controller)
      controller->terminate();
    else if (params)
      params->release();
    component->terminate();
  }
  if (controller) controller->release();
  component->release();
  return ok;
}

bool CheckParameters(Context& c, std::string* why)
{
  IEditController* controller = c.plugin.Controller();
  // The record list is compared with the controller's own count, so an index that yielded no
  // record shows up as a difference.
  if (static_cast<int32>(c.plugin.Parameters().size()) != controller->getParameterCount())
    return Fail(why, "getParameterInfo refused some index below getParameterCount");
  std::set<ParamID> ids;
  for (const ParameterRecord& p : c.plugin.Parameters())
  {
    const std::string name = "'" + p.title + "' (#" + std::to_string(p.info.id) + ")";
    if (!ids.insert(p.info.id).second) return Fail(why, "parameter id " + std::to_string(p.info.id) + " twice");
    if (p.title.empty()) return Fail(why, "parameter #" + std::to_string(p.info.id) + " has no title");
    // Written as a negated range test so that NaN, which fails both comparisons, is reported too.
    if (!(p.info.defaultNormalizedValue >= 0.0 && p.info.defaultNormalizedValue <= 1.0))
      return Fail(why, name + ": default outside [0, 1]");
    if (p.info.stepCount < 0) return Fail(why, name + ": negative step count");
    if (p.info.flags & ParameterInfo::kIsReadOnly) continue;
    String128 text{};
    // A parameter that offers no text for its default has nothing to read back and is passed over.
    if (controller->getParamStringByValue(p.info.id, p.info.defaultNormalizedValue, text) != kResultOk) continue;
    ParamValue back = -1.0;
    if (controller->getParamValueByString(p.info.id, text, back) != kResultOk)
      return Fail(why, name + ": its default text \"" + ToUtf8(text, 128) + "\" is not read back");
    String128 again{};
    controller->getParamStringByValue(p.info.id, back, again);
    // Compares the texts, not the values, since a display may round: if 0.5004 is shown as "0.50"
    // and read back as 0.5, both show "0.50" and the parameter passes.
    if (ToUtf8(text, 128) != ToUtf8(again, 128))
      return Fail(why, name + ": \"" + ToUtf8(text, 128) + "\" reads back as \"" + ToUtf8(again, 128) + "\"");
  }
  return true;
}

// Offers each layout on the main input and output together. A plug-in may refuse with
// kResultFalse, except for stereo, but must still report a usable main arrangement afterwards; if
// it accepts, both buses must report the layout offered.
bool CheckArrangements(Context& c, std::string* why)
{
  struct Layout
  {
    const char* name;
    SpeakerArrangement arrangement;
  };
  static const Layout kLayouts[] = {{"mono", SpeakerArr::kMono},
                                    {"stereo", SpeakerArr::kStereo},
                                    {"3.0", SpeakerArr::k30Cine},
                                    {"4.0", SpeakerArr::k40Music},
                                    {"5.0", SpeakerArr::k50}};
  IAudioProcessor* processor = c.plugin.Processor();
  for (const Layout& layout : kLayouts)
  {
    std::vector<SpeakerArrangement> ins(c.plugin.InputBusChannels().size());
    std::vector<SpeakerArrangement> outs(c.plugin.OutputBusChannels().size());
    // Buses after the first are offered their present arrangement, so a refusal concerns the main
    // buses.
    for (size_t b = 1; b < ins.size(); ++b) processor->getBusArrangement(kInput, static_cast<int32>(b), ins[b]);
    for (size_t b = 1; b < outs.size(); ++b) processor->getBusArrangement(kOutput, static_cast<int32>(b), outs[b]);
    if (ins.empty() || outs.empty()) return Fail(why, "no main buses");
    ins[0] = outs[0] = layout.arrangement;
    const tresult r = processor->setBusArrangements(
        ins.data(), static_cast<int32>(ins.size()), outs.data(), static_cast<int32>(outs.size()));
    const std::string name = layout.name;
    if (r != kResultOk && r != kResultFalse) return Fail(why, name + " answered " + Text(r));
    if (name == "stereo" && r != kResultOk) return Fail(why, "stereo refused");
    SpeakerArrangement in = 0, out = 0;
    if (processor->getBusArrangement(kInput, 0, in) != kResultOk ||
        processor->getBusArrangement(kOutput, 0, out) != kResultOk || SpeakerArr::getChannelCount(out) < 1)
      return Fail(why, "no main bus arrangement after " + name);
    if (r == kResultOk && (in != layout.arrangement || out != layout.arrangement))
      return Fail(why, name + " accepted but not taken");
  }
  // Puts the plug-in back to stereo, as the layouts tried last are wider.
  return c.plugin.ConfigureBuses(2, why);
}

// Beginning a run is the whole test; no block is processed. The session is local to the loop body,
// so the 32-bit one is destroyed before the 64-bit one begins.
bool CheckActivation(Context& c, std::string* why)
{
  for (const int32 size : {kSample32, kSample64})
  {
    Session session(c.plugin);
    if (!session.Begin(size, why)) return false;
  }
  return true;
}

// Calls process with zero samples, which hosts do to pass parameter changes without audio. The
// session supplies the started state; the calls themselves go straight to the processor, because
// the bus pointers and counts must be odd in ways Session does not offer.
bool CheckFlush(Context& c, std::string* why)
{
  Session session(c.plugin);
  if (!session.Begin(kSample32, why)) return false;
  if (c.plugin.Parameters().empty()) return Fail(why, "no parameters");
  // Zeroed buffers have no channels and null channel pointers. The first stands for the input bus,
  // the second for the output bus.
  AudioBusBuffers empty[2] = {};
  session.Changes().Clear();
  // The point sits at offset 0 and carries the default value. It is handed over in the last case
  // only.
  session.Changes().AddPoint(c.plugin.Parameters()[0].info.id, 0, c.plugin.Parameters()[0].info.defaultNormalizedValue);
  struct Flush
  {
    const char* name;
    int32 buses;
    bool changes;
  };
  static const Flush kFlushes[] = {
      {"no buses", 0, false}, {"zero-channel buses", 1, false}, {"a parameter change", 0, true}};
  for (const Flush& f : kFlushes)
  {
    ProcessData data;
    data.processMode = kOffline;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.numInputs = data.numOutputs = f.buses;
    data.inputs = f.buses ? &empty[0] : nullptr;
    data.outputs = f.buses ? &empty[1] : nullptr;
    data.inputParameterChanges = f.changes ? &session.Changes() : nullptr;
    if (const tresult r = c.plugin.Processor()->process(data); r != kResultOk)
      return Fail(why, std::string("flush with ") + f.name + " answered " + Text(r));
  }
  return true;
}

// Blocks processed on a thread of their own, as hosts' audio threads do.
bool ProcessOnOtherThread(Context& c, int32 sampleSize, bool noise, std::string* why)
{
  Session session(c.plugin);
  if (!session.Begin(sampleSize, why)) return false;
  bool ok = true;
  // The thread writes ok and why, and this function reads them only after join, so no lock is
  // needed. A bad block ends the loop early; otherwise 100 blocks of 256 samples make 25600, a
  // little over half a second at 48000 Hz.
  std::thread audio([&] {
    for (int block = 0; block < 100 && ok; ++block) ok = session.Process(noise, false, why);
  });
  audio.join();
  return ok;
}

// Sends each writable parameter to its ends, its middle and its default while noise runs, and
// relies on Session::Process to catch output that is not finite. The default comes last, so a
// parameter is back there before the next one is tried.
bool CheckParameterChanges(Context& c, std::string* why)
{
  Session session(c.plugin);
  if (!session.Begin(kSample64, why)) return false;
  for (const ParameterRecord& p : c.plugin.Parameters())
  {
    if (p.info.flags & ParameterInfo::kIsReadOnly) continue;
    for (const double value : {0.0, 0.5, 1.0, p.info.defaultNormalizedValue})
    {
      // Clearing first keeps the previous value's point out of this block. The new point falls at
      // sample 128 of 256, so the change arrives inside a block, not at its edge.
      session.Changes().Clear();
      session.Changes().AddPoint(p.info.id, Session::kBlock / 2, value);
      // Only the first of four blocks carries the change; the other three let its effects develop.
      for (int block = 0; block < 4; ++block)
        if (!session.Process(true, block == 0, why))
        {
          *why = "'" + p.title + "' at " + std::to_string(value) + ": " + *why;
          return false;
        }
    }
  }
  return true;
}

// The values stand in the order of Parameters(), so an index into the result also finds the
// parameter's record.
std::vector<double> ControllerValues(PluginInstance& plugin)
{
  std::vector<double> values;
  for (const ParameterRecord& p : plugin.Parameters())
    values.push_back(plugin.Controller()->getParamNormalized(p.info.id));
  return values;
}

// Moves every writable parameter to `side` of its range (0.25 or 0.75).
bool SetAll(PluginInstance& plugin, double side, std::string* why)
{
  std::vector<ParameterSetting> settings;
  for (const ParameterRecord& p : plugin.Parameters())
    if (!(p.info.flags & ParameterInfo::kIsReadOnly)) settings.push_back({&p, side});
  return ApplySettings(plugin, settings, why);
}

// Saves at 0.25, moves away to 0.75, then loads. Without the move, a load that did nothing would
// pass.
bool CheckStateRoundTrip(Context& c, std::string* why)
{
  PresetData saved, again;
  if (!SetAll(c.plugin, 0.25, why)) return false;
  // The comparison uses what the controller reports, not 0.25 itself, so a parameter that snaps to
  // steps can pass. The match must then be exact.
  const std::vector<double> before = ControllerValues(c.plugin);
  if (!c.plugin.SaveState(&saved, why) || !SetAll(c.plugin, 0.75, why) || !c.plugin.LoadState(saved, why)) return false;
  const std::vector<double> after = ControllerValues(c.plugin);
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i])
      return Fail(why,
                  "'" + c.plugin.Parameters()[i].title + "' comes back as " + std::to_string(after[i]) + ", saved " +
                      std::to_string(before[i]));
  if (!c.plugin.SaveState(&again, why)) return false;
  // Saving the loaded state must give the same component bytes, which also covers data that no
  // parameter shows.
  if (again.componentState != saved.componentState) return Fail(why, "the state saved again differs");
  return true;
}

// Feeds the plug-in shortened copies of its own state. Each must be refused and must leave both
// the saved bytes and the controller's values as they were, so a half-applied state fails too.
bool CheckTruncatedState(Context& c, std::string* why)
{
  PresetData saved, again;
  if (!SetAll(c.plugin, 0.75, why) || !c.plugin.SaveState(&saved, why)) return false;
  const std::vector<double> before = ControllerValues(c.plugin);
  const std::vector<uint8_t>& bytes = saved.componentState;
  if (bytes.empty()) return Fail(why, "the component state is empty");
  // The query only finds out whether component and controller are one object, so its reference is
  // given back at once.
  IEditController* same = Query<IEditController>(c.plugin.Component());
  const bool separate = same == nullptr;
  if (same) same->release();
  // For a state of 100 bytes the cuts are 0, 1, 25 and 50 bytes.
  for (const size_t size : {size_t{0}, size_t{1}, bytes.size() / 4, bytes.size() / 2})
  {
    const std::string where = "the state cut to " + std::to_string(size) + " bytes";
    IBStream* stream = ReadStreamOf(bytes, size);
    const tresult component = c.plugin.Component()->setState(stream);
    // The component may have moved the read position, so the stream is rewound before the
    // controller reads it.
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    // A controller of its own reads the component's state too; one object
    // holding both has nothing more to read.
    const tresult controller = separate ? c.plugin.Controller()->setComponentState(stream) : kResultFalse;
    stream->release();
    if (component == kResultOk) return Fail(why, where + " was taken by the component");
    if (controller == kResultOk) return Fail(why, where + " was taken by the controller");
    if (!c.plugin.SaveState(&again, why)) return false;
    if (again.componentState != bytes || ControllerValues(c.plugin) != before)
      return Fail(why, where + " changed the values");
  }
  return true;
}

// Creates a view and asks about the platform without attaching it to a window.
bool CheckEditor(Context& c, std::string* why)
{
  IPlugView* view = c.plugin.Controller()->createView(ViewType::kEditor);
  if (!view) return Fail(why, "createView(\"editor\") answered no view");
  const tresult r = view->isPlatformTypeSupported(kViewPlatformType);
  // The question comes before the release, since the view may be gone after it. The release
  // answers the references left, which must be 0.
  const uint32 left = view->release();
  if (r != kResultTrue)
    return Fail(why, std::string("isPlatformTypeSupported(\"") + kViewPlatformType + "\") answered " + Text(r));
  if (left != 0) return Fail(why, "the view keeps " + std::to_string(left) + " reference(s) after the host's release");
  return true;
}

// A fresh instance set up the way a host does it and taken down again:
// every object the host made ends with no references left.
bool CheckReferences(Context& c, std::string* why)
{
  IPluginFactory* factory = c.module.Factory();
  auto* component = CreateFrom<IComponent>(factory, c.plugin.Record().cid);
  if (!component) return Fail(why, "the factory made no component");
  component->initialize(SharedHostContext());
  TUID controllerId{};
  IEditController* controller = nullptr;
  if (component->getControllerClassId(controllerId) == kResultOk)
    controller = CreateFrom<IEditController>(factory, controllerId);
  // Remembered because a combined object is initialized, connected and terminated once, through
  // the component. Its controller pointer is then just a second reference to the same object.
  const bool separate = controller != nullptr;
  if (!controller) controller = Query<IEditController>(component);
  if (!controller)
  {
    component->terminate();
    component->release();
    return Fail(why, "no edit controller");
  }
  if (separate) controller->initialize(SharedHostContext());
  IComponentHandler* handler = NewComponentHandler();
  controller->setComponentHandler(handler);
  auto* a = Query<IConnectionPoint>(component);
  auto* b = Query<IConnectionPoint>(controller);
  if (separate && a && b)
  {
    a->connect(b);
    b->connect(a);
  }
  auto* stream = new MemoryStream();
  component->getState(stream);
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  controller->setComponentState(stream);
  // The processor and the view are taken and given back at once, so that any reference the plug-in
  // fails to drop shows in the counts at the end.
  if (IAudioProcessor* processor = Query<IAudioProcessor>(component)) processor->release();
  if (IPlugView* view = controller->createView(ViewType::kEditor)) view->release();
  if (separate && a && b)
  {
    a->disconnect(b);
    b->disconnect(a);
  }
  // These queries added references even where nothing was connected, so they are released in every
  // case; otherwise the counts below would be too high.
  if (a) a->release();
  if (b) b->release();
  controller->setComponentHandler(nullptr);
  if (separate) controller->terminate();
  component->terminate();
  // Counted after terminate, when the plug-in should have let go, and before the host's own
  // releases, so 1 means that the host alone still holds the object.
  const uint32 handlerLeft = ReferenceCount(handler);
  const uint32 streamLeft = ReferenceCount(stream);
  // The controller goes first. For a combined object this release still leaves the component's
  // reference, which is why controllerLeft counts only for a separate controller, while
  // componentLeft must be 0 in both cases.
  const uint32 controllerLeft = controller->release();
  const uint32 componentLeft = component->release();
  handler->release();
  stream->release();
  if (handlerLeft != 1 || streamLeft != 1)
    return Fail(why, "the plug-in keeps the host's " + std::string(handlerLeft != 1 ? "component handler" : "stream"));
  if (componentLeft != 0 || (separate && controllerLeft != 0))
    return Fail(why,
                std::string("the ") + (componentLeft ? "component" : "controller") + " keeps " +
                    std::to_string(componentLeft ? componentLeft : controllerLeft) + " reference(s)");
  return true;
}

// One line of the report. run is a plain function pointer, so a lambda in the table must not
// capture anything.
struct Check
{
  const char* name;
  bool (*run)(Context&, std::string*);
};

const Check kChecks[] = {
    {"factory and class info", CheckClasses},
    {"terminate and initialize again", CheckReinitialisation},
    {"parameter info and text round trip", CheckParameters},
    {"bus arrangements mono to 5.0", CheckArrangements},
    {"set-up, activation, processing state", CheckActivation},
    {"flush calls", CheckFlush},
    {"silence, 32-bit, audio thread",
     [](Context& c, std::string* why) { return ProcessOnOtherThread(c, kSample32, false, why); }},
    {"noise, 32-bit, audio thread",
     [](Context& c, std::string* why) { return ProcessOnOtherThread(c, kSample32, true, why); }},
    {"silence, 64-bit, audio thread",
     [](Context& c, std::string* why) { return ProcessOnOtherThread(c, kSample64, false, why); }},
    {"noise, 64-bit, audio thread",
     [](Context& c, std::string* why) { return ProcessOnOtherThread(c, kSample64, true, why); }},
    {"parameter changes at 0, 0.5, 1", CheckParameterChanges},
    {"state round trip", CheckStateRoundTrip},
    {"truncated state refused", CheckTruncatedState},
    {"editor view and platform type", CheckEditor},
    {"references released", CheckReferences},
};

}  // namespace

// Uses just the bundle and class name from the options. A plug-in that cannot be loaded is
// reported on stdout in the same form as a check, with totals of 0 passed and 1 failed.
int RunConformance(const HostOptions& options)
{
  std::string error;
  PluginModule module;
  PluginInstance plugin;
  const ClassRecord* record = nullptr;
  if (!module.Load(options.bundle, &error) || !(record = module.FindAudioEffect(options.className, &error)) ||
      !plugin.Create(module, *record, &error))
  {
    std::printf("load: FAILED: %s\n0 passed, 1 failed\n", error.c_str());
    return kExitFailure;
  }
  Context context{module, plugin};
  int passed = 0, failed = 0;
  // A failed check does not stop the ones after it, and each starts with an empty reason.
  for (const Check& check : kChecks)
  {
    std::string why;
    if (check.run(context, &why))
    {
      ++passed;
      std::printf("%s: ok\n", check.name);
    }
    else
    {
      ++failed;
      std::printf("%s: FAILED: %s\n", check.name, why.c_str());
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? kExitOk : kExitFailure;
}

}  // namespace vst3host
