// What a CLAP module's entry does at init and deinit: the module file's path
// (which the host hands to init) names the folder beside it that holds the
// editor's pictures (<folder>/Contents/Resources), registered under the
// plug-in's bundle identifier while the module is initialised.
#pragma once

#include "util/stringbuf.h"

namespace ClapModule {

// The folder of the module file at `modulePath` ('/' or '\' between
// folders); false for a path without one.
bool FolderOfModule(const char* modulePath, StringBuf* folder);

// init: registers the folder for `bundleIdentifier`; false when the path
// names no folder or memory ran out. Hosts call init once per load.
bool Init(const char* modulePath, const char* bundleIdentifier);
void Deinit();

}  // namespace ClapModule
