// A minimal LV2 host for tests: a URID map, the options a host announces,
// the feature list, and port buffers connected to one stereo instance made
// through a module's descriptor (Describe) of an Effect class.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/lv2/IEffectLV2.h"
#include "framework/lv2/LV2PluginDescriptor.h"

namespace lv2test {

// Drives a plug-in through its C descriptor alone, so a test goes through the same calls as a real
// host. The host's constructor builds the feature list, instantiates, connects the ports and
// activates; tests then write samples and control values into the public buffers and call Run. The
// ports point straight into those buffers, so a buffer that moves must be connected again. The
// state store is separate and can outlive a host, which lets one instance save and another
// restore.
class URIDMap
{
public:
  URIDMap() { mFeature.data = &mMap; }
  LV2_URID Map(const char* uri)
  {
    auto it = mIds.find(uri);
    if (it != mIds.end()) return it->second;
    // Ids start at 1 because LV2 reserves 0 for "no URID". Nothing is ever erased, so the size
    // plus one is always unused: the third new URI gets 3.
    const LV2_URID id = static_cast<LV2_URID>(mIds.size() + 1);
    mIds[uri] = id;
    return id;
  }
  const LV2_Feature* Feature() const { return &mFeature; }

private:
  static LV2_URID MapFn(LV2_URID_Map_Handle h, const char* uri) { return static_cast<URIDMap*>(h)->Map(uri); }
  std::map<std::string, LV2_URID> mIds;
  LV2_URID_Map mMap{this, MapFn};
  LV2_Feature mFeature{LV2_URID__map, nullptr};
};

// What the host offers at instantiate.
struct Offer
{
  bool map = true;
  // Any nonzero value is announced, negatives included, so -1 reaches the plug-in as a bad length.
  int maxBlock = 0;      // 0: no such option
  int nominalBlock = 0;  // 0: no such option
};

template <class Effect, const LV2_Descriptor* (*Describe)()>
class BasicHost
{
public:
  static constexpr int kNumParams = Effect::kNumParams;
  static const LV2_Descriptor* Descriptor() { return Describe(); }

  // Instantiates; Handle() is null when the plug-in refused.
  explicit BasicHost(double rate = 48000.0, Offer offer = Offer())
  {
    // Must come before the first IntOption call, which stamps this id on the option.
    mIntType = mMap.Map(LV2_ATOM__Int);
    if (offer.maxBlock) mOptions.push_back(IntOption(LV2_BUF_SIZE__maxBlockLength, &mMaxBlock, offer.maxBlock));
    if (offer.nominalBlock)
      mOptions.push_back(IntOption(LV2_BUF_SIZE__nominalBlockLength, &mNominalBlock, offer.nominalBlock));
    // The zero key and null value end the array. Take data() only after this push, since growth
    // could move the options.
    mOptions.push_back(LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    mOptionsFeature = {LV2_OPTIONS__options, mOptions.data()};
    if (offer.map) mFeatures.push_back(mMap.Feature());
    if (offer.maxBlock || offer.nominalBlock) mFeatures.push_back(&mOptionsFeature);
    mFeatures.push_back(nullptr);
    mHandle = Descriptor()->instantiate(Descriptor(), rate, "/nonexistent/", mFeatures.data());
    if (!mHandle) return;
    for (int i = 0; i < kNumParams; ++i) controls[size_t(i)] = float(Plug()->GetParam(i)->GetDefault());
    // The audio vectors are still empty here, so only a run of 0 frames is valid until Frames or
    // Connect supplies memory.
    for (uint32_t p = 0; p < 4; ++p) Connect(p, Audio(p));
    for (int i = 0; i < kNumParams; ++i) Connect(ControlPort(i), &controls[size_t(i)]);
    Descriptor()->activate(mHandle);
  }
  ~BasicHost()
  {
    if (!mHandle) return;
    Descriptor()->deactivate(mHandle);
    Descriptor()->cleanup(mHandle);
  }
  BasicHost(const BasicHost&) = delete;
  BasicHost& operator=(const BasicHost&) = delete;

  LV2_Handle Handle() const { return mHandle; }
  // The handle is a void pointer to the IEffectLV2 base, so the cast goes through that type first;
  // a direct cast could miss a base offset. Needs a non-null Handle().
  Effect* Plug() const { return static_cast<Effect*>(static_cast<IEffectLV2*>(mHandle)); }
  uint32_t ControlPort(int paramIdx) const { return Plug()->Layout().Control(paramIdx); }
  URIDMap& Map() { return mMap; }

  void Connect(uint32_t port, void* data) { Descriptor()->connect_port(mHandle, port, data); }
  // Sizes the four audio buffers (in L, in R, out L, out R) and reconnects.
  void Frames(size_t n)
  {
    // Clears old samples and may reallocate, which leaves the ports on stale addresses until the
    // loop below.
    for (auto& b : audio) b.assign(n, 0.0f);
    for (uint32_t p = 0; p < 4; ++p) Connect(p, Audio(p));
  }
  float* Audio(uint32_t port) { return audio[port].data(); }
  void Run(uint32_t n) { Descriptor()->run(mHandle, n); }

  const LV2_State_Interface* State() const
  {
    return static_cast<const LV2_State_Interface*>(Descriptor()->extension_data(LV2_STATE__interface));
  }

  std::vector<float> audio[4];
  // Indexed by parameter, not by port; a written value is seen at the next Run.
  float controls[kNumParams] = {};

private:
  LV2_Options_Option IntOption(const char* key, int32_t* slot, int value)
  {
    *slot = value;
    // The option keeps the slot's address, not the value, so slots are members that live as long
    // as the instance.
    return LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, mMap.Map(key), sizeof(int32_t), mIntType, slot};
  }

  URIDMap mMap;
  LV2_URID mIntType = 0;
  int32_t mMaxBlock = 0, mNominalBlock = 0;
  std::vector<LV2_Options_Option> mOptions;
  LV2_Feature mOptionsFeature{};
  std::vector<const LV2_Feature*> mFeatures;
  LV2_Handle mHandle = nullptr;
};

// A state store: one property per key, as a host keeps it.
struct StateStore
{
  struct Property
  {
    std::vector<unsigned char> bytes;
    uint32_t type = 0;
  };
  std::map<uint32_t, Property> properties;

  static LV2_State_Status Store(LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                                uint32_t /*flags*/)
  {
    // Saving a key again replaces its earlier value.
    Property& p = static_cast<StateStore*>(h)->properties[key];
    p.bytes.assign(static_cast<const unsigned char*>(value), static_cast<const unsigned char*>(value) + size);
    p.type = type;
    return LV2_STATE_SUCCESS;
  }
  static const void* Retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
  {
    auto& props = static_cast<StateStore*>(h)->properties;
    auto it = props.find(key);
    // Null means no such property, and the out parameters stay untouched.
    if (it == props.end()) return nullptr;
    *size = it->second.bytes.size();
    *type = it->second.type;
    *flags = LV2_STATE_IS_POD;
    // data() of an empty vector may be null, which the caller would take for a missing key.
    static const unsigned char kNothing = 0;  // an empty value is still a property
    return it->second.bytes.empty() ? &kNothing : it->second.bytes.data();
  }
};

}  // namespace lv2test
