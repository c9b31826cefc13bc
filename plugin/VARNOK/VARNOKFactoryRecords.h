#pragma once
// The factory record and the class record the module serves to hosts. Both
// are filled once per process (thread-safe) and never change afterwards.
#include "plugin/VARNOK/VARNOKInfo.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace VARNOKFactoryRecords {

// The four words of the component class ID, each written most significant
// byte first: two fixed framework words, the maker ID 'Qmsh' and the plug-in
// ID 'VRK1'.
constexpr Steinberg::uint32 GUID_DATA1 = 0xF2AEE70D;
constexpr Steinberg::uint32 GUID_DATA2 = 0x00DE4F4E;
constexpr Steinberg::uint32 GUID_DATA3 = kVARNOKMfrID;
constexpr Steinberg::uint32 GUID_DATA4 = kVARNOKUniqueID;

const Steinberg::PFactoryInfo& FactoryInfo();
const Steinberg::PClassInfo2& ComponentClass();

}  // namespace VARNOKFactoryRecords
