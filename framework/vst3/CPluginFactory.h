#pragma once
// The module's class factory: serves the factory record and the registered
// class records to the host (IPluginFactory, 2 and 3) and calls a class's
// creation function when the host asks for an instance.
#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>

namespace Steinberg {

class CPluginFactory : public IPluginFactory3
{
public:
  using CreateFunction = FUnknown* (*)(void* context);

  // The factory starts with one reference, which belongs to the caller.
  // When the last reference goes, the factory deletes itself and clears
  // *selfSlot if that still points at it.
  explicit CPluginFactory(const PFactoryInfo& info, CPluginFactory** selfSlot = nullptr);

  // Answers false when the class ID is already registered or the table is full.
  bool registerClass(const PClassInfo2& info, CreateFunction create, void* context);
  bool isClassRegistered(const TUID cid) const;

  // IPluginFactory
  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
  int32 PLUGIN_API countClasses() override { return classCount; }
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
  tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override;
  // IPluginFactory2
  tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
  // IPluginFactory3
  tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  tresult PLUGIN_API setHostContext(FUnknown* context) override;

  // FUnknown
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override;
  uint32 PLUGIN_API release() override;

  static constexpr int32 kMaxClasses = 8;

private:
  virtual ~CPluginFactory();

  struct ClassEntry
  {
    PClassInfo2 info;
    CreateFunction create;
    void* context;
  };

  PFactoryInfo factoryInfo;
  ClassEntry classes[kMaxClasses]{};
  int32 classCount = 0;
  FUnknown* hostContext = nullptr;
  CPluginFactory** selfSlot;
  std::atomic<uint32> refCount{1};
};

}  // namespace Steinberg
