/*
 * Turns argv into a HostOptions, or into one error text for the first problem met. One pass over
 * the arguments handles options and gathers the rest as positional arguments, so the two may be
 * mixed in any order; the command then decides how many positionals there must be and where they
 * go. Values are checked here as far as the text allows. Whether a parameter exists or a plain
 * value fits its range is left to the code that has the plug-in loaded.
 */
#include "tools/host/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace vst3host {

namespace {

// Accepts the text only as a whole: "12dB" stops before its end, "1e999" sets ERANGE, and "inf"
// and "nan" parse but are not finite. The target is untouched on failure.
bool ParseNumber(const std::string& text, double* value)
{
  if (text.empty()) return false;
  // strtod sets errno on a range error but does not clear it on success.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool SplitAssignment(const std::string& text, const std::string& option, std::string* key, std::string* value,
                     std::string* error)
{
  // The last '=' splits, so a title may contain one: "A=B=3" gives "A=B" and "3". An empty title
  // or value is refused.
  const size_t eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
  {
    *error = option + " expects TITLE=VALUE, got '" + text + "'";
    return false;
  }
  *key = text.substr(0, eq);
  *value = text.substr(eq + 1);
  return true;
}

bool ParseParameter(const std::string& text, const std::string& option, bool normalized, ParameterArg* arg,
                    std::string* error)
{
  std::string value;
  if (!SplitAssignment(text, option, &arg->key, &value, error)) return false;
  if (!ParseNumber(value, &arg->value))
  {
    *error = option + " " + text + ": '" + value + "' is not a number";
    return false;
  }
  // Just normalized values can be checked here; the range of a plain one is known after the
  // plug-in is loaded.
  if (normalized && (arg->value < 0.0 || arg->value > 1.0))
  {
    *error = option + " " + text + ": a normalized value lies between 0 and 1";
    return false;
  }
  arg->normalized = normalized;
  return true;
}

// "Gain=0:-6,2.5:0" gives the key "Gain" and the points (0, -6) and (2.5, 0). A text that parses
// yields at least one point.
bool ParseAutomation(const std::string& text, const std::string& option, bool normalized, AutomationArg* arg,
                     std::string* error)
{
  std::string list;
  if (!SplitAssignment(text, option, &arg->key, &list, error)) return false;
  arg->normalized = normalized;
  size_t pos = 0;
  // <= rather than <, so that the empty text after a trailing comma is looked at and refused
  // instead of being dropped.
  while (pos <= list.size())
  {
    const size_t comma = list.find(',', pos);
    const std::string point = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    const size_t colon = point.find(':');
    double seconds = 0.0, value = 0.0;
    if (colon == std::string::npos || !ParseNumber(point.substr(0, colon), &seconds) ||
        !ParseNumber(point.substr(colon + 1), &value))
    {
      *error = option + " " + text + ": '" + point + "' is not SECONDS:VALUE";
      return false;
    }
    // Equal times pass and make a jump, with the later value taking over. ValueAtFrame relies on
    // this ascending order.
    if (seconds < 0.0 || (!arg->points.empty() && seconds < arg->points.back().first))
    {
      *error = option + " " + text + ": times must be non-negative and ascending";
      return false;
    }
    if (normalized && (value < 0.0 || value > 1.0))
    {
      *error = option + " " + text + ": a normalized value lies between 0 and 1";
      return false;
    }
    arg->points.emplace_back(seconds, value);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return true;
}

}  // namespace

// The limits and defaults quoted in the text are typed by hand, so a change to an option in
// ParseCommandLine has to be repeated here.
const char* UsageText()
{
  return "usage:\n"
         "  vst3host list BUNDLE [--class NAME] [--preset FILE] [--set TITLE=VALUE]...\n"
         "  vst3host render BUNDLE INPUT OUTPUT [options]\n"
         "  vst3host save-preset BUNDLE FILE [--class NAME] [--preset FILE] [--set TITLE=VALUE]...\n"
         "  vst3host bench BUNDLE [--frames N] [--block N] [--bits 32|64] [--set TITLE=VALUE]...\n"
         "  vst3host cost BUNDLE [--rounds N] [--frames N]  the cost table's cases, thread CPU in process\n"
         "  vst3host check BUNDLE [--class NAME]   conformance checks, one line each\n"
         "\n"
         "BUNDLE is a NAME.vst3 folder (or the module's .so), or a CLAP module, NAME.clap\n"
         "(its plug-in chosen with --class ID). INPUT may be WAV, FLAC or AIFF; OUTPUT (.wav\n"
         "or .flac) gets the input's rate and channel count. A CLAP plug-in's presets are\n"
         "its state bytes as its state extension writes them; check is for VST 3 only.\n"
         "\n"
         "options:\n"
         "  --class NAME               the audio effect class to use (default: the first)\n"
         "  --preset FILE              load a .vstpreset before anything else\n"
         "  --set TITLE=VALUE          set a parameter to a plain value (in its own units)\n"
         "  --set-norm TITLE=VALUE     set a parameter to a normalized value, 0 to 1\n"
         "  --automate TITLE=S:V,...   automation points (seconds:plain value), linear between\n"
         "  --automate-norm TITLE=S:V,... the same with normalized values\n"
         "  --host-bypass              switch the plug-in's host-bypass parameter on\n"
         "  --block N                  frames per process call (default 512)\n"
         "  --frames N                 bench: frames of stereo silence at 48 kHz to process (default 2880000);\n"
         "                             cost: frames per case, in whole blocks\n"
         "  --rounds N                 cost: rounds of every case, the best of each counts (default 5)\n"
         "  --bits 32|64               sample size of the processing (default 32)\n"
         "  --encoding pcm16|pcm24|float|double  output samples (default: float in WAV, pcm24 in FLAC)\n"
         "  --save-preset FILE         after rendering, save the plug-in's state as a .vstpreset\n"
         "  --progress, --quiet        always / never show progress (default: for inputs over 10 s)\n"
         "\n"
         "TITLE is a parameter title as the list command shows it, or #ID. When two parameters\n"
         "share a title, the one that is not the host-bypass parameter is meant.\n";
}

bool ParseCommandLine(int argc, const char* const* argv, HostOptions* options, std::string* error)
{
  *options = HostOptions();
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    // Advances the loop's own i, so the value is not looked at as an argument again. It is taken
    // as it stands, even when it begins with "--".
    auto next = [&](std::string* value) {
      if (i + 1 >= argc)
      {
        *error = arg + " needs a value";
        return false;
      }
      *value = argv[++i];
      return true;
    };
    std::string value;
    // The next argument as a whole number from low to high, else `refusal`
    // and the argument as the error.
    double whole = 0;
    // Range and wholeness are tested on the double, before the caller casts it, so the cast cannot
    // overflow. "1e6" is accepted as 1000000, "2.5" is not.
    auto nextWhole = [&](double low, double high, const char* refusal, double* n) {
      if (!next(&value)) return false;
      if (!ParseNumber(value, n) || *n != std::floor(*n) || *n < low || *n > high)
      {
        *error = std::string(refusal) + ", got '" + value + "'";
        return false;
      }
      return true;
    };
    if (arg == "-h" || arg == "--help")
    {
      // Help wins at once: what follows is not parsed, and no command or argument count is
      // demanded.
      options->command = "help";
      return true;
    }
    if (arg == "--set" || arg == "--set-norm")
    {
      ParameterArg p;
      if (!next(&value) || !ParseParameter(value, arg, arg == "--set-norm", &p, error)) return false;
      // Repeated options are kept in the order given; the CLAP path delivers them in that order.
      options->parameters.push_back(p);
    }
    else if (arg == "--automate" || arg == "--automate-norm")
    {
      AutomationArg a;
      if (!next(&value) || !ParseAutomation(value, arg, arg == "--automate-norm", &a, error)) return false;
      options->automation.push_back(a);
    }
    else if (arg == "--class")
    {
      // A repeated option of this kind overwrites the earlier value, so the last one counts.
      if (!next(&options->className)) return false;
    }
    else if (arg == "--preset")
    {
      if (!next(&options->presetIn)) return false;
    }
    else if (arg == "--save-preset")
    {
      if (!next(&options->presetOut)) return false;
    }
    else if (arg == "--block")
    {
      if (!nextWhole(1, 1 << 20, "--block expects a whole number of frames from 1 to 1048576", &whole)) return false;
      options->blockSize = static_cast<int>(whole);
    }
    else if (arg == "--frames")
    {
      if (!nextWhole(1, 1e9, "--frames expects a whole number of frames from 1 to 1000000000", &whole)) return false;
      options->frames = static_cast<int64_t>(whole);
    }
    else if (arg == "--rounds")
    {
      if (!nextWhole(1, 1000, "--rounds expects a whole number from 1 to 1000", &whole)) return false;
      options->rounds = static_cast<int>(whole);
    }
    else if (arg == "--bits")
    {
      if (!next(&value)) return false;
      // Compared as text, so "32.0" or "064" is refused.
      if (value != "32" && value != "64")
      {
        *error = "--bits expects 32 or 64, got '" + value + "'";
        return false;
      }
      options->bits = value == "64" ? 64 : 32;
    }
    else if (arg == "--encoding")
    {
      if (!next(&value)) return false;
      if (!ParseSampleEncoding(value, &options->encoding))
      {
        *error = "--encoding expects pcm16, pcm24, float or double, got '" + value + "'";
        return false;
      }
    }
    else if (arg == "--host-bypass")
      options->hostBypass = true;
    else if (arg == "--progress")
      options->progress = ProgressMode::kOn;
    else if (arg == "--quiet")
      options->progress = ProgressMode::kOff;
    else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-')
    {
      *error = "unknown option '" + arg + "'";
      // Options begin with two dashes; a word such as "-x" has one and is taken as a positional
      // argument.
      return false;
    }
    else
      positional.push_back(arg);
  }

  if (positional.empty())
  {
    *error = "no command given";
    return false;
  }
  options->command = positional[0];
  // Counts the command itself, so render's 4 are the command, bundle, input and output; the
  // message below subtracts it again.
  size_t wanted = 0;
  if (options->command == "list")
    wanted = 2;
  else if (options->command == "render")
    wanted = 4;
  else if (options->command == "save-preset")
    wanted = 3;
  else if (options->command == "bench" || options->command == "cost" || options->command == "check")
    wanted = 2;
  else if (options->command == "help")
    return true;
  else
  {
    *error = "unknown command '" + options->command + "'";
    return false;
  }
  if (positional.size() != wanted)
  {
    *error = "'" + options->command + "' expects " + std::to_string(wanted - 1) + " argument(s), got " +
             std::to_string(positional.size() - 1);
    return false;
  }
  // The exact count above makes the indexes from here on valid.
  options->bundle = positional[1];
  // For save-preset the positional FILE goes into presetOut, the field --save-preset also sets, so
  // it replaces a value given by that option.
  if (options->command == "render")
  {
    options->input = positional[2];
    options->output = positional[3];
  }
  else if (options->command == "save-preset")
    options->presetOut = positional[2];

  const bool renders = options->command == "render";
  // These two are refused for other commands instead of being silently ignored, so bench reaches
  // the CLAP render without lanes. The remaining options are accepted with whichever command.
  if (!renders && (!options->automation.empty() || options->hostBypass))
  {
    *error = "automation and --host-bypass apply to the render command only";
    return false;
  }
  return true;
}

}  // namespace vst3host
