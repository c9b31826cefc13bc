#include "plugin/VARNOK/VARNOKFactoryRecords.h"

#include <cstring>

#include "plugin/VARNOK/VARNOKInfo.h"

using namespace Steinberg;

namespace VARNOKFactoryRecords {

namespace {

// Copies text into a fixed field that is already all zero, leaving at least
// one terminating zero.
void PutText(char8* field, size_t width, const char* text)
{
  const size_t n = std::strlen(text);
  std::memcpy(field, text, n < width ? n : width - 1);
}

void PutWord(char8* dst, uint32 word)
{
  dst[0] = static_cast<char8>((word >> 24) & 0xFF);
  dst[1] = static_cast<char8>((word >> 16) & 0xFF);
  dst[2] = static_cast<char8>((word >> 8) & 0xFF);
  dst[3] = static_cast<char8>(word & 0xFF);
}

PFactoryInfo MakeFactoryInfo()
{
  PFactoryInfo info;  // value-initialised: every byte zero
  PutText(info.vendor, sizeof(info.vendor), kVARNOKVendor);
  PutText(info.url, sizeof(info.url), kVARNOKURL);
  PutText(info.email, sizeof(info.email), kVARNOKEmail);
  info.flags = PFactoryInfo::kUnicode;
  return info;
}

PClassInfo2 MakeComponentClass()
{
  PClassInfo2 info;  // value-initialised: every byte zero
  PutWord(info.cid + 0, GUID_DATA1);
  PutWord(info.cid + 4, GUID_DATA2);
  PutWord(info.cid + 8, GUID_DATA3);
  PutWord(info.cid + 12, GUID_DATA4);
  info.cardinality = PClassInfo::kManyInstances;
  PutText(info.category, sizeof(info.category), "Audio Module Class");
  PutText(info.name, sizeof(info.name), kVARNOKName);
  info.classFlags = 2;  // simple mode: processor and controller are one object
  PutText(info.subCategories, sizeof(info.subCategories), "Fx");
  // vendor stays empty: the factory record names the maker.
  PutText(info.version, sizeof(info.version), kVARNOKVersionString);
  PutText(info.sdkVersion, sizeof(info.sdkVersion), "VST 3.6.12");
  return info;
}

}  // namespace

const PFactoryInfo& FactoryInfo()
{
  static const PFactoryInfo info = MakeFactoryInfo();
  return info;
}

const PClassInfo2& ComponentClass()
{
  static const PClassInfo2 info = MakeComponentClass();
  return info;
}

}  // namespace VARNOKFactoryRecords
