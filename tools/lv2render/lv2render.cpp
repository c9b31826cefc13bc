// lv2render: renders an audio file through an LV2 plug-in found by its URI
// on LV2_PATH, with lv2apply's command line:
//   lv2render -i in.wav -o out.wav [-c SYMBOL VALUE]... [--block N] URI
// Audio inputs take the file's channels in order (the file has as many as
// the plug-in's audio inputs); control inputs start at their defaults.
// The output is a 32-bit float file at the input's rate and length.
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/AudioFile.h"

namespace {

// controls is keyed by port symbol, so a repeated -c for the same symbol keeps the last value.
struct Options
{
  std::string in, out, uri;
  std::map<std::string, float> controls;
  int block = 512;
};

// Returns the exit code, so that main can print and leave in one statement.
int Fail(const std::string& message)
{
  std::fprintf(stderr, "lv2render: error: %s\n", message.c_str());
  return 1;
}

// Walks the arguments once, each option consuming its values by advancing i. On false *error is
// set, and *o may be partly filled.
bool Parse(int argc, char** argv, Options* o, std::string* error)
{
  for (int i = 1; i < argc; ++i)
  {
    const std::string a = argv[i];
    const int values = a == "-c" ? 2 : (a == "-i" || a == "-o" || a == "--block") ? 1 : 0;
    // Checked before any value is read, so the argv[++i] below stay in range. With argc 5 and -c
    // at index 3, 3 + 2 reaches 5 and fails; an argument without values cannot fail here.
    if (i + values >= argc)
    {
      *error = a + " needs " + std::to_string(values) + (values == 1 ? " value" : " values");
      return false;
    }
    if (a == "-i")
      o->in = argv[++i];
    else if (a == "-o")
      o->out = argv[++i];
    else if (a == "-c")
    {
      // The two declarators are evaluated left to right, so the symbol is read before its value.
      const std::string symbol = argv[++i], text = argv[++i];
      char* end = nullptr;
      const float v = std::strtof(text.c_str(), &end);
      // The whole text must be a number: an empty text stops at its start, and "0.5x" leaves "x"
      // behind.
      if (end == text.c_str() || *end)
      {
        *error = "not a number for " + symbol + ": " + text;
        return false;
      }
      o->controls[symbol] = v;
    }
    else if (a == "--block")
    {
      // atoi gives 0 for text without a leading number, which the range check then rejects.
      o->block = std::atoi(argv[++i]);
      if (o->block < 1 || o->block > 65536)
      {
        *error = "block size out of range 1..65536";
        return false;
      }
    }
    else if (a.size() > 1 && a[0] == '-')
    {
      *error = "unknown option " + a;
      return false;
    }
    else if (o->uri.empty())
      o->uri = a;
    else
    {
      *error = "more than one plug-in URI";
      return false;
    }
  }
  if (o->in.empty() || o->out.empty() || o->uri.empty())
  {
    *error = "usage: lv2render -i IN -o OUT [-c SYMBOL VALUE]... [--block N] URI";
    return false;
  }
  return true;
}

struct WorldDeleter
{
  void operator()(LilvWorld* w) const { lilv_world_free(w); }
};
struct InstanceDeleter
{
  void operator()(LilvInstance* i) const { lilv_instance_free(i); }
};
struct NodeDeleter
{
  void operator()(LilvNode* n) const { lilv_node_free(n); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

}  // namespace

int main(int argc, char** argv)
{
  Options o;
  std::string error;
  if (!Parse(argc, argv, &o, &error)) return Fail(error);

  vst3host::AudioData in;
  if (!vst3host::ReadAudioFile(o.in, &in, &error)) return Fail(error);

  // lilv takes a relative bundle folder for a URI it cannot map, and fails.
  if (const char* path = std::getenv("LV2_PATH"))
  {
    // The added colon ends the last entry like the others, so "/a:b" is split into "/a" and "b",
    // and "b" is refused. Empty entries are skipped.
    std::string entries = std::string(path) + ":";
    for (size_t at = 0, end; (end = entries.find(':', at)) != std::string::npos; at = end + 1)
      if (end > at && entries[at] != '/')
        return Fail("LV2_PATH holds a relative folder: " + entries.substr(at, end - at));
  }
  // Declared before the nodes and the instance so that it is destroyed after them, on early
  // returns too; they must not outlive the world. The plugin pointer below belongs to the world
  // and is not freed.
  std::unique_ptr<LilvWorld, WorldDeleter> world(lilv_world_new());
  lilv_world_load_all(world.get());
  const Node uri(lilv_new_uri(world.get(), o.uri.c_str()));
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.get()), uri.get());
  if (!plugin) return Fail("no plug-in " + o.uri + " on LV2_PATH");

  const Node audioClass(lilv_new_uri(world.get(), LV2_CORE__AudioPort));
  const Node controlClass(lilv_new_uri(world.get(), LV2_CORE__ControlPort));
  const Node inputClass(lilv_new_uri(world.get(), LV2_CORE__InputPort));
  const uint32_t portCount = lilv_plugin_get_num_ports(plugin);
  std::vector<float> defaults(portCount, 0.0f), controls(portCount, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
  std::vector<uint32_t> audioIns, audioOuts;
  // Starts with every -c symbol and loses those that match a control input. What remains is a
  // misspelt name or a control output, and either one ends the run before anything is rendered.
  std::map<std::string, float> unused = o.controls;
  // Sorts the ports by index, which also fixes the order in which audio ports pair with file
  // channels. A port of another kind, such as an event port, stops the run because nothing here
  // could be connected to it.
  for (uint32_t p = 0; p < portCount; ++p)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    const bool input = lilv_port_is_a(plugin, port, inputClass.get());
    if (lilv_port_is_a(plugin, port, audioClass.get()))
      (input ? audioIns : audioOuts).push_back(p);
    else if (lilv_port_is_a(plugin, port, controlClass.get()))
    {
      const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
      // Outputs get a cell as well, since the plug-in needs somewhere to write their values.
      controls[p] = defaults[p];
      if (input && o.controls.count(symbol))
      {
        controls[p] = o.controls[symbol];
        unused.erase(symbol);
      }
    }
    else
      return Fail("port " + std::to_string(p) + " is neither audio nor control");
  }
  if (!unused.empty()) return Fail("no control input named " + unused.begin()->first);
  if (static_cast<int>(audioIns.size()) != in.NumChannels())
    return Fail(o.in + " has " + std::to_string(in.NumChannels()) + " channels, the plug-in " +
                std::to_string(audioIns.size()) + " audio inputs");

  std::unique_ptr<LilvInstance, InstanceDeleter> instance(
      lilv_plugin_instantiate(plugin, static_cast<double>(in.sampleRate), nullptr));
  if (!instance) return Fail("the plug-in did not instantiate");
  const size_t block = static_cast<size_t>(o.block);
  // Sized once and not resized afterwards: the ports are connected a single time, so the buffer
  // addresses must stay the same for all blocks.
  std::vector<std::vector<float>> inBuffers(audioIns.size(), std::vector<float>(block));
  std::vector<std::vector<float>> outBuffers(audioOuts.size(), std::vector<float>(block));
  // Connects every port to its single float first; the loops below then move the audio ports to
  // full block buffers. They have to come after this one, or the plug-in would run whole blocks
  // over one float.
  for (uint32_t p = 0; p < portCount; ++p) lilv_instance_connect_port(instance.get(), p, &controls[p]);
  for (size_t k = 0; k < audioIns.size(); ++k)
    lilv_instance_connect_port(instance.get(), audioIns[k], inBuffers[k].data());
  for (size_t k = 0; k < audioOuts.size(); ++k)
    lilv_instance_connect_port(instance.get(), audioOuts[k], outBuffers[k].data());

  vst3host::AudioData out;
  out.sampleRate = in.sampleRate;
  // The output has one channel per audio output, which may differ from the input's channel count.
  out.channels.assign(audioOuts.size(), std::vector<double>(static_cast<size_t>(in.NumFrames())));
  lilv_instance_activate(instance.get());
  // 1200 frames with a block of 512 run as 512, 512 and 176. The loop ends with the input and
  // shifts nothing, so a delay in the plug-in stays in the output and its tail is cut off.
  for (size_t at = 0; at < static_cast<size_t>(in.NumFrames()); at += block)
  {
    const size_t n = std::min(block, static_cast<size_t>(in.NumFrames()) - at);
    for (size_t k = 0; k < audioIns.size(); ++k)
      for (size_t i = 0; i < n; ++i) inBuffers[k][i] = static_cast<float>(in.channels[k][at + i]);
    lilv_instance_run(instance.get(), static_cast<uint32_t>(n));
    for (size_t k = 0; k < audioOuts.size(); ++k)
      for (size_t i = 0; i < n; ++i) out.channels[k][at + i] = outBuffers[k][i];
  }
  // No return lies between activate and this call, so the two stay paired, and the instance is
  // inactive by the time its deleter frees it.
  lilv_instance_deactivate(instance.get());
  if (!vst3host::WriteAudioFile(o.out, out, vst3host::SampleEncoding::kFloat, &error)) return Fail(error);
  return 0;
}
