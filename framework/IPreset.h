// One preset slot: a name and a parameter chunk.
#pragma once

#include "framework/Containers.h"

struct IPreset
{
  static constexpr int kMaxNameLen = 256;  // 255 characters and the NUL

  bool mInitialized = false;
  char mName[kMaxNameLen];
  ByteChunk mChunk;

  IPreset() { SetName("empty"); }

  // Copies the name, cut at a character boundary when too long.
  void SetName(const char* name);
};
