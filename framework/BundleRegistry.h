// Process-wide map from a bundle identifier to the bundle folder on disk (the
// NAME.vst3 folder that holds Contents/). The module entry registers its own
// bundle; the editor finds its pictures through the identifier.
#pragma once

#include "util/stringbuf.h"

// Registers (or replaces) the folder of `identifier`. False for a null or
// empty argument or when memory ran out.
bool RegisterBundle(const char* identifier, const char* bundleFolder);
// Forgets `identifier`; unknown identifiers are ignored.
void UnregisterBundle(const char* identifier);
// Copies the folder of `identifier` into *folder; false (folder untouched)
// when the identifier is not registered.
bool FindBundleFolder(const char* identifier, StringBuf* folder);
