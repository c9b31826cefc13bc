/*
 * Loads a CLAP module and drives one plug-in from it, answering the plug-in's calls back into the
 * host. Load fills the pointers and the parameter list that the query and state methods read, so
 * it must succeed before they are used. Unload takes down whatever part of that was reached, for a
 * failed Load as well as for the destructor. Saving and loading state pass through small stream
 * callbacks over a byte vector.
 */
#include "tools/host/ClapPlugin.h"

#include <clap/ext/latency.h>
#include <clap/ext/thread-check.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "tools/host/ModuleLoader.h"

namespace vst3host {

namespace {

// The host calls everything from the thread that loaded the plug-in, except
// the process calls of a render, which it makes from the same thread too.
std::thread::id gMainThread;

bool IsMainThread(const clap_host_t*)
{
  return std::this_thread::get_id() == gMainThread;
}

bool IsAudioThread(const clap_host_t*)
{
  return std::this_thread::get_id() == gMainThread;
}

void Rescan(const clap_host_t*, clap_param_rescan_flags) {}
void Clear(const clap_host_t*, clap_id, clap_param_clear_flags) {}

// Just records the wish in the owner's mFlushRequested, which host_data points to; nothing is
// flushed inside the callback.
void RequestFlush(const clap_host_t* host)
{
  *static_cast<bool*>(host->host_data) = true;
}

const void* GetExtension(const clap_host_t*, const char* id)
{
  // Static, since the plug-in may keep the returned pointers for as long as it lives.
  static const clap_host_params_t params = {Rescan, Clear, RequestFlush};
  static const clap_host_thread_check_t threads = {IsMainThread, IsAudioThread};
  if (!id) return nullptr;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &params;
  if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &threads;
  return nullptr;
}

void RequestNothing(const clap_host_t*) {}

// A host stream over a byte vector.
struct ByteStream
{
  std::vector<uint8_t>* out = nullptr;
  const std::vector<uint8_t>* in = nullptr;
  size_t read = 0;
};

int64_t Write(const clap_ostream_t* stream, const void* buffer, uint64_t size)
{
  auto* s = static_cast<ByteStream*>(stream->ctx);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  s->out->insert(s->out->end(), bytes, bytes + size);
  return static_cast<int64_t>(size);
}

// Hands out what is left and then 0, which tells the plug-in that the stream has ended. A 10-byte
// state read in chunks of 8 returns 8, 2 and 0.
int64_t Read(const clap_istream_t* stream, void* buffer, uint64_t size)
{
  auto* s = static_cast<ByteStream*>(stream->ctx);
  const size_t left = s->in->size() - s->read;
  const size_t n = size < left ? static_cast<size_t>(size) : left;
  if (n) std::memcpy(buffer, s->in->data() + s->read, n);
  s->read += n;
  return static_cast<int64_t>(n);
}

}  // namespace

ClapPlugin::ClapPlugin()
{
  mHost.clap_version = CLAP_VERSION;
  // The plug-in is given the address of mHost, and through it this pointer into the object, so a
  // ClapPlugin must stay at one address while loaded.
  mHost.host_data = &mFlushRequested;
  mHost.name = "vst3host";
  mHost.vendor = "VARNOK";
  mHost.url = "";
  mHost.version = "1.0";
  mHost.get_extension = GetExtension;
  mHost.request_restart = RequestNothing;
  mHost.request_process = RequestNothing;
  mHost.request_callback = RequestNothing;
}

ClapPlugin::~ClapPlugin()
{
  Unload();
}

// The order matters: the plug-in goes before deinit and deinit before the module is closed,
// because their code lives in the module. Each step is guarded and resets its field, so a second
// call, as from the destructor after a failed Load, does nothing.
void ClapPlugin::Unload()
{
  if (mPlugin) mPlugin->destroy(mPlugin);
  mPlugin = nullptr;
  if (mInitialised) mEntry->deinit();
  mInitialised = false;
  mEntry = nullptr;
  if (mModule) CloseModule(mModule);
  mModule = nullptr;
}

bool ClapPlugin::Load(const std::string& path, const std::string& id, std::string* error)
{
  // The thread callbacks compare with this one process-wide value, so it has to be set before the
  // module's code can call them.
  gMainThread = std::this_thread::get_id();
  std::string why;
  if (KindOfPath(path) != PathKind::kRegularFile)
  {
    *error = "'" + path + "' is no CLAP module file";
    return false;
  }
  mModule = OpenModule(path, &why);
  if (!mModule)
  {
    *error = "cannot load '" + path + "': " + why;
    return false;
  }
  mEntry = static_cast<const clap_plugin_entry_t*>(FindModuleSymbol(mModule, "clap_entry"));
  if (!mEntry || !clap_version_is_compatible(mEntry->clap_version) || !mEntry->init || !mEntry->get_factory)
  {
    *error = "'" + path + "' has no usable clap_entry";
    Unload();
    return false;
  }
  if (!mEntry->init(path.c_str()))
  {
    *error = "the module's init refused '" + path + "'";
    // A refused init must not be paired with deinit; mInitialised is still false, so Unload just
    // closes the module.
    mEntry = nullptr;
    Unload();
    return false;
  }
  mInitialised = true;
  const auto* factory = static_cast<const clap_plugin_factory_t*>(mEntry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  const uint32_t count = factory ? factory->get_plugin_count(factory) : 0;
  // Stops at the first match; an empty id matches the first descriptor that has an id.
  for (uint32_t i = 0; i < count && !mDescriptor; ++i)
  {
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, i);
    if (d && d->id && (id.empty() || id == d->id)) mDescriptor = d;
  }
  if (!mDescriptor)
  {
    *error = id.empty() ? "the module lists no plug-in" : "the module has no plug-in '" + id + "'";
    Unload();
    return false;
  }
  mPlugin = factory->create_plugin(factory, &mHost, mDescriptor->id);
  if (!mPlugin || !mPlugin->init(mPlugin))
  {
    *error = std::string("'") + mDescriptor->id + "' could not be made or initialised";
    // The error text has already copied the descriptor's id, which may vanish when the module
    // closes. Clearing mPlugin keeps Unload from destroying it twice.
    if (mPlugin) mPlugin->destroy(mPlugin);
    mPlugin = nullptr;
    Unload();
    return false;
  }
  // CLAP allows get_extension only once init has been called. A result is null when the plug-in
  // lacks that extension.
  mParams = static_cast<const clap_plugin_params_t*>(mPlugin->get_extension(mPlugin, CLAP_EXT_PARAMS));
  mPorts = static_cast<const clap_plugin_audio_ports_t*>(mPlugin->get_extension(mPlugin, CLAP_EXT_AUDIO_PORTS));
  mState = static_cast<const clap_plugin_state_t*>(mPlugin->get_extension(mPlugin, CLAP_EXT_STATE));
  const uint32_t nParams = mParams ? mParams->count(mPlugin) : 0;
  for (uint32_t i = 0; i < nParams; ++i)
  {
    ClapParamRecord r;
    // A parameter whose info cannot be read is left out, so positions in mParameters can differ
    // from the plug-in's own indices; later calls go by id.
    if (mParams->get_info(mPlugin, i, &r.info)) mParameters.push_back(r);
  }
  return true;
}

// Asked anew on each call, so RenderClap gets the latency that holds after activation.
uint32_t ClapPlugin::LatencySamples() const
{
  const auto* latency = static_cast<const clap_plugin_latency_t*>(mPlugin->get_extension(mPlugin, CLAP_EXT_LATENCY));
  return latency ? latency->get(mPlugin) : 0;
}

// For a parameter with id 12, both "#12" and its exact name find it; a lone "#" can match by name
// only. The returned pointer stays good as long as mParameters is unchanged.
const ClapParamRecord* ClapPlugin::FindParameter(const std::string& key, std::string* error) const
{
  std::vector<const ClapParamRecord*> found;
  for (const ClapParamRecord& p : mParameters)
    if ((key.size() > 1 && key[0] == '#' && key.substr(1) == std::to_string(p.info.id)) || key == p.info.name)
      found.push_back(&p);
  // Of two parameters sharing a name, one flagged as bypass, the other remains and is returned;
  // two unflagged ones stay ambiguous.
  if (found.size() > 1)
  {
    std::vector<const ClapParamRecord*> plain;
    for (const ClapParamRecord* p : found)
      if (!(p->info.flags & CLAP_PARAM_IS_BYPASS)) plain.push_back(p);
    found = plain;
  }
  if (found.size() == 1) return found[0];
  *error = found.empty() ? "no parameter '" + key + "'" : "the parameter name '" + key + "' is ambiguous";
  return nullptr;
}

const ClapParamRecord* ClapPlugin::BypassParameter() const
{
  for (const ClapParamRecord& p : mParameters)
    if (p.info.flags & CLAP_PARAM_IS_BYPASS) return &p;
  return nullptr;
}

// Needs no null check on mParams, because the records in mParameters exist only if that extension
// was found.
std::string ClapPlugin::ValueText(const ClapParamRecord& p, double value) const
{
  char text[256] = {};
  if (!mParams->value_to_text(mPlugin, p.info.id, value, text, sizeof(text))) return "?";
  return text;
}

double ClapPlugin::Value(const ClapParamRecord& p) const
{
  double value = 0.0;
  return mParams->get_value(mPlugin, p.info.id, &value) ? value : 0.0;
}

namespace {

int MainChannels(const clap_plugin_t* plugin, const clap_plugin_audio_ports_t* ports, bool input)
{
  if (!ports) return 0;
  for (uint32_t i = 0, n = ports->count(plugin, input); i < n; ++i)
  {
    clap_audio_port_info_t info{};
    if (ports->get(plugin, i, input, &info) && (info.flags & CLAP_AUDIO_PORT_IS_MAIN))
      return static_cast<int>(info.channel_count);
  }
  return 0;
}

}  // namespace

int ClapPlugin::MainInputChannels() const
{
  return MainChannels(mPlugin, mPorts, true);
}

int ClapPlugin::MainOutputChannels() const
{
  return MainChannels(mPlugin, mPorts, false);
}

bool ClapPlugin::SaveState(std::vector<uint8_t>* bytes, std::string* error) const
{
  // Cleared first because Write appends; old bytes would otherwise precede the new state.
  bytes->clear();
  ByteStream s;
  s.out = bytes;
  const clap_ostream_t stream = {&s, Write};
  if (!mState || !mState->save(mPlugin, &stream))
  {
    *error = std::string("'") + mDescriptor->id + "' did not save its state";
    return false;
  }
  return true;
}

bool ClapPlugin::LoadState(const std::vector<uint8_t>& bytes, std::string* error) const
{
  ByteStream s;
  s.in = &bytes;
  const clap_istream_t stream = {&s, Read};
  if (!mState || !mState->load(mPlugin, &stream))
  {
    *error = std::string("'") + mDescriptor->id + "' refused the state";
    return false;
  }
  return true;
}

bool ClapPlugin::TakeFlushRequest()
{
  const bool was = mFlushRequested;
  mFlushRequested = false;
  return was;
}

}  // namespace vst3host
