/*
 * Prints a plug-in's Turtle files from the live plug-in object and a description struct.
 * WriteBundle opens each file in turn and hands it to WriteManifest, WritePlugin or WritePresets,
 * which start with the shared prefixes and end with Finish, where output errors surface. The files
 * refer to each other by text alone: preset URIs come from PresetURI and parameter port symbols
 * from Symbol wherever they appear, so both ends of a reference match. Port numbers come from
 * LV2PortLayout.
 */
#include "framework/lv2/LV2Turtle.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "framework/IEffectBase.h"
#include "framework/lv2/LV2PortLayout.h"

namespace LV2Turtle {

namespace {

// Each file is parsed by itself, so each needs these declarations. Prefixed names passed in
// through the description, such as a unit or a plug-in class, are printed as they are and must use
// a prefix declared here.
void Prefixes(std::FILE* f)
{
  std::fprintf(f,
               "@prefix bufsz: <" LV2_BUF_SIZE_PREFIX
               "> .\n"
               "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
               "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
               "@prefix lv2: <" LV2_CORE_PREFIX
               "> .\n"
               "@prefix opts: <" LV2_OPTIONS_PREFIX
               "> .\n"
               "@prefix pset: <" LV2_PRESETS_PREFIX
               "> .\n"
               "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
               "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "@prefix state: <" LV2_STATE_PREFIX
               "> .\n"
               "@prefix ui: <" LV2_UI_PREFIX
               "> .\n"
               "@prefix units: <" LV2_UNITS_PREFIX
               "> .\n"
               "@prefix urid: <" LV2_URID_PREFIX "> .\n\n");
}

// A Turtle string literal: quotes and backslashes escaped, control
// characters dropped.
std::string Quoted(const char* text)
{
  std::string out = "\"";
  for (const char* p = text ? text : ""; *p; ++p)
  {
    if (*p == '"' || *p == '\\') out += '\\';
    // The cast keeps UTF-8 text whole: where char is signed, bytes from 0x80 up would compare as
    // negative and be dropped.
    if (static_cast<unsigned char>(*p) >= 0x20) out += *p;
  }
  return out + "\"";
}

// A number as a Turtle decimal: whole values with ".0", others with as many
// digits as a float port holds.
std::string Decimal(double v)
{
  char buf[64];
  // 20 becomes "20.0" and 0.25 becomes "0.25". The bound keeps very large whole values out of the
  // fixed format, where their digits could overrun the buffer.
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(buf, sizeof(buf), "%.1f", v);
  else
    std::snprintf(buf, sizeof(buf), "%.9g", v);
  // Nine digits can use up the whole part: 123456789.4 prints as "123456789", which would read as
  // an integer without the added ".0". Text with an exponent is already a valid number and stays
  // as it is.
  if (!std::strchr(buf, '.') && !std::strchr(buf, 'e')) std::strcat(buf, ".0");
  return buf;
}

bool IsStepped(const IParam* p)
{
  // Any type other than double counts as stepped, so a newly added type would be written with
  // integer literals.
  return p->Type() != IParam::kTypeDouble;
}

// A stepped value is written as an integer literal, others as decimals.
std::string Value(const IParam* p, double v)
{
  if (IsStepped(p))
  {
    char buf[32];
    // Rounding matters because a cast alone truncates: 2.9999999 has to come out as 3, not 2.
    std::snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(std::llround(v)));
    return buf;
  }
  return Decimal(v);
}

std::string AudioSymbol(const char* dir, int ch, int n)
{
  // One channel gives "in", two give "in_l" and "in_r", and four give "in_1" to "in_4".
  if (n == 1) return dir;
  if (n == 2) return std::string(dir) + (ch == 0 ? "_l" : "_r");
  return std::string(dir) + "_" + std::to_string(ch + 1);
}

std::string AudioName(const char* dir, int ch, int n)
{
  if (n == 1) return dir;
  if (n == 2) return std::string(dir) + (ch == 0 ? " L" : " R");
  return std::string(dir) + " " + std::to_string(ch + 1);
}

// The last port ends with ";" rather than ".", which leaves the plug-in's statement open for
// WritePlugin to close.
void WriteAudioPort(std::FILE* f, bool input, uint32_t index, int ch, int n, bool last)
{
  const char* dir = input ? "in" : "out";
  std::fprintf(f,
               "    [\n"
               "        a lv2:AudioPort , %s ;\n"
               "        lv2:index %u ;\n"
               "        lv2:symbol \"%s\" ;\n"
               "        lv2:name \"%s\" ;\n"
               "    ]%s\n",
               input ? "lv2:InputPort" : "lv2:OutputPort",
               index,
               AudioSymbol(dir, ch, n).c_str(),
               AudioName(input ? "In" : "Out", ch, n).c_str(),
               last ? " ;" : " ,");
}

void WriteControlPort(std::FILE* f, uint32_t index, const IParam* p, const LV2ParamExtras& x, bool last)
{
  std::fprintf(f,
               "    [\n"
               "        a lv2:ControlPort , lv2:InputPort ;\n"
               "        lv2:index %u ;\n"
               "        lv2:symbol %s ;\n"
               "        lv2:name %s ;\n"
               "        lv2:default %s ;\n"
               "        lv2:minimum %s ;\n"
               "        lv2:maximum %s ;\n",
               index,
               Quoted(Symbol(p->GetNameForHost()).c_str()).c_str(),
               Quoted(p->GetNameForHost()).c_str(),
               Value(p, p->GetDefault()).c_str(),
               Value(p, p->GetMin()).c_str(),
               Value(p, p->GetMax()).c_str());
  std::string props;
  // Joins the properties with commas, so a port that is both stepped and toggled gets "lv2:integer
  // , lv2:toggled" in one statement.
  auto add = [&](const char* prop) { props += (props.empty() ? "" : " , ") + std::string(prop); };
  if (IsStepped(p)) add("lv2:integer");
  if (x.toggled) add("lv2:toggled");
  if (x.stepLabels && x.nStepLabels > 0) add("lv2:enumeration");
  if (!props.empty()) std::fprintf(f, "        lv2:portProperty %s ;\n", props.c_str());
  if (x.enabledDesignation) std::fprintf(f, "        lv2:designation lv2:enabled ;\n");
  if (x.unit) std::fprintf(f, "        units:unit %s ;\n", x.unit);
  // Label k belongs to the value k steps above the minimum: with minimum 1 and step 1, three
  // labels stand at 1, 2 and 3.
  for (int k = 0; k < x.nStepLabels; ++k)
    std::fprintf(f,
                 "        lv2:scalePoint [ rdfs:label %s ; rdf:value %s ] ;\n",
                 Quoted(x.stepLabels[k]).c_str(),
                 Value(p, p->GetMin() + k * p->GetStep()).c_str());
  // Control ports come last in the plug-in's statement, so the final one closes the whole
  // statement with its full stop.
  std::fprintf(f, "    ]%s\n", last ? " ." : " ,");
}

bool Finish(std::FILE* f)
{
  // The writers don't check their single prints. Flushing forces buffered text out, so a full disk
  // shows up here, and the stream's error flag still holds any earlier failure.
  return std::fflush(f) == 0 && !std::ferror(f);
}

}  // namespace

std::string Symbol(const char* name)
{
  std::string s;
  for (const char* p = name ? name : ""; *p; ++p)
  {
    const unsigned char c = static_cast<unsigned char>(*p);
    // "Low Cut" becomes "low_cut". A non-ASCII letter gives one underscore for each of its UTF-8
    // bytes. Names should differ in more than case or punctuation, since presets find their ports
    // by this symbol.
    s += std::isalnum(c) && c < 0x80 ? static_cast<char>(std::tolower(c)) : '_';
  }
  // A symbol may not start with a digit or be empty.
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) s = "p_" + s;
  return s;
}

std::string PresetURI(const LV2PluginDescription& d, int idx)
{
  // Slots count from 0 but URIs from 1, so slot 0 ends in "#preset1".
  return std::string(d.uri) + "#preset" + std::to_string(idx + 1);
}

bool WriteManifest(std::FILE* f, const LV2PluginDescription& d, IEffectBase& plug)
{
  Prefixes(f);
  std::fprintf(
      f, "<%s>\n    a lv2:Plugin ;\n    lv2:binary <%s> ;\n    rdfs:seeAlso <%s> .\n", d.uri, d.binary, d.pluginFile);
  // The other UI fields are read only when uiURI is set, here and in WritePlugin.
  if (d.uiURI)
    std::fprintf(f,
                 "\n<%s>\n    a %s ;\n    ui:binary <%s> ;\n    rdfs:seeAlso <%s> .\n",
                 d.uiURI,
                 d.uiClass,
                 d.uiBinary,
                 d.pluginFile);
  // The manifest only announces each preset and points to the file that holds its values.
  for (int i = 0; i < plug.NPresets(); ++i)
    std::fprintf(f,
                 "\n<%s>\n    a pset:Preset ;\n    lv2:appliesTo <%s> ;\n    rdfs:seeAlso <%s> .\n",
                 PresetURI(d, i).c_str(),
                 d.uri,
                 d.presetFile);
  return Finish(f);
}

bool WritePlugin(std::FILE* f, const LV2PluginDescription& d, IEffectBase& plug)
{
  Prefixes(f);
  // The low byte is the micro version and the next byte the minor one; higher bits are not
  // written. 0x00010203 gives minor 2 and micro 3.
  const int version = plug.GetEffectVersion();
  // lv2:hardRTCapable holds because run() never waits for another thread (it
  // only tries the mutex), allocates nothing and does no I/O.
  std::fprintf(f,
               "<%s>\n"
               "    a lv2:Plugin , %s , doap:Project ;\n"
               "    doap:name %s ;\n"
               "    doap:license <%s> ;\n"
               "    doap:maintainer [ foaf:name %s ; foaf:homepage <%s> ] ;\n"
               "    lv2:minorVersion %d ;\n"
               "    lv2:microVersion %d ;\n"
               "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
               "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
               "    lv2:extensionData state:interface ;\n",
               d.uri,
               d.pluginClass,
               Quoted(plug.GetEffectName()).c_str(),
               d.license,
               Quoted(plug.GetMfrName()).c_str(),
               d.makerURI,
               (version >> 8) & 0xFF,
               version & 0xFF);
  // This has to come before the port list, because the last port ends the plug-in's statement.
  if (d.uiURI) std::fprintf(f, "    ui:ui <%s> ;\n", d.uiURI);
  std::fprintf(f, "    lv2:port\n");

  // The three loops follow the layout's order. With 2 inputs, 2 outputs and 3 parameters, the
  // inputs are ports 0 and 1, the outputs 2 and 3, and the controls 4 to 6.
  LV2PortLayout layout{plug.NInChannels(), plug.NOutChannels(), plug.NParams()};
  for (int c = 0; c < layout.nIn; ++c) WriteAudioPort(f, true, layout.AudioIn(c), c, layout.nIn, false);
  for (int c = 0; c < layout.nOut; ++c)
    WriteAudioPort(f, false, layout.AudioOut(c), c, layout.nOut, layout.nParams == 0 && c == layout.nOut - 1);
  for (int i = 0; i < layout.nParams; ++i)
    WriteControlPort(f, layout.Control(i), plug.GetParam(i), d.extras[i], i == layout.nParams - 1);
  // Without parameters no control port writes the closing full stop, so it is added here after the
  // last output's ";".
  if (layout.nParams == 0) std::fprintf(f, "    .\n");
  if (d.uiURI)
    // The editor has one size per screen scale and needs the host's idle
    // calls to draw.
    std::fprintf(f,
                 "\n<%s>\n"
                 "    a %s ;\n"
                 "    lv2:requiredFeature ui:idleInterface ;\n"
                 "    lv2:optionalFeature ui:parent , ui:resize , ui:touch , ui:fixedSize , ui:noUserResize ,\n"
                 "        urid:map , opts:options ;\n"
                 "    opts:supportedOption ui:scaleFactor ;\n"
                 "    lv2:extensionData ui:idleInterface , opts:interface , ui:resize .\n",
                 d.uiURI,
                 d.uiClass);
  return Finish(f);
}

bool WritePresets(std::FILE* f, const LV2PluginDescription& d, IEffectBase& plug)
{
  Prefixes(f);
  for (int k = 0; k < plug.NPresets(); ++k)
  {
    IPreset* preset = plug.GetPreset(k);
    std::fprintf(f,
                 "<%s>\n    a pset:Preset ;\n    lv2:appliesTo <%s> ;\n    rdfs:label %s",
                 PresetURI(d, k).c_str(),
                 d.uri,
                 Quoted(preset->mName).c_str());
    // The slot's chunk holds the plain values in parameter order.
    int pos = 0;
    for (int i = 0; i < plug.NParams(); ++i)
    {
      double v = 0.0;
      pos = preset->mChunk.Get(&v, pos);
      // A negative position means the value could not be read. Giving up here leaves the file
      // partly written, and WriteBundle reports the failure.
      if (pos < 0) return false;
      // The preset names the port by symbol, not by index, so this must build the symbol just as
      // WriteControlPort does. Values are written as decimals even for stepped parameters: 2
      // appears as "2.0" here but as "2" in the port's default.
      const IParam* p = plug.GetParam(i);
      std::fprintf(f,
                   " ;\n    lv2:port [ lv2:symbol %s ; pset:value %s ]",
                   Quoted(Symbol(p->GetNameForHost()).c_str()).c_str(),
                   Decimal(v).c_str());
    }
    std::fprintf(f, " .\n\n");
  }
  return Finish(f);
}

bool WriteBundle(const std::string& folder, const LV2PluginDescription& d, IEffectBase& plug)
{
  struct Item
  {
    const char* file;
    bool (*write)(std::FILE*, const LV2PluginDescription&, IEffectBase&);
  };
  // The preset file is written even when there are no presets, and then holds only the prefixes.
  // The first failure stops the loop; files finished before it stay in the folder.
  const Item items[] = {{"manifest.ttl", WriteManifest}, {d.pluginFile, WritePlugin}, {d.presetFile, WritePresets}};
  for (const Item& item : items)
  {
    const std::string path = folder + "/" + item.file;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
    {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
    const bool ok = item.write(f, d, plug);
    // Closing comes first in the condition so that the file is closed even when writing failed. A
    // failed close counts as a failed file too.
    if (std::fclose(f) != 0 || !ok)
    {
      std::fprintf(stderr, "could not finish %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace LV2Turtle
