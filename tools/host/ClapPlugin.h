// A CLAP plug-in as the host loads it through the format's public interface
// only: the module file's clap_entry (init with the file's path), its plug-in
// factory, one plug-in made with this host's clap_host_t and initialised,
// its parameters (plain values), its audio ports and its state.
#pragma once

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin-factory.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vst3host {

struct ClapParamRecord
{
  clap_param_info_t info{};
};

class ClapPlugin
{
public:
  ClapPlugin();
  ~ClapPlugin();
  ClapPlugin(const ClapPlugin&) = delete;
  ClapPlugin& operator=(const ClapPlugin&) = delete;

  // Opens the module, calls init, finds the factory and makes and
  // initialises the plug-in with id `id` (the first one when empty). On
  // failure everything done so far is undone and *error says why.
  bool Load(const std::string& path, const std::string& id, std::string* error);

  const clap_plugin_descriptor_t* Descriptor() const { return mDescriptor; }
  const clap_plugin_t* Plugin() const { return mPlugin; }
  const clap_plugin_params_t* Params() const { return mParams; }
  const clap_plugin_audio_ports_t* AudioPorts() const { return mPorts; }
  uint32_t LatencySamples() const;

  const std::vector<ClapParamRecord>& Parameters() const { return mParameters; }
  // By name, or by "#ID". A name that several parameters share resolves to
  // the one that is not the host-bypass parameter.
  const ClapParamRecord* FindParameter(const std::string& key, std::string* error) const;
  const ClapParamRecord* BypassParameter() const;
  std::string ValueText(const ClapParamRecord& p, double value) const;
  double Value(const ClapParamRecord& p) const;

  // The channel counts of the main input and output ports (0 without one).
  int MainInputChannels() const;
  int MainOutputChannels() const;

  bool SaveState(std::vector<uint8_t>* bytes, std::string* error) const;
  bool LoadState(const std::vector<uint8_t>& bytes, std::string* error) const;

  // Whether the plug-in asked for a flush since the last call.
  bool TakeFlushRequest();

private:
  void Unload();

  void* mModule = nullptr;
  const clap_plugin_entry_t* mEntry = nullptr;
  bool mInitialised = false;
  const clap_plugin_descriptor_t* mDescriptor = nullptr;
  const clap_plugin_t* mPlugin = nullptr;
  const clap_plugin_params_t* mParams = nullptr;
  const clap_plugin_audio_ports_t* mPorts = nullptr;
  const clap_plugin_state_t* mState = nullptr;
  std::vector<ClapParamRecord> mParameters;
  clap_host_t mHost{};
  bool mFlushRequested = false;
};

}  // namespace vst3host
