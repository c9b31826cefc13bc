/*
 * Carries out one vst3host command and turns its outcome into the process exit code. RunCommand
 * picks a handler by name, and the handlers here share one path: Prepare loads the module, creates
 * the plug-in and turns the parameter options into a list of settings, which the handler then
 * applies itself or hands to RenderAudio. Errors travel back as a false result plus a string,
 * which Fail prints. Prepare has to succeed before the settings or the plug-in are used.
 */
#include "tools/host/Commands.h"

#include "tools/host/ClapCommands.h"
#include "tools/host/Conformance.h"
#include "tools/host/CostTable.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/PluginModule.h"
#include "tools/host/PresetFile.h"
#include "tools/host/Render.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Answers the failure code so that a handler can report and leave in one statement, return
// Fail(error).
int Fail(const std::string& message)
{
  std::fprintf(stderr, "vst3host: error: %s\n", message.c_str());
  return kExitFailure;
}

// Joins the names of the set bits with commas, in the order of the add calls: kCanAutomate and
// kIsBypass together give "automatable,bypass". Bits without a name here are dropped, and flags
// with no named bit give "-", so the column is not left blank.
std::string FlagsText(int32 flags)
{
  std::string text;
  auto add = [&](int32 bit, const char* name) {
    if (!(flags & bit)) return;
    if (!text.empty()) text += ',';
    text += name;
  };
  add(ParameterInfo::kCanAutomate, "automatable");
  add(ParameterInfo::kIsReadOnly, "read-only");
  add(ParameterInfo::kIsList, "list");
  add(ParameterInfo::kIsHidden, "hidden");
  add(ParameterInfo::kIsProgramChange, "program-change");
  add(ParameterInfo::kIsBypass, "bypass");
  return text.empty() ? "-" : text;
}

// Loads the module, makes the instance, loads a preset and applies --set
// values: everything the three commands share.
bool Prepare(const HostOptions& options, PluginModule& module, PluginInstance& plugin,
             std::vector<ParameterSetting>* settings, std::string* error)
{
  if (!module.Load(options.bundle, error)) return false;
  const ClassRecord* record = module.FindAudioEffect(options.className, error);
  if (!record || !plugin.Create(module, *record, error)) return false;
  // The preset goes in now, while the settings are merely collected, so --set values are applied
  // on top of the preset instead of being overwritten by it.
  if (!options.presetIn.empty())
  {
    PresetData preset;
    if (!ReadPresetFile(options.presetIn, &preset, error) || !plugin.LoadState(preset, error)) return false;
  }
  for (const ParameterArg& arg : options.parameters)
  {
    ParameterSetting s;
    // The setting keeps the pointer found in this plug-in, so the list belongs to this instance
    // and must not outlive it. One key that is not found ends the whole preparation.
    s.param = plugin.FindParameter(arg.key, error);
    if (!s.param) return false;
    if (arg.normalized)
      s.normalized = arg.value;
    else if (!plugin.PlainToNormalized(*s.param, arg.value, &s.normalized, error))
      return false;
    settings->push_back(s);
  }
  // Bypass joins the list after the --set values, as normalized 1.0. Asking for it on a plug-in
  // without such a parameter is an error, not a silent no-op.
  if (options.hostBypass)
  {
    ParameterSetting s;
    s.param = plugin.BypassParameter();
    if (!s.param)
    {
      *error = "'" + plugin.Record().name + "' has no host-bypass parameter";
      return false;
    }
    s.normalized = 1.0;
    settings->push_back(s);
  }
  return true;
}

// Captures the state the plug-in has at the time of the call. If that fails, && stops before the
// file is written.
bool SavePreset(PluginInstance& plugin, const std::string& path, std::string* error)
{
  PresetData preset;
  return plugin.SaveState(&preset, error) && WritePresetFile(path, preset, error);
}

void PrintModule(const PluginModule& module, const PluginInstance& plugin)
{
  const PFactoryInfo& f = module.FactoryInfo();
  // The factory's texts are fixed-size arrays, so the precision bounds the read even if a text
  // fills its array with no terminator.
  std::printf("factory: vendor \"%.*s\", url \"%.*s\", email \"%.*s\", flags %d\n",
              PFactoryInfo::kNameSize,
              f.vendor,
              PFactoryInfo::kURLSize,
              f.url,
              PFactoryInfo::kEmailSize,
              f.email,
              f.flags);
  int index = 0;
  for (const ClassRecord& c : module.Classes())
  {
    std::printf(
        "class %d: \"%s\", category \"%s\", sub-categories \"%s\", vendor \"%s\", version \"%s\", "
        "sdk \"%s\", cardinality %d, flags %u, cid %s\n",
        index++,
        c.name.c_str(),
        c.category.c_str(),
        c.subCategories.c_str(),
        c.vendor.c_str(),
        c.version.c_str(),
        c.sdkVersion.c_str(),
        c.cardinality,
        c.classFlags,
        ClassIdToHex(c.cid).c_str());
  }
  std::printf("using class \"%s\"\n", plugin.Record().name.c_str());
  for (int dir = 0; dir < 2; ++dir)
  {
    const BusDirection direction = dir == 0 ? kInput : kOutput;
    const int32 n = plugin.Component()->getBusCount(kAudio, direction);
    for (int32 b = 0; b < n; ++b)
    {
      BusInfo info{};
      plugin.Component()->getBusInfo(kAudio, direction, b, info);
      std::printf("%s bus %d: \"%s\", %d channel(s), %s%s\n",
                  dir == 0 ? "input" : "output",
                  b,
                  ToUtf8(info.name, 128).c_str(),
                  info.channelCount,
                  info.busType == kMain ? "main" : "aux",
                  (info.flags & BusInfo::kDefaultActive) ? ", default active" : "");
    }
  }
  std::printf("latency %u, tail %u\n", plugin.Processor()->getLatencySamples(), plugin.Processor()->getTailSamples());
  std::printf("parameters: %zu\n", plugin.Parameters().size());
  std::printf("  %-11s %-22s %-10s %-12s %-10s %-6s %-5s %-8s %s\n",
              "id",
              "title",
              "normalized",
              "display",
              "plain",
              "units",
              "steps",
              "default",
              "flags");
  // Values are read from the controller here, so a listing shows what the preset and the settings
  // left behind, next to the default from the parameter's own record.
  for (const ParameterRecord& p : plugin.Parameters())
  {
    const double v = plugin.Controller()->getParamNormalized(p.info.id);
    const std::string quoted = Quoted(p.title);
    std::printf("  %-11u %-22s %-10.6f %-12s %-10g %-6s %-5d %-8.6f %s\n",
                p.info.id,
                quoted.c_str(),
                v,
                Quoted(plugin.DisplayText(p, v)).c_str(),
                plugin.ToPlain(p, v),
                Quoted(p.units).c_str(),
                p.info.stepCount,
                p.info.defaultNormalizedValue,
                FlagsText(p.info.flags).c_str());
  }
}

// Turns each --automate option into a lane of (sample position, normalized value) points. The
// sample rate must be the input file's, since it fixes where the points fall. On failure, lanes
// may already hold the options before the bad one.
bool BuildLanes(const HostOptions& options, PluginInstance& plugin, int sampleRate, std::vector<AutomationLane>* lanes,
                std::string* error)
{
  for (const AutomationArg& arg : options.automation)
  {
    AutomationLane lane;
    lane.param = plugin.FindParameter(arg.key, error);
    if (!lane.param) return false;
    for (const auto& [seconds, value] : arg.points)
    {
      double normalized = value;
      if (!arg.normalized && !plugin.PlainToNormalized(*lane.param, value, &normalized, error))
      {
        *error = "--automate: " + *error;
        return false;
      }
      // Rounds to the nearest sample: 0.5 s at 44100 Hz is sample 22050.
      lane.points.emplace_back(static_cast<int64_t>(std::llround(seconds * sampleRate)), normalized);
    }
    lanes->push_back(lane);
  }
  return true;
}

int RunRender(const HostOptions& options)
{
  std::string error;
  // Read the audio first: a bad file is reported before the plug-in loads.
  AudioData input;
  if (!ReadAudioFile(options.input, &input, &error)) return Fail(error);

  // The module is declared before the plug-in, so the plug-in is destroyed first, while the module
  // object still exists. The other handlers keep this order too.
  PluginModule module;
  PluginInstance plugin;
  RenderOptions render;
  // The order matters: BuildLanes looks up parameters in the plug-in that Prepare creates, and ||
  // skips it if Prepare fails.
  if (!Prepare(options, module, plugin, &render.settings, &error) ||
      !BuildLanes(options, plugin, input.sampleRate, &render.lanes, &error))
    return Fail(error);
  render.blockSize = options.blockSize;
  render.use64Bit = options.bits == 64;

  // More than ten seconds, strictly: at 48000 Hz a file of 480000 frames is not long, one of
  // 480001 is.
  const bool longFile = input.NumFrames() > 10LL * input.sampleRate;
  const bool showProgress =
      options.progress == ProgressMode::kOn || (options.progress == ProgressMode::kAuto && longFile);
  const bool terminal = isatty(STDERR_FILENO) != 0;
  int lastTenth = -1;
  if (showProgress)
  {
    // A terminal gets one line rewritten in place through \r. Anything else, such as a log, gets a
    // new line when the tens digit changes: 7% prints because lastTenth starts at -1, 9% does not,
    // 12% does. The captured locals outlive the RenderAudio call that uses them.
    render.progress = [&](double done) {
      const int percent = static_cast<int>(done * 100.0);
      if (terminal)
        std::fprintf(stderr, "\rrendering %3d%%", percent);
      else if (percent / 10 != lastTenth)
        std::fprintf(stderr, "rendering %3d%%\n", percent);
      lastTenth = percent / 10;
      if (terminal && done >= 1.0) std::fputc('\n', stderr);
    };
  }

  AudioData output;
  if (!RenderAudio(plugin, input, render, &output, &error)) return Fail(error);
  if (!WriteAudioFile(options.output, output, options.encoding, &error)) return Fail(error);
  // Saved after rendering, so the preset holds the state the render left. If this step fails, the
  // audio file has already been written although the command answers failure.
  if (!options.presetOut.empty() && !SavePreset(plugin, options.presetOut, &error)) return Fail(error);
  return kExitOk;
}

int RunList(const HostOptions& options)
{
  std::string error;
  PluginModule module;
  PluginInstance plugin;
  std::vector<ParameterSetting> settings;
  // No render follows that would apply the settings, so they are applied here, before PrintModule
  // reads the values.
  if (!Prepare(options, module, plugin, &settings, &error) || !ApplySettings(plugin, settings, &error))
    return Fail(error);
  PrintModule(module, plugin);
  return kExitOk;
}

int RunSavePreset(const HostOptions& options)
{
  std::string error;
  PluginModule module;
  PluginInstance plugin;
  std::vector<ParameterSetting> settings;
  if (!Prepare(options, module, plugin, &settings, &error) || !ApplySettings(plugin, settings, &error) ||
      !SavePreset(plugin, options.presetOut, &error))
    return Fail(error);
  return kExitOk;
}

// Processes stereo silence the way lv2bench does and prints its line:
// "<seconds> <bundle>", the time spent inside the process calls.
int RunBench(const HostOptions& options)
{
  std::string error;
  PluginModule module;
  PluginInstance plugin;
  RenderOptions render;
  if (!Prepare(options, module, plugin, &render.settings, &error)) return Fail(error);
  render.blockSize = options.blockSize;
  render.use64Bit = options.bits == 64;
  AudioData silence;
  silence.sampleRate = 48000;
  // The whole input is held in memory as doubles: the default 2880000 frames in two channels take
  // 46080000 bytes.
  silence.channels.assign(2, std::vector<double>(static_cast<size_t>(options.frames), 0.0));
  AudioData output;
  double seconds = 0.0;
  render.processSeconds = &seconds;
  if (!RenderAudio(plugin, silence, render, &output, &error)) return Fail(error);
  std::printf("%f %s\n", seconds, options.bundle.c_str());
  return kExitOk;
}

}  // namespace

// Appends rather than prepends: g++ 12 warns falsely on "literal" + string.
std::string Quoted(const std::string& text)
{
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

// Help comes first because it needs no bundle. A CLAP module is then handed over before the name
// is looked at, so the handlers below see other bundles only. A name that matches nothing answers
// kExitUsage, not kExitFailure.
int RunCommand(const HostOptions& options)
{
  if (options.command == "help")
  {
    std::fputs(UsageText(), stdout);
    return kExitOk;
  }
  if (IsClapModule(options.bundle)) return RunClapCommand(options);
  if (options.command == "list") return RunList(options);
  if (options.command == "render") return RunRender(options);
  if (options.command == "save-preset") return RunSavePreset(options);
  if (options.command == "bench") return RunBench(options);
  if (options.command == "cost") return RunCost(options);
  if (options.command == "check") return RunConformance(options);
  std::fprintf(stderr, "vst3host: error: unknown command '%s'\n", options.command.c_str());
  return kExitUsage;
}

}  // namespace vst3host
