#pragma once
// The file this module was loaded from, asked of the platform.

namespace VST3Module {

// Writes the module file's full path as UTF-8 with '/' between folders into
// path (size bytes, terminated). False when the platform does not say or the
// path does not fit; path is then unspecified.
bool QueryModuleFilePath(char* path, int size);

}  // namespace VST3Module
