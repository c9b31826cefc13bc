/*
 * Drives one plug-in object through its life: Create builds component, processor and controller
 * and caches the parameter list and bus widths, the other methods work on those, and Destroy takes
 * everything down. Create must have succeeded before parameters, buses or state are used, because
 * those methods call the interface pointers without checking them. Parameter values cross to the
 * controller as normalized 0 to 1 numbers, and state moves through memory streams that are rewound
 * before each reader.
 */
#include "tools/host/PluginInstance.h"

#include "tools/host/HostContext.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Nulling the pointer makes a repeated call do nothing, which lets Destroy run on a partly built
// instance or twice in a row.
template <typename T>
void ReleaseAndClear(T*& p)
{
  if (p)
  {
    p->release();
    p = nullptr;
  }
}

// A successful queryInterface hands over a reference, so each non-null result has to be released
// by whoever asked for it.
template <typename T>
T* Query(FUnknown* object)
{
  T* result = nullptr;
  if (object && object->queryInterface(T::iid, reinterpret_cast<void**>(&result)) == kResultOk) return result;
  return nullptr;
}

std::string ResultText(tresult r)
{
  switch (r)
  {
    case kResultOk: return "kResultOk";
    case kResultFalse: return "kResultFalse";
    case kNotImplemented: return "kNotImplemented";
    case kNoInterface: return "kNoInterface";
    case kInvalidArgument: return "kInvalidArgument";
    case kInternalError: return "kInternalError";
    case kNotInitialized: return "kNotInitialized";
    case kOutOfMemory: return "kOutOfMemory";
    default: return std::to_string(r);
  }
}

std::string Num(double v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Above stereo, the lowest `channels` speaker bits are set: 6 gives (1 << 6) - 1 = 0x3F, six
// speakers. Mono has a speaker bit of its own and cannot come from that formula. The limit of 63
// keeps the shift inside the 64-bit type.
SpeakerArrangement ArrangementFor(int channels)
{
  if (channels == 1) return SpeakerArr::kMono;
  if (channels == 2) return SpeakerArr::kStereo;
  if (channels <= 0 || channels > 63) return SpeakerArr::kEmpty;
  return (static_cast<SpeakerArrangement>(1) << channels) - 1;
}

bool StreamBytes(MemoryStream* stream, std::vector<uint8_t>* bytes)
{
  const TSize size = stream->getSize();
  const auto* data = reinterpret_cast<const uint8_t*>(stream->getData());
  // An empty stream is a valid, empty state; only a size without data counts as a failure.
  if (size > 0 && !data) return false;
  bytes->assign(data, data + size);
  return true;
}

// The caller owns the one reference of the returned stream.
MemoryStream* StreamOf(const std::vector<uint8_t>& bytes)
{
  auto* stream = new MemoryStream();
  int32 written = 0;
  if (!bytes.empty()) stream->write(const_cast<uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
  // Writing leaves the position at the end, where a reader would find nothing.
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  return stream;
}

}  // namespace

std::string ToUtf8(const TChar* text, int maxUnits)
{
  std::string out;
  for (int i = 0; i < maxUnits && text[i]; ++i)
  {
    uint32_t c = static_cast<uint16_t>(text[i]);
    // Joins a surrogate pair into one code point and skips its second half: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes below.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
    {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(text[i + 1]) - 0xDC00);
      ++i;
    }
    if (c < 0x80)
      out += static_cast<char>(c);
    else if (c < 0x800)
    {
      // The lead byte holds the top bits and each following byte six more: 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

PluginInstance::~PluginInstance()
{
  Destroy();
}

// Undoes Create step by step, each step guarded by its own pointer or flag, so it also serves as
// the cleanup for a Create that stopped midway. The two sides are disconnected while both are
// still alive, and the handler is released only after the controller has been told to drop it.
void PluginInstance::Destroy()
{
  if (mConnected)
  {
    auto* a = Query<IConnectionPoint>(mComponent);
    auto* b = Query<IConnectionPoint>(mController);
    if (a && b)
    {
      a->disconnect(b);
      b->disconnect(a);
    }
    ReleaseAndClear(a);
    ReleaseAndClear(b);
    mConnected = false;
  }
  if (mController)
  {
    mController->setComponentHandler(nullptr);
    // When one object is both component and controller, terminating it here as well as below would
    // end it twice.
    if (mSeparateController) mController->terminate();
    ReleaseAndClear(mController);
  }
  ReleaseAndClear(mProcessor);
  if (mComponent)
  {
    mComponent->terminate();
    ReleaseAndClear(mComponent);
  }
  ReleaseAndClear(mHandler);
  // The shared context belongs to the process, so it is forgotten here and not released.
  mHostContext = nullptr;
  mSeparateController = false;
  mParameters.clear();
  mInputChannels.clear();
  mOutputChannels.clear();
}

bool PluginInstance::Create(PluginModule& module, const ClassRecord& record, std::string* error)
{
  // Lets one instance be used for several classes in turn.
  Destroy();
  mRecord = record;
  mHostContext = SharedHostContext();
  mHandler = NewComponentHandler();
  // The factory gets the context before it creates anything, so objects can rely on it from the
  // start.
  module.SetHostContext(mHostContext);

  IPluginFactory* factory = module.Factory();
  void* object = nullptr;
  const tresult created = factory->createInstance(record.cid, IComponent::iid, &object);
  mComponent = static_cast<IComponent*>(object);
  if (created != kResultOk || !mComponent)
  {
    mComponent = nullptr;
    *error = "the factory could not create '" + record.name + "' (" + ResultText(created) + ")";
    return false;
  }
  const tresult initialized = mComponent->initialize(mHostContext);
  // A component that failed to initialise is released without terminate, which pairs only with a
  // successful initialize.
  if (initialized != kResultOk)
  {
    ReleaseAndClear(mComponent);
    *error = "'" + record.name + "' failed to initialise (" + ResultText(initialized) + ")";
    return false;
  }
  mProcessor = Query<IAudioProcessor>(mComponent);
  if (!mProcessor)
  {
    *error = "'" + record.name + "' is no audio processor (no IAudioProcessor)";
    Destroy();
    return false;
  }

  // A component that also implements the controller interface is used as it is. Otherwise it names
  // a controller class, which the same factory then creates and this code must initialise itself.
  mController = Query<IEditController>(mComponent);
  if (!mController)
  {
    TUID controllerId{};
    if (mComponent->getControllerClassId(controllerId) == kResultOk)
    {
      object = nullptr;
      if (factory->createInstance(controllerId, IEditController::iid, &object) == kResultOk && object)
      {
        mController = static_cast<IEditController*>(object);
        if (mController->initialize(mHostContext) != kResultOk)
        {
          // Cleared before Destroy runs, so that Destroy makes no calls on a controller that never
          // initialised.
          ReleaseAndClear(mController);
          *error = "the edit controller of '" + record.name + "' failed to initialise";
          Destroy();
          return false;
        }
        // Set only after initialize succeeded, because Destroy takes it as the sign that the
        // controller needs its own terminate.
        mSeparateController = true;
      }
    }
  }
  if (!mController)
  {
    *error = "'" + record.name + "' has no edit controller";
    Destroy();
    return false;
  }
  mController->setComponentHandler(mHandler);

  if (mSeparateController)
  {
    auto* a = Query<IConnectionPoint>(mComponent);
    auto* b = Query<IConnectionPoint>(mController);
    // Both sides must offer a connection point; if either does not, the pair runs unconnected and
    // Create still succeeds.
    if (a && b)
    {
      a->connect(b);
      b->connect(a);
      mConnected = true;
    }
    ReleaseAndClear(a);
    ReleaseAndClear(b);

    // The controller starts from what the component holds.
    auto* stream = new MemoryStream();
    if (mComponent->getState(stream) == kResultOk)
    {
      // getState left the position at the end of what it wrote.
      stream->seek(0, IBStream::kIBSeekSet, nullptr);
      mController->setComponentState(stream);
    }
    stream->release();
  }

  ReadParameters();
  ReadBusChannels();
  return true;
}

void PluginInstance::ReadParameters()
{
  mParameters.clear();
  const int32 count = mController->getParameterCount();
  for (int32 i = 0; i < count; ++i)
  {
    ParameterRecord p;
    // A parameter that gives no info is skipped, so a position in mParameters can differ from the
    // plug-in's own index; later calls go by info.id.
    if (mController->getParameterInfo(i, p.info) != kResultOk) continue;
    p.title = ToUtf8(p.info.title, 128);
    p.units = ToUtf8(p.info.units, 128);
    mParameters.push_back(p);
  }
}

void PluginInstance::ReadBusChannels()
{
  mInputChannels.clear();
  mOutputChannels.clear();
  for (int dir = 0; dir < 2; ++dir)
  {
    const BusDirection direction = dir == 0 ? kInput : kOutput;
    std::vector<int>& channels = dir == 0 ? mInputChannels : mOutputChannels;
    const int32 count = mComponent->getBusCount(kAudio, direction);
    for (int32 b = 0; b < count; ++b)
    {
      // The arrangement is asked first and the bus info serves as fallback, so each bus adds one
      // entry and the vector index stays equal to the bus index.
      SpeakerArrangement arr = 0;
      if (mProcessor->getBusArrangement(direction, b, arr) == kResultOk)
        channels.push_back(SpeakerArr::getChannelCount(arr));
      else
      {
        BusInfo info{};
        mComponent->getBusInfo(kAudio, direction, b, info);
        channels.push_back(info.channelCount);
      }
    }
  }
}

const ParameterRecord* PluginInstance::FindParameter(const std::string& key, std::string* error) const
{
  // A lone "#" is treated as a title. Once a key is taken as an ID, a miss is an error and titles
  // are not tried.
  if (key.size() > 1 && key[0] == '#')
  {
    char* end = nullptr;
    // Base 0 reads the usual C prefixes, so "#16" and "#0x10" both name ID 16. The check for the
    // end of the text rejects "#16x".
    const unsigned long long id = std::strtoull(key.c_str() + 1, &end, 0);
    if (*end == '\0')
      for (const ParameterRecord& p : mParameters)
        if (p.info.id == id) return &p;
    *error = "the plug-in has no parameter with ID '" + key.substr(1) + "'";
    return nullptr;
  }
  std::vector<const ParameterRecord*> matches;
  for (const ParameterRecord& p : mParameters)
    if (p.title == key) matches.push_back(&p);
  if (matches.size() > 1)
  {
    std::vector<const ParameterRecord*> ordinary;
    for (const ParameterRecord* p : matches)
      if (!(p->info.flags & ParameterInfo::kIsBypass)) ordinary.push_back(p);
    if (ordinary.size() == 1) return ordinary[0];
    std::string ids;
    // Lists the IDs in the form this method accepts as a key, such as "#3, #7", so one can be
    // passed straight back.
    for (const ParameterRecord* p : matches) ids += (ids.empty() ? "#" : ", #") + std::to_string(p->info.id);
    *error = "parameter title '" + key + "' is ambiguous; name one of " + ids;
    return nullptr;
  }
  if (matches.empty())
  {
    *error = "unknown parameter '" + key + "' (see the list command for the titles)";
    return nullptr;
  }
  return matches[0];
}

const ParameterRecord* PluginInstance::BypassParameter() const
{
  for (const ParameterRecord& p : mParameters)
    if (p.info.flags & ParameterInfo::kIsBypass) return &p;
  return nullptr;
}

std::string PluginInstance::DisplayText(const ParameterRecord& p, double normalized) const
{
  String128 text{};
  // A value the controller cannot express as text gives an empty string, not an error.
  if (mController->getParamStringByValue(p.info.id, normalized, text) != kResultOk) return "";
  return ToUtf8(text, 128);
}

double PluginInstance::ToPlain(const ParameterRecord& p, double normalized) const
{
  return mController->normalizedParamToPlain(p.info.id, normalized);
}

bool PluginInstance::PlainToNormalized(const ParameterRecord& p, double plain, double* normalized,
                                       std::string* error) const
{
  // The plain range comes from converting both ends, and sorting them copes with a parameter whose
  // plain value falls as the normalized one rises.
  const double a = ToPlain(p, 0.0);
  const double b = ToPlain(p, 1.0);
  const double lo = std::fmin(a, b);
  const double hi = std::fmax(a, b);
  // Allows for rounding in the conversions: a range of 0 to 20000 gets a slack of 0.00002, and
  // ranges narrower than 1 get 1e-9.
  const double slack = 1e-9 * std::fmax(1.0, hi - lo);
  // The finite test has to be there because NaN makes both comparisons false and would pass as in
  // range.
  if (!std::isfinite(plain) || plain < lo - slack || plain > hi + slack)
  {
    *error = "value " + Num(plain) + " is out of range for '" + p.title + "' (" + Num(lo) + " .. " + Num(hi) + ")";
    return false;
  }
  // A plain value inside the slack may convert to slightly below 0 or above 1, so the result is
  // clamped before it is handed out.
  const double n = mController->plainParamToNormalized(p.info.id, plain);
  if (!std::isfinite(n))
  {
    *error = "the plug-in cannot convert " + Num(plain) + " for '" + p.title + "'";
    return false;
  }
  *normalized = std::fmin(1.0, std::fmax(0.0, n));
  return true;
}

bool PluginInstance::ConfigureBuses(int channels, std::string* error)
{
  if (mInputChannels.empty() || mOutputChannels.empty())
  {
    *error = "'" + mRecord.name + "' has no audio " + (mInputChannels.empty() ? "input" : "output") + " bus";
    return false;
  }
  std::vector<SpeakerArrangement> ins(mInputChannels.size()), outs(mOutputChannels.size());
  // Bus 0 gets the requested width without being asked. The others repeat their present
  // arrangement, or one built from the cached channel count when the plug-in does not report it.
  for (size_t b = 0; b < ins.size(); ++b)
    if (b == 0 || mProcessor->getBusArrangement(kInput, static_cast<int32>(b), ins[b]) != kResultOk)
      ins[b] = ArrangementFor(b == 0 ? channels : mInputChannels[b]);
  for (size_t b = 0; b < outs.size(); ++b)
    if (b == 0 || mProcessor->getBusArrangement(kOutput, static_cast<int32>(b), outs[b]) != kResultOk)
      outs[b] = ArrangementFor(b == 0 ? channels : mOutputChannels[b]);

  const tresult r = mProcessor->setBusArrangements(
      ins.data(), static_cast<int32>(ins.size()), outs.data(), static_cast<int32>(outs.size()));
  // Success is judged by the widths read back here, not by the answer in `r`, which only goes into
  // the message. The caches therefore match the plug-in even when this method fails.
  ReadBusChannels();
  if (MainInputChannels() != channels || mOutputChannels[0] != channels)
  {
    *error = "'" + mRecord.name + "' does not take " + std::to_string(channels) + " channel(s) in and out (" +
             "setBusArrangements answered " + ResultText(r) + ")";
    return false;
  }
  // Only the main buses are activated here; the others are left as they were.
  mComponent->activateBus(kAudio, kInput, 0, true);
  mComponent->activateBus(kAudio, kOutput, 0, true);
  return true;
}

bool PluginInstance::SaveState(PresetData* preset, std::string* error) const
{
  *preset = PresetData();
  // LoadState compares this ID with its own class and refuses a preset made by another.
  preset->classId = ClassIdToHex(mRecord.cid);
  auto* component = new MemoryStream();
  const tresult r = mComponent->getState(component);
  const bool copied = r == kResultOk && StreamBytes(component, &preset->componentState);
  component->release();
  if (!copied)
  {
    *error = "'" + mRecord.name + "' could not save its component state (" + ResultText(r) + ")";
    return false;
  }
  auto* controller = new MemoryStream();
  // Controller state is optional: a controller that returns none does not fail the save.
  if (mController->getState(controller) == kResultOk)
    preset->hasControllerState = StreamBytes(controller, &preset->controllerState);
  controller->release();
  return true;
}

bool PluginInstance::LoadState(const PresetData& preset, std::string* error)
{
  if (preset.classId != ClassIdToHex(mRecord.cid))
  {
    *error = "the preset belongs to class " + preset.classId + ", not to '" + mRecord.name + "' (" +
             ClassIdToHex(mRecord.cid) + ")";
    return false;
  }
  MemoryStream* component = StreamOf(preset.componentState);
  const tresult r = mComponent->setState(component);
  if (r != kResultOk)
  {
    component->release();
    *error = "'" + mRecord.name + "' refused the preset's component state (" + ResultText(r) + ")";
    return false;
  }
  // The component has just read the stream, and the controller needs the same bytes from the
  // start. It gets them before its own state, so that its own state has the last word.
  component->seek(0, IBStream::kIBSeekSet, nullptr);
  mController->setComponentState(component);
  component->release();
  if (preset.hasControllerState)
  {
    MemoryStream* controller = StreamOf(preset.controllerState);
    const tresult c = mController->setState(controller);
    controller->release();
    // A controller that keeps no state of its own may answer kNotImplemented, which is no reason
    // to reject the preset.
    if (c != kResultOk && c != kNotImplemented)
    {
      *error = "'" + mRecord.name + "' refused the preset's controller state (" + ResultText(c) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace vst3host
