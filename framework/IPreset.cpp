/*
 * Stores a slot's name, cut to fit its fixed-size field.
 */
#include "framework/IPreset.h"

#include "framework/TextCopy.h"

void IPreset::SetName(const char* name)
{
  CopyText(mName, kMaxNameLen, name);
}
