/*
 * Keeps a fixed table of plug-in classes and answers the host's queries from it. Classes enter
 * through registerClass, are described by index in three record layouts, and are instantiated by
 * class ID through the stored creation function. Entries are never removed or reordered, so an
 * index stays valid until the last release deletes the factory.
 */
#include "framework/vst3/CPluginFactory.h"

#include <cstring>

namespace Steinberg {

CPluginFactory::CPluginFactory(const PFactoryInfo& info, CPluginFactory** slot) : factoryInfo(info), selfSlot(slot) {}

CPluginFactory::~CPluginFactory()
{
  if (hostContext) hostContext->release();
  if (selfSlot && *selfSlot == this) *selfSlot = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context)
{
  // createInstance stops at the first matching ID, so a duplicate entry could never be created.
  // With kMaxClasses at 8, the eighth class lands at index 7 and a ninth is refused.
  if (!create || classCount >= kMaxClasses || isClassRegistered(info.cid)) return false;
  classes[classCount++] = ClassEntry{info, create, context};
  return true;
}

bool CPluginFactory::isClassRegistered(const TUID cid) const
{
  for (int32 i = 0; i < classCount; ++i)
    if (std::memcmp(classes[i].info.cid, cid, sizeof(TUID)) == 0) return true;
  return false;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
  if (!info) return kInvalidArgument;
  std::memcpy(info, &factoryInfo, sizeof(PFactoryInfo));
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
  if (!info || index < 0 || index >= classCount) return kInvalidArgument;
  const PClassInfo2& src = classes[index].info;
  *info = PClassInfo();
  // PClassInfo holds only part of PClassInfo2, so it is filled field by field.
  std::memcpy(info->cid, src.cid, sizeof(TUID));
  info->cardinality = src.cardinality;
  std::memcpy(info->category, src.category, sizeof(info->category));
  std::memcpy(info->name, src.name, sizeof(info->name));
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
  if (!info || index < 0 || index >= classCount) return kInvalidArgument;
  std::memcpy(info, &classes[index].info, sizeof(PClassInfo2));
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  if (!info || index < 0 || index >= classCount) return kInvalidArgument;
  *info = PClassInfoW();
  info->fromAscii(classes[index].info);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !iid) return kInvalidArgument;
  for (int32 i = 0; i < classCount; ++i)
  {
    // The ID is raw bytes that may include zeros, so a string comparison could stop early.
    if (std::memcmp(classes[i].info.cid, cid, sizeof(TUID)) != 0) continue;
    FUnknown* instance = classes[i].create(classes[i].context);
    if (!instance) return kOutOfMemory;
    // The creation reference is ours: the host gets its own through the query.
    tresult result = instance->queryInterface(iid, obj);
    // After a failed query this drops the only reference, so the unused object goes away.
    instance->release();
    if (result != kResultOk) *obj = nullptr;
    return result;
  }
  return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context)
{
  // Taking the new reference first keeps the object alive when the host passes the same context
  // again; null just clears it.
  if (context) context->addRef();
  if (hostContext) hostContext->release();
  hostContext = context;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  // On a match the macro adds a reference, stores the pointer and returns.
  QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
  QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
  QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
  QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
  return ++refCount;
}

uint32 PLUGIN_API CPluginFactory::release()
{
  // The count is kept in a local because no member may be read after the delete.
  uint32 left = --refCount;
  if (left == 0) delete this;
  return left;
}

}  // namespace Steinberg
