#pragma once
// Module-level bookkeeping behind the exported entry points (bundleEntry /
// bundleExit and Linux hosts' ModuleEntry / ModuleExit, which share it).
//
// On Linux the "bundle reference" a host hands over is its dlopen handle of
// this module. The module keeps every handle it was given and counts entries
// against exits; the first handle fixes the module's path (found with dladdr)
// and, through it, the bundle folder whose Contents/Resources hold the editor's
// pictures. The host owns the handles: keeping and dropping them here is pure
// bookkeeping, no dlopen/dlclose.
//
// Hosts serialise these calls; they take no lock.
#include <cstdint>

namespace Steinberg {
class CPluginFactory;
}

namespace VST3Module {

constexpr int kPathSize = 2048;

// The plug-in's start and end hooks; both answer true.
bool InitModule();
bool DeinitModule();

bool BundleEntry(void* bundleRef);
bool BundleExit();

// The bundle identifier registered for picture lookup while the module is
// entered (set once by the plug-in before the first entry).
void SetBundleIdentifier(const char* identifier);

// Makes sure the module's path is known and the bundle registered, for hosts
// that ask for the factory without entering the module first.
void EnsureBundleRegistered();

// For tests and the factory.
int32_t BundleRefCounter();
int NumRetainedBundles();
void* RetainedBundle(int index);
void* ModuleHandle();
const char* ModulePath();
// The module's bundle folder (NAME.vst3), or "" when the module does not sit
// in a bundle.
const char* BundleFolder();
Steinberg::CPluginFactory*& PluginFactorySlot();

}  // namespace VST3Module
