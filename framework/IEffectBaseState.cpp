// Parameter chunk and preset slots of the plug-in base.
#include <cstdio>
#include <cstring>

#include "framework/IEffectBase.h"

bool IEffectBase::SerializeParams(ByteChunk* pChunk)
{
  if (!pChunk) return false;
  // The room is made before the mutex is taken, so the appends under it
  // allocate nothing.
  if (!pChunk->Reserve(NParams() * static_cast<int>(sizeof(double)))) return false;
  RecursiveMutex::Lock lock(mMutex);
  for (int i = 0, n = NParams(); i < n; ++i)
  {
    const double value = GetParam(i)->Value();
    // Put reports 0 when the chunk could not grow, so a chunk that already
    // held bytes cannot hide a lost value.
    if (pChunk->Put(&value) <= 0) return false;
  }
  return true;
}

int IEffectBase::UnserializeParams(ByteChunk* pChunk, int startPos)
{
  RecursiveMutex::Lock lock(mMutex);
  int pos = startPos;
  if (pos >= 0)
  {
    const int size = pChunk ? pChunk->Size() : 0;
    for (int i = 0, n = NParams(); i < n; ++i)
    {
      double value = 0.0;
      if (pos <= size - static_cast<int>(sizeof(double)))
        pos = pChunk->Get(&value, pos);
      else
        pos = -1;
      // Set clamps to the range and ignores NaN (the value stays as it was).
      GetParam(i)->Set(value);
      if (pos < 0) break;
    }
  }
  for (int i = 0, n = NParams(); i < n; ++i) OnParamChange(i);
  return pos;
}

void IEffectBase::MakeDefaultPreset(const char* name, int nPresets)
{
  if (!name) name = "Empty";
  for (int k = 0; k < nPresets; ++k)
  {
    IPreset* slot = nullptr;
    for (int i = 0, n = NPresets(); i < n && !slot; ++i)
      if (!mPresets.Get(i)->mInitialized) slot = mPresets.Get(i);
    if (!slot) return;  // every slot is taken
    slot->mInitialized = true;
    slot->SetName(name);
    SerializeState(&slot->mChunk);
  }
}

bool IEffectBase::RestorePreset(int idx)
{
  IPreset* slot = mPresets.Get(idx);
  if (!slot) return false;

  if (!slot->mInitialized)
  {
    int n = 1;
    for (int i = 0, count = NPresets(); i < count; ++i)
      if (std::strstr(mPresets.Get(i)->mName, "user preset")) ++n;
    slot->mInitialized = true;
    char name[IPreset::kMaxNameLen];
    std::snprintf(name, sizeof(name), "%s %d", "user preset", n);
    slot->SetName(name);
    if (!SerializeState(&slot->mChunk)) return false;
  }
  else if (UnserializeState(&slot->mChunk, 0) <= 0)
    return false;

  mCurrentPresetIdx = idx;
  PresetsChangedByHost();
  RedrawParamControls();
  return true;
}

const char* IEffectBase::GetPresetName(int idx) const
{
  const IPreset* slot = mPresets.Get(idx);
  return slot ? slot->mName : "";
}
