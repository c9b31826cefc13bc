// IEffectCLAP, parameters: what the host reads of them (info, values,
// texts; no lock: IParam values and the host bypass are atomics), the
// host's value events applied or kept, flush, and the editor's edits queued
// for the host and sent as output events.
#include <clap/ext/params.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/clap/IEffectCLAP.h"

namespace {

constexpr const char* kBypassName = "Bypass";
constexpr const char* kBypassTexts[] = {"Off", "On"};
const ParamTexts kBypassParamTexts{nullptr, kBypassTexts, 2};
const ParamTexts kNoTexts{};

}  // namespace

uint32_t IEffectCLAP::ParamCount() const
{
  // The bypass, where there is one, takes the index after the last plug-in parameter: with 5
  // parameters, index 5 and a count of 6.
  return static_cast<uint32_t>(NParams() + (HasBypassParam() ? 1 : 0));
}

bool IEffectCLAP::ParamInfo(uint32_t index, clap_param_info_t* info) const
{
  if (!info || index >= ParamCount()) return false;
  std::memset(info, 0, sizeof(*info));
  if (index == static_cast<uint32_t>(NParams()))
  {
    info->id = kBypassParamID;
    info->flags = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_AUTOMATABLE;
    std::snprintf(info->name, sizeof(info->name), "%s", kBypassName);
    info->min_value = 0.0;
    info->max_value = 1.0;
    info->default_value = 0.0;
    return true;
  }
  const IParam* param = GetParam(static_cast<int>(index));
  info->id = index;
  info->flags = param->GetCanAutomate() ? CLAP_PARAM_IS_AUTOMATABLE : 0;
  if (param->Type() != IParam::kTypeDouble) info->flags |= CLAP_PARAM_IS_STEPPED;
  std::snprintf(info->name, sizeof(info->name), "%s", param->GetNameForHost());
  std::snprintf(info->module, sizeof(info->module), "%s", param->GetParamGroupForHost());
  info->min_value = param->GetMin();
  info->max_value = param->GetMax();
  info->default_value = param->GetDefault();
  return true;
}

bool IEffectCLAP::ParamValue(uint32_t id, double* value) const
{
  if (!value) return false;
  if (id == kBypassParamID && HasBypassParam())
  {
    *value = HostBypassed() ? 1.0 : 0.0;
    return true;
  }
  if (!IsPlugParamID(id)) return false;
  *value = GetParam(static_cast<int>(id))->Value();
  return true;
}

bool IEffectCLAP::ParamValueToText(uint32_t id, double value, char* display, uint32_t size) const
{
  if (!display || size < 1 || !std::isfinite(value)) return false;
  const int room = size > 4096 ? 4096 : static_cast<int>(size);
  // snprintf's count leaves out the terminator: "Off" counts 3, so a size of 4 fits, while a size
  // of 3 returns false with the text cut to "Of".
  if (id == kBypassParamID && HasBypassParam())
  {
    // The threshold the processing applies.
    return std::snprintf(display, static_cast<size_t>(room), "%s", kBypassTexts[value > 0.5 ? 1 : 0]) < room;
  }
  if (!IsPlugParamID(id)) return false;
  const ParamTexts& texts = mParamTexts ? mParamTexts[id] : kNoTexts;
  return ParamText::Format(*GetParam(static_cast<int>(id)), texts, value, display, room);
}

bool IEffectCLAP::ParamTextToValue(uint32_t id, const char* display, double* value) const
{
  if (!display || !value) return false;
  if (id == kBypassParamID && HasBypassParam())
  {
    // A temporary 0-to-1 integer parameter lets the bypass texts go through the same parser as the
    // plug-in's own.
    IParam toggle;
    toggle.InitInt(kBypassName, 0, 0, 1);
    return ParamText::Parse(toggle, kBypassParamTexts, display, value);
  }
  if (!IsPlugParamID(id)) return false;
  const ParamTexts& texts = mParamTexts ? mParamTexts[id] : kNoTexts;
  return ParamText::Parse(*GetParam(static_cast<int>(id)), texts, display, value);
}

// ---------------------------------------------------------------------------
// The host's values

bool IEffectCLAP::ReadValueEvent(const clap_event_header_t* event, uint32_t* id, double* value)
{
  // The size is tested before the cast, since a shorter event would be read past its end.
  if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE ||
      event->size < sizeof(clap_event_param_value_t))
    return false;
  const auto* e = reinterpret_cast<const clap_event_param_value_t*>(event);
  if (!std::isfinite(e->value)) return false;
  *id = e->param_id;
  *value = e->value;
  return true;
}

// The caller holds the mutex. Ids that are neither the bypass nor a plug-in parameter are ignored.
void IEffectCLAP::ApplyValue(uint32_t id, double value)
{
  if (id == kBypassParamID && HasBypassParam())
  {
    // 0.5 is still off and 0.51 is on. The atomic copy lets HostBypassed answer without the mutex.
    mIsBypassed = value > 0.5;
    mHostBypass.store(mIsBypassed, std::memory_order_relaxed);
    return;
  }
  if (!IsPlugParamID(id)) return;
  const int idx = static_cast<int>(id);
  IParam* param = GetParam(idx);
  param->Set(param->Stepped(value));
  // Runs after Set, so an open editor gets the value the parameter now holds, not the raw one from
  // the host.
  if (mGraphics) mGraphics->SetParameterFromPlug(idx, param->GetNormalized(), true);
  OnParamChange(idx);
}

// With 5 parameters, ids 0 to 4 use their own slot, the bypass uses slot 5 and any other id gives
// -1.
int IEffectCLAP::KeptSlot(uint32_t id) const
{
  if (IsPlugParamID(id)) return static_cast<int>(id);
  if (id == kBypassParamID && HasBypassParam()) return NParams();
  return -1;
}

void IEffectCLAP::KeepValue(uint32_t id, double value)
{
  const int slot = KeptSlot(id);
  // Init refuses an object whose slots could not be had.
  if (slot < 0 || slot >= mKeptValues.GetSize() || slot >= mKeptFlags.GetSize()) return;
  // A second value for the same slot overwrites the first, so the storage stays fixed however many
  // events arrive.
  mKeptValues.Get()[slot] = value;
  mKeptFlags.Get()[slot] = 1;
  mHasKept = true;
}

void IEffectCLAP::ApplyKeptValues()
{
  if (!mHasKept) return;
  mHasKept = false;
  // Goes by slot, not by order of arrival; the bypass, in the last slot, comes last.
  for (int slot = 0, n = mKeptFlags.GetSize(); slot < n; ++slot)
    if (mKeptFlags.Get()[slot])
    {
      mKeptFlags.Get()[slot] = 0;
      ApplyValue(slot < NParams() ? static_cast<uint32_t>(slot) : kBypassParamID, mKeptValues.Get()[slot]);
    }
}

void IEffectCLAP::TakeEvents(const clap_input_events_t* in, bool ownsMutex)
{
  const uint32_t nEvents = in && in->size && in->get ? in->size(in) : 0;
  for (uint32_t i = 0; i < nEvents; ++i)
  {
    uint32_t id = 0;
    double value = 0.0;
    if (!ReadValueEvent(in->get(in, i), &id, &value)) continue;
    if (ownsMutex)
      ApplyValue(id, value);
    else
      KeepValue(id, value);
  }
}

void IEffectCLAP::Flush(const clap_input_events_t* in, const clap_output_events_t* out)
{
  if (mActive)
  {
    // The audio thread, between blocks: the rule of process.
    RecursiveMutex::TryLock lock(mMutex);
    if (lock.Owns())
    {
      // Kept values are older than those in `in`, so they go first; the other order would let an
      // old value overwrite a new one.
      ApplyKeptValues();
      mBlockBypassed = mIsBypassed;
    }
    // If the try failed, the events are kept, and the next call that gets the mutex applies them.
    TakeEvents(in, lock.Owns());
  }
  else
  {
    // The main thread: no block runs.
    RecursiveMutex::Lock lock(mMutex);
    ApplyKeptValues();
    TakeEvents(in, true);
  }
  // Both locks are out of scope here, so the host's try_push runs without the mutex.
  SendEdits(out);
}

void IEffectCLAP::RescanHostValues() const
{
  // LoadState calls this once the new values are in place and the mutex is released, so the host
  // reads the restored ones.
  if (mHostParams && mHostParams->rescan) mHostParams->rescan(mHost, CLAP_PARAM_RESCAN_VALUES);
}

// ---------------------------------------------------------------------------
// The editor's edits, to the host

void IEffectCLAP::RequestFlush() const
{
  // The host then calls flush, or carries the edits with its next block.
  if (mHostParams && mHostParams->request_flush) mHostParams->request_flush(mHost);
}

void IEffectCLAP::BeginInformHostOfParamChange(int paramIdx)
{
  mEdits.Push({ClapEditQueue::Kind::kBegin, paramIdx, 0.0});
  RequestFlush();
}

void IEffectCLAP::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  // The editor works in normalized values and the host in plain ones, so the conversion happens
  // before queueing.
  mEdits.Push({ClapEditQueue::Kind::kValue, paramIdx, param->Stepped(param->GetNonNormalized(normalizedValue))});
  RequestFlush();
}

void IEffectCLAP::EndInformHostOfParamChange(int paramIdx)
{
  mEdits.Push({ClapEditQueue::Kind::kEnd, paramIdx, 0.0});
  RequestFlush();
}

void IEffectCLAP::SendEdits(const clap_output_events_t* out)
{
  // Returning before any Pop leaves the edits queued for a later call with a usable list.
  if (!out || !out->try_push) return;
  auto sendValue = [&](int paramIdx, double value) {
    clap_event_param_value_t e{};
    // The time of 0 places each edit at the block's first frame; they are pushed in queue order,
    // so a gesture's begin, values and end keep their sequence.
    e.header = {sizeof(e), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = static_cast<clap_id>(paramIdx);
    // In CLAP, -1 matches any note, port, channel and key, so the value applies to the whole
    // parameter.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    out->try_push(out, &e.header);
  };
  auto sendGesture = [&](int paramIdx, uint16_t type) {
    clap_event_param_gesture_t g{};
    g.header = {sizeof(g), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    g.param_id = static_cast<clap_id>(paramIdx);
    out->try_push(out, &g.header);
  };
  ClapEditQueue::Edit edit;
  while (mEdits.Pop(&edit))
  {
    if (edit.kind == ClapEditQueue::Kind::kValue)
      sendValue(edit.paramIdx, edit.value);
    else
      sendGesture(
          edit.paramIdx,
          edit.kind == ClapEditQueue::Kind::kBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END);
  }
  // The mark yields only an index, so the parameter's current value is sent, after the queued
  // edits; a negative index ends the loop.
  for (int idx = mEdits.TakeMarked(); idx >= 0; idx = mEdits.TakeMarked())
    if (const IParam* param = GetParam(idx)) sendValue(idx, param->Value());
}
