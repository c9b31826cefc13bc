// The generated bundle as an LV2 host reads it (through lilv): every
// control port says what the plug-in's IParams say, the enumerations carry
// the step labels, Bypass is the enabled designation, and the default preset
// holds the default values.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <map>
#include <string>
#include <vector>

#include "framework/lv2/IEffectLV2.h"
#include "framework/lv2/LV2Turtle.h"
#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKLV2.h"

namespace {

// Holds two descriptions of one plug-in against each other: the Turtle as lilv parses it, and the
// object MakeVARNOKLV2 returns. Each test gets a fresh lilv world with just this bundle loaded,
// and a fresh object. The tests name vocabulary terms through Node, which keeps every node it
// makes until TearDown, so that its result can be used inline in a lilv call.
class LV2Bundle : public ::testing::Test
{
protected:
  void SetUp() override
  {
    world = lilv_world_new();
    // The slash at the end matters: relative references in the manifest resolve against this URI,
    // and without it they would resolve beside the bundle instead of inside it.
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, VARNOK_LV2_BUNDLE "/");
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(world, kVARNOKLV2URI);
    // The plug-in belongs to the world and is not freed here. It is null if the bundle does not
    // describe the URI, so each test asserts it before use.
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    plug = MakeVARNOKLV2();
  }
  void TearDown() override
  {
    delete plug;
    // Nodes belong to the world they were made in, so they go before it.
    for (LilvNode* n : nodes) lilv_node_free(n);
    lilv_world_free(world);
  }
  const LilvNode* Node(const char* uri)
  {
    nodes.push_back(lilv_new_uri(world, uri));
    return nodes.back();
  }
  bool PortIs(const LilvPort* port, const char* property)
  {
    return lilv_port_has_property(plugin, port, Node(property));
  }

  LilvWorld* world = nullptr;
  const LilvPlugin* plugin = nullptr;
  IEffectLV2* plug = nullptr;
  std::vector<LilvNode*> nodes;
};

}  // namespace

TEST_F(LV2Bundle, ControlPortsMatchTheParameters)
{
  ASSERT_TRUE(plugin);
  ASSERT_TRUE(plug);
  const LV2PortLayout& layout = plug->Layout();
  // Nine ports in all: the four audio ports counted below and one control port for each of the
  // five parameters.
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin), layout.NPorts());
  EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, Node(LV2_CORE__AudioPort), Node(LV2_CORE__InputPort), nullptr),
            2u);
  EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, Node(LV2_CORE__AudioPort), Node(LV2_CORE__OutputPort), nullptr),
            2u);
  EXPECT_FALSE(lilv_plugin_has_latency(plugin));

  // What the parameters cannot say, written out here by hand.
  const std::map<int, std::vector<std::string>> labels = {
      {VARNOK::kFrequency, {"60 Hz", "80 Hz", "100 Hz", "120 Hz", "140 Hz", "160 Hz", "180 Hz"}},
      {VARNOK::kOversampling, {"1x", "16x"}},
  };
  for (int i = 0; i < plug->NParams(); ++i)
  {
    const IParam* p = plug->GetParam(i);
    SCOPED_TRACE(p->GetNameForHost());
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, layout.Control(i));
    ASSERT_TRUE(port);
    EXPECT_TRUE(lilv_port_is_a(plugin, port, Node(LV2_CORE__ControlPort)));
    EXPECT_TRUE(lilv_port_is_a(plugin, port, Node(LV2_CORE__InputPort)));
    // The symbol is borrowed from the port, while the name below is a new node that the caller
    // must free.
    EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), LV2Turtle::Symbol(p->GetNameForHost()));
    LilvNode* name = lilv_port_get_name(plugin, port);
    EXPECT_STREQ(lilv_node_as_string(name), p->GetNameForHost());
    lilv_node_free(name);

    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    ASSERT_TRUE(def && min && max);
    // Turtle numbers are read as floats, so the parameter's doubles are narrowed the same way
    // before an exact comparison.
    EXPECT_EQ(lilv_node_as_float(def), float(p->GetDefault()));
    EXPECT_EQ(lilv_node_as_float(min), float(p->GetMin()));
    EXPECT_EQ(lilv_node_as_float(max), float(p->GetMax()));
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);

    // Every parameter that is not a double must be marked integer, the two-step ones included.
    // Only Bypass is also toggled; Oversampling has two values as well but is an enumeration.
    const bool stepped = p->Type() != IParam::kTypeDouble;
    EXPECT_EQ(PortIs(port, LV2_CORE__integer), stepped);
    EXPECT_EQ(PortIs(port, LV2_CORE__toggled), i == VARNOK::kBypass);
    const auto expected = labels.find(i);
    EXPECT_EQ(PortIs(port, LV2_CORE__enumeration), expected != labels.end());

    // Keyed by value, so the order in the Turtle does not matter. Two points with the same value
    // would collapse into one and fail the size check below.
    std::map<float, std::string> points;
    LilvScalePoints* sp = lilv_port_get_scale_points(plugin, port);
    LILV_FOREACH(scale_points, it, sp)
    {
      const LilvScalePoint* point = lilv_scale_points_get(sp, it);
      // The label is copied into a std::string here, since the points are freed before the
      // comparison.
      points[lilv_node_as_float(lilv_scale_point_get_value(point))] =
          lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(sp);
    if (expected == labels.end())
    {
      EXPECT_TRUE(points.empty());
    }
    else
    {
      // One point per step of the parameter, from its minimum up.
      ASSERT_EQ(points.size(), expected->second.size());
      // Frequency runs from 0 to 6 in steps of 1, so 6 / 1 + 1 = 7 points.
      ASSERT_EQ(double(points.size()), (p->GetMax() - p->GetMin()) / p->GetStep() + 1.0);
      for (size_t k = 0; k < points.size(); ++k)
        EXPECT_EQ(points[float(p->GetMin() + double(k) * p->GetStep())], expected->second[k]);
    }

    // Only Output has a unit. Frequency's port value is a step number, and its hertz appear in the
    // labels alone.
    LilvNodes* units = lilv_port_get_value(plugin, port, Node(LV2_UNITS__unit));
    if (i == VARNOK::kOutput)
    {
      ASSERT_EQ(lilv_nodes_size(units), 1u);
      EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(units)), LV2_UNITS__db);
    }
    else
    {
      EXPECT_EQ(lilv_nodes_size(units), 0u);
    }
    lilv_nodes_free(units);
  }

  // In LV2 an enabled port at 0 means bypassed and at 1 means processing, so the Bypass port
  // carries 0 when the plug-in is bypassed.
  const LilvPort* enabled =
      lilv_plugin_get_port_by_designation(plugin, Node(LV2_CORE__InputPort), Node(LV2_CORE__enabled));
  ASSERT_TRUE(enabled);
  EXPECT_EQ(lilv_port_get_index(plugin, enabled), layout.Control(VARNOK::kBypass));
}

TEST_F(LV2Bundle, IdentityAndTheDefaultPreset)
{
  ASSERT_TRUE(plugin);
  LilvNode* name = lilv_plugin_get_name(plugin);
  EXPECT_STREQ(lilv_node_as_string(name), plug->GetEffectName());
  lilv_node_free(name);
  LilvNode* author = lilv_plugin_get_author_name(plugin);
  ASSERT_TRUE(author);
  EXPECT_STREQ(lilv_node_as_string(author), plug->GetMfrName());
  lilv_node_free(author);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(std::string(kVARNOKLV2URI).rfind(std::string(kVARNOKURL) + "/", 0), 0u);

  LilvNodes* presets = lilv_plugin_get_related(plugin, Node(LV2_PRESETS__Preset));
  ASSERT_EQ(lilv_nodes_size(presets), 1u);
  const LilvNode* preset = lilv_nodes_get_first(presets);
  // lilv loads a preset's own data only on request, so this must precede the label lookup and the
  // state below.
  lilv_world_load_resource(world, preset);
  LilvNodes* label = lilv_world_find_nodes(world, preset, Node("http://www.w3.org/2000/01/rdf-schema#label"), nullptr);
  ASSERT_EQ(lilv_nodes_size(label), 1u);
  EXPECT_STREQ(lilv_node_as_string(lilv_nodes_get_first(label)), plug->GetPresetName(0));
  lilv_nodes_free(label);

  // Gives every URI the same id. That is enough here: the state must hold no properties, and the
  // callback below ignores the type id.
  LV2_URID_Map map{nullptr, [](LV2_URID_Map_Handle, const char*) -> LV2_URID { return 1; }};
  LilvState* state = lilv_state_new_from_world(world, &map, preset);
  ASSERT_TRUE(state);
  EXPECT_EQ(lilv_state_get_num_properties(state), 0u);
  // lilv takes a plain C callback, so the lambda cannot capture and gets its destination through
  // the data pointer.
  struct Seen
  {
    std::map<std::string, float> values;
  } seen;
  lilv_state_emit_port_values(
      state,
      [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t) {
        if (size == sizeof(float)) static_cast<Seen*>(data)->values[symbol] = *static_cast<const float*>(value);
      },
      &seen);
  lilv_state_free(state);
  // The preset node points into this collection, so it is freed only after the state has been
  // built from it.
  lilv_nodes_free(presets);
  // Checked before the loop because operator[] would add a missing symbol as 0, which could pass
  // for a default of 0.
  ASSERT_EQ(seen.values.size(), size_t(plug->NParams()));
  for (int i = 0; i < plug->NParams(); ++i)
    EXPECT_EQ(seen.values[LV2Turtle::Symbol(plug->GetParam(i)->GetNameForHost())],
              float(plug->GetParam(i)->GetDefault()));
}

// The description promises that run never blocks (the contention tests hold
// the binding to it) and asks the host for nothing.
TEST_F(LV2Bundle, DeclaresHardRealTimeAndRequiresNoFeature)
{
  ASSERT_TRUE(plugin);
  // This lookup accepts optional and required features alike; the empty required list below then
  // shows that it is an optional one.
  EXPECT_TRUE(lilv_plugin_has_feature(plugin, Node(LV2_CORE__hardRTCapable)));
  LilvNodes* required = lilv_plugin_get_required_features(plugin);
  EXPECT_EQ(lilv_nodes_size(required), 0u);
  lilv_nodes_free(required);
}
