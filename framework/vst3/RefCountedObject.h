// The FUnknown part of a small VST 3 object written by hand: the reference
// count, and a queryInterface that answers FUnknown (as the first interface)
// and each of Interfaces, adding a reference. The count starts at 1, held by
// whoever made the object. RefCountedObject: made with new, the last release
// deletes it. MemberObject: a part of another object, which ends it; the
// count is only kept.
#pragma once

#include <atomic>

#include "pluginterfaces/base/funknown.h"

template <bool kDeletesItself, class First, class... Rest>
class CountedInterfaces : public First, public Rest...
{
public:
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (!obj) return Steinberg::kInvalidArgument;
    *obj = nullptr;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)) *obj = static_cast<First*>(this);
    (Answer<First>(iid, obj), ..., Answer<Rest>(iid, obj));
    if (!*obj) return Steinberg::kNoInterface;
    addRef();
    return Steinberg::kResultOk;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefCount; }
  Steinberg::uint32 PLUGIN_API release() override
  {
    const Steinberg::uint32 left = --mRefCount;
    if (kDeletesItself && left == 0) delete this;
    return left;
  }

  // The references now held, the maker's included.
  Steinberg::uint32 RefCount() const { return mRefCount; }

protected:
  CountedInterfaces() = default;
  virtual ~CountedInterfaces() = default;

private:
  template <class Interface>
  void Answer(const Steinberg::TUID iid, void** obj)
  {
    if (!*obj && Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid)) *obj = static_cast<Interface*>(this);
  }

  std::atomic<Steinberg::uint32> mRefCount{1};
};

template <class... Interfaces>
using RefCountedObject = CountedInterfaces<true, Interfaces...>;
template <class... Interfaces>
using MemberObject = CountedInterfaces<false, Interfaces...>;
