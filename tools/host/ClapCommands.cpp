/*
 * Runs the list, render, save-preset and bench commands on a CLAP module and turns the outcome
 * into an exit code. Prepare loads the plug-in, then its state file, and collects the requested
 * parameter values without sending them. RenderClap delivers those values in the first block for
 * render and bench, while FlushClapSettings hands them over for list and save-preset. Helpers
 * report failure through a bool and an error text, which the two Run functions print through Fail.
 */
#include "tools/host/ClapCommands.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/host/ClapRender.h"
#include "tools/host/Commands.h"

namespace vst3host {

namespace {

int Fail(const std::string& message)
{
  std::fprintf(stderr, "vst3host: error: %s\n", message.c_str());
  return kExitFailure;
}

bool ReadStateFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    *error = "cannot read '" + path + "'";
    return false;
  }
  // An empty file gives an empty vector and still counts as read; accepting or refusing it is up
  // to the plug-in's load.
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteStateFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out)
  {
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

// A plain value within the parameter's range, or a normalized one mapped
// onto it.
bool PlainValue(const ClapParamRecord& p, double value, bool normalized, double* plain, std::string* error)
{
  const double lo = p.info.min_value, hi = p.info.max_value;
  // With a range of -24 to 24, a normalized 0.75 becomes -24 + 0.75 * 48 = 12. The 0 to 1 limit is
  // not checked here, since the command line parser has already refused other values.
  if (normalized)
    value = lo + value * (hi - lo);
  else if (value < lo || value > hi)
  {
    *error = std::string("'") + p.info.name + "' takes values from " + std::to_string(lo) + " to " +
             std::to_string(hi) + ", not " + std::to_string(value);
    return false;
  }
  *plain = value;
  return true;
}

// Loads the module and the plug-in, loads a state file and resolves --set
// and --host-bypass: what every command shares.
bool Prepare(const HostOptions& options, ClapPlugin& plugin, std::vector<ClapSetting>* settings, std::string* error)
{
  if (!plugin.Load(options.bundle, options.className, error)) return false;
  if (!options.presetIn.empty())
  {
    std::vector<uint8_t> bytes;
    // The state goes in now while the values below are merely collected, so a --set value sent
    // later overrides what the file held for that parameter.
    if (!ReadStateFile(options.presetIn, &bytes, error) || !plugin.LoadState(bytes, error)) return false;
  }
  for (const ParameterArg& arg : options.parameters)
  {
    ClapSetting s;
    // The record belongs to the plug-in's parameter list, so the settings must not be used after
    // the ClapPlugin is gone.
    s.param = plugin.FindParameter(arg.key, error);
    if (!s.param || !PlainValue(*s.param, arg.value, arg.normalized, &s.value, error)) return false;
    settings->push_back(s);
  }
  if (options.hostBypass)
  {
    // Appended after the --set values, so that switching bypass on comes last and wins over a
    // --set of the same parameter.
    ClapSetting s;
    s.param = plugin.BypassParameter();
    if (!s.param)
    {
      *error = std::string("'") + plugin.Descriptor()->id + "' has no host-bypass parameter";
      return false;
    }
    // On is the top of the parameter's own plain range, not a fixed 1.
    s.value = s.param->info.max_value;
    settings->push_back(s);
  }
  return true;
}

bool SaveState(const ClapPlugin& plugin, const std::string& path, std::string* error)
{
  std::vector<uint8_t> bytes;
  return plugin.SaveState(&bytes, error) && WriteStateFile(path, bytes, error);
}

// Joins the names of the set bits, for example "automatable,stepped"; a dash stands for none of
// the five, which keeps the table's last column filled.
std::string FlagsText(uint32_t flags)
{
  std::string text;
  auto add = [&](uint32_t bit, const char* name) {
    if (!(flags & bit)) return;
    if (!text.empty()) text += ',';
    text += name;
  };
  add(CLAP_PARAM_IS_AUTOMATABLE, "automatable");
  add(CLAP_PARAM_IS_STEPPED, "stepped");
  add(CLAP_PARAM_IS_READONLY, "read-only");
  add(CLAP_PARAM_IS_HIDDEN, "hidden");
  add(CLAP_PARAM_IS_BYPASS, "bypass");
  return text.empty() ? "-" : text;
}

void PrintPlugin(const ClapPlugin& plugin)
{
  const clap_plugin_descriptor_t* d = plugin.Descriptor();
  std::string features;
  // The list ends with a null pointer, and the list itself may be null.
  for (const char* const* f = d->features; f && *f; ++f) features += std::string(features.empty() ? "" : ",") + *f;
  std::printf("plug-in \"%s\": name \"%s\", vendor \"%s\", version \"%s\", url \"%s\", features \"%s\"\n",
              d->id,
              d->name,
              d->vendor ? d->vendor : "",
              d->version ? d->version : "",
              d->url ? d->url : "",
              features.c_str());
  for (int dir = 0; dir < 2; ++dir)
  {
    const bool input = dir == 0;
    const clap_plugin_audio_ports_t* ports = plugin.AudioPorts();
    for (uint32_t i = 0, n = ports ? ports->count(plugin.Plugin(), input) : 0; i < n; ++i)
    {
      clap_audio_port_info_t info{};
      if (!ports->get(plugin.Plugin(), i, input, &info)) continue;
      // A port without an in-place partner carries CLAP_INVALID_ID, printed as -1.
      std::printf("%s port %u: \"%s\", id %u, %u channel(s)%s%s, in-place pair %d\n",
                  input ? "input" : "output",
                  i,
                  info.name,
                  info.id,
                  info.channel_count,
                  (info.flags & CLAP_AUDIO_PORT_IS_MAIN) ? ", main" : "",
                  (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) ? ", 64-bit" : "",
                  info.in_place_pair == CLAP_INVALID_ID ? -1 : static_cast<int>(info.in_place_pair));
    }
  }
  std::printf("latency %u\n", plugin.LatencySamples());
  std::printf("parameters: %zu\n", plugin.Parameters().size());
  std::printf("  %-11s %-16s %-10s %-12s %-10s %-10s %-10s %s\n",
              "id",
              "name",
              "value",
              "display",
              "min",
              "max",
              "default",
              "flags");
  for (const ClapParamRecord& p : plugin.Parameters())
  {
    const double v = plugin.Value(p);
    std::printf("  %-11u %-16s %-10g %-12s %-10g %-10g %-10g %s\n",
                p.info.id,
                Quoted(p.info.name).c_str(),
                v,
                Quoted(plugin.ValueText(p, v)).c_str(),
                p.info.min_value,
                p.info.max_value,
                p.info.default_value,
                FlagsText(p.info.flags).c_str());
  }
}

// Turns the parsed seconds into frames at the input's rate, so it has to run after the input is
// read and the plug-in loaded.
bool BuildLanes(const HostOptions& options, const ClapPlugin& plugin, int sampleRate, std::vector<ClapLane>* lanes,
                std::string* error)
{
  for (const AutomationArg& arg : options.automation)
  {
    ClapLane lane;
    lane.param = plugin.FindParameter(arg.key, error);
    if (!lane.param) return false;
    for (const auto& [seconds, value] : arg.points)
    {
      // Points become plain values before they are stored, so a lane given in normalized values is
      // also interpolated in plain units.
      double plain = 0.0;
      if (!PlainValue(*lane.param, value, arg.normalized, &plain, error))
      {
        *error = "--automate: " + *error;
        return false;
      }
      // At 44100 Hz, 0.5 s becomes frame 22050; rounding to nearest keeps a product that falls
      // just under a whole frame from landing one frame early.
      lane.points.emplace_back(static_cast<int64_t>(std::llround(seconds * sampleRate)), plain);
    }
    lanes->push_back(lane);
  }
  return true;
}

int RunRender(const HostOptions& options, bool bench)
{
  std::string error;
  AudioData input;
  // The benchmark needs no file: it streams stereo silence at 48 kHz, which demands a plug-in
  // whose main ports have two channels.
  if (bench)
  {
    input.sampleRate = 48000;
    input.channels.assign(2, std::vector<double>(static_cast<size_t>(options.frames), 0.0));
  }
  else if (!ReadAudioFile(options.input, &input, &error))
    return Fail(error);
  ClapPlugin plugin;
  ClapRenderOptions render;
  if (!Prepare(options, plugin, &render.settings, &error) ||
      !BuildLanes(options, plugin, input.sampleRate, &render.lanes, &error))
    return Fail(error);
  render.blockSize = options.blockSize;
  render.use64Bit = options.bits == 64;
  double seconds = 0.0;
  if (bench) render.processSeconds = &seconds;
  AudioData output;
  if (!RenderClap(plugin, input, render, &output, &error)) return Fail(error);
  if (bench)
  {
    std::printf("%f %s\n", seconds, options.bundle.c_str());
    return kExitOk;
  }
  if (!WriteAudioFile(options.output, output, options.encoding, &error)) return Fail(error);
  // By now RenderClap has deactivated the plug-in, so the state is the one left behind by the
  // whole render.
  if (!options.presetOut.empty() && !SaveState(plugin, options.presetOut, &error)) return Fail(error);
  return kExitOk;
}

}  // namespace

bool IsClapModule(const std::string& path)
{
  const std::string ending = ".clap";
  // The size test refuses a bare ".clap" and keeps the subtraction from wrapping; the match is
  // case-sensitive, so "X.CLAP" does not count.
  return path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

int RunClapCommand(const HostOptions& options)
{
  if (options.command == "render" || options.command == "bench") return RunRender(options, options.command == "bench");
  std::string error;
  ClapPlugin plugin;
  std::vector<ClapSetting> settings;
  if (options.command == "list" || options.command == "save-preset")
  {
    // Nothing is streamed for these two commands, so the settings have to be flushed first;
    // otherwise the printed values or the saved state would lack them.
    if (!Prepare(options, plugin, &settings, &error) || !FlushClapSettings(plugin, settings, &error))
      return Fail(error);
    if (options.command == "list")
      PrintPlugin(plugin);
    else if (!SaveState(plugin, options.presetOut, &error))
      return Fail(error);
    return kExitOk;
  }
  std::fprintf(stderr, "vst3host: error: '%s' is not a command for a CLAP module\n", options.command.c_str());
  return kExitUsage;
}

}  // namespace vst3host
