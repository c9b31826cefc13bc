#pragma once
// The module's own handle on Windows, kept by its DllMain when the loader
// attaches it to the process.

namespace VST3Module {

// The HINSTANCE of this DLL (null before the loader attached it, and in a
// program that links the framework statically).
void* ModuleInstance();

}  // namespace VST3Module
