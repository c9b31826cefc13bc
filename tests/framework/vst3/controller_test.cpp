// The controller side of the adapter, driving the fixture effect: the 44-byte
// state stream (through the controller and, the same bytes, through the
// component), damaged streams, controller-side parameter calls, units and
// program list, edits to the host and the editor views.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "framework/graphics/IGraphics.h"
#include "framework/vst3/IEffectVST3View.h"
#include "framework/vst3/linux/RunLoopBridge.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"
#include "tests/framework/graphics/FakeGraphics.h"
#include "tests/framework/vst3/FixtureEffect.h"
#include "tests/framework/vst3/HostedEffectTest.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using fakehost::ByteStream;
using fakehost::ParamChanges;

namespace {

constexpr ParamID kBpas = IEffectVST3::kBypassParamID;
constexpr ParamID kPrst = IEffectVST3::kPresetParamID;

std::vector<unsigned char> StateBytes(const double (&values)[5], int32 bypass)
{
  std::vector<unsigned char> bytes(44);
  std::memcpy(bytes.data(), values, 40);
  std::memcpy(bytes.data() + 40, &bypass, 4);
  return bytes;
}

std::vector<double> PlainValues(IEffectBase* plug)
{
  std::vector<double> v;
  for (int i = 0; i < plug->NParams(); ++i) v.push_back(plug->GetParam(i)->Value());
  return v;
}

}  // namespace

using ControllerTest = HostedEffectTest<ObservedFixture>;

TEST_F(ControllerTest, StateStreamIsTheFiveValuesAndTheBypassWord)
{
  ParamChanges changes;
  changes.Add(0, {0.75});  // Gain 1.125
  changes.Add(1, {1.0});   // Steps 6
  changes.Add(2, {0.25});  // Offset -0.5
  changes.Add(3, {1.0});   // Mode Hot
  changes.Add(4, {1.0});   // Invert on
  changes.Add(kBpas, {1.0});
  ASSERT_EQ(RunChanges(changes), kResultOk);

  ByteStream stream;
  IEditController* controller = plug;
  ASSERT_EQ(controller->getState(&stream), kResultOk);
  ASSERT_EQ(stream.bytes.size(), 44u);
  double values[5];
  int32 bypass = -1;
  std::memcpy(values, stream.bytes.data(), 40);
  std::memcpy(&bypass, stream.bytes.data() + 40, 4);
  EXPECT_DOUBLE_EQ(values[0], 1.125);
  EXPECT_DOUBLE_EQ(values[1], 6.0);
  EXPECT_DOUBLE_EQ(values[2], -0.5);
  EXPECT_DOUBLE_EQ(values[3], 2.0);
  EXPECT_DOUBLE_EQ(values[4], 1.0);
  EXPECT_EQ(bypass, 1);
}

// IComponent::getState/setState and IEditController::getState/setState are
// separate slots of one object: reach each through its own interface.
TEST_F(ControllerTest, ComponentStateCarriesExactlyTheControllerStream)
{
  ParamChanges changes;
  changes.Add(0, {0.75});
  changes.Add(2, {0.8});
  ASSERT_EQ(RunChanges(changes), kResultOk);

  IComponent* component = plug;
  IEditController* controller = plug;
  ByteStream fromController, fromComponent;
  ASSERT_EQ(controller->getState(&fromController), kResultOk);
  ASSERT_EQ(component->getState(&fromComponent), kResultOk);
  EXPECT_EQ(fromComponent.bytes, fromController.bytes);
  EXPECT_EQ(fromComponent.bytes.size(), 44u);

  // A host preset: written through the component, loaded into a fresh
  // instance through the component, the controller told as hosts do.
  auto* other = new ObservedFixture();
  ASSERT_EQ(other->initialize(&hostApp), kResultOk);
  IComponent* otherComponent = other;
  IEditController* otherController = other;
  ByteStream preset(fromComponent.bytes);
  ASSERT_EQ(otherComponent->setState(&preset), kResultOk);
  ByteStream again(fromComponent.bytes);
  EXPECT_EQ(otherController->setComponentState(&again), kResultOk);
  EXPECT_EQ(PlainValues(other), PlainValues(plug));
  EXPECT_DOUBLE_EQ(other->GetApplied().gain, plug->GetParam(0)->Value());
  EXPECT_DOUBLE_EQ(other->GetApplied().offset, plug->GetParam(2)->Value());

  // setComponentState changes nothing on its own.
  ByteStream defaults(StateBytes({0.5, 2, 0, 1, 0}, 0));
  EXPECT_EQ(otherController->setComponentState(&defaults), kResultOk);
  EXPECT_EQ(PlainValues(other), PlainValues(plug));
  other->terminate();
  other->release();
}

// The .vstpreset format hosts write stores the component state first and
// refuses a file without one.
TEST_F(ControllerTest, PresetFileWrittenAndLoadedThroughTheComponentState)
{
  ParamChanges changes;
  changes.Add(0, {0.25});
  changes.Add(1, {1.0});
  changes.Add(4, {1.0});
  changes.Add(kBpas, {1.0});
  ASSERT_EQ(RunChanges(changes), kResultOk);

  const FUID classID(0x46697874, 0x75726545, 0x66666563, 0x74000001);
  MemoryStream file;
  ASSERT_TRUE(
      PresetFile::savePreset(&file, classID, static_cast<IComponent*>(plug), static_cast<IEditController*>(plug)));

  auto* other = new ObservedFixture();
  ASSERT_EQ(other->initialize(&hostApp), kResultOk);
  file.seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_TRUE(
      PresetFile::loadPreset(&file, classID, static_cast<IComponent*>(other), static_cast<IEditController*>(other)));
  EXPECT_EQ(PlainValues(other), PlainValues(plug));
  EXPECT_TRUE(other->IsBypassed());
  other->terminate();
  other->release();
}

TEST_F(ControllerTest, SetStateRestoresValuesBypassAndHooks)
{
  ByteStream stream(StateBytes({1.5, 4.0, 0.125, 2.0, 1.0}, 1));
  plug->hookCalls.clear();
  ASSERT_EQ(plug->setEditorState(&stream), kResultOk);
  EXPECT_EQ(PlainValues(plug), (std::vector<double>{1.5, 4.0, 0.125, 2.0, 1.0}));
  EXPECT_TRUE(plug->IsBypassed());
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(kBpas), 1.0);
  EXPECT_EQ(plug->hookCalls.size(), 5u);
  EXPECT_EQ(plug->GetApplied().steps, 4);
  EXPECT_EQ(plug->GetApplied().offset, 0.125);
  EXPECT_TRUE(plug->GetApplied().invert);
  ByteStream out;
  ASSERT_EQ(plug->getEditorState(&out), kResultOk);
  EXPECT_EQ(out.bytes, stream.bytes);
}

// A refused state changes nothing (no parameter, no bypass, no hook call, no
// control); an accepted one applies all of it. Through both interfaces.
TEST_F(ControllerTest, DamagedStateStreamsGetAClearAnswer)
{
  ASSERT_EQ(plug->GetGUI(), nullptr);
  auto* controls = new FakeGraphics(plug, [] { return true; });
  plug->AttachGraphics(controls);

  const double stored[5] = {1.5, 4.0, -0.25, 2.0, 1.0};
  auto bytesOf = [&](int32 bypass) { return StateBytes(stored, bypass); };
  struct Case
  {
    std::string what;
    std::vector<unsigned char> bytes;
    bool failAtEnd;
    tresult answer;
    std::vector<double> values;  // afterwards
    bool bypassed;               // afterwards (the state before is bypassed)
  };
  const std::vector<double> before{0.5, 2.0, 0.0, 1.0, 0.0};
  const std::vector<double> restored{1.5, 4.0, -0.25, 2.0, 1.0};
  std::vector<unsigned char> chunkOnly = bytesOf(0);
  chunkOnly.resize(40);
  std::vector<unsigned char> overlong = bytesOf(0);
  overlong.insert(overlong.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  double nanValues[5] = {std::nan(""), 3.0, NAN, 0.0, 0.0};
  double wild[5] = {1000.0, -7.0, 1e300, 0.5, 2.0};
  const double inf = std::numeric_limits<double>::infinity();
  double infinite[5] = {inf, -inf, -inf, inf, -inf};

  std::vector<Case> cases = {
      {"empty", {}, false, kResultFalse, before, true},
      {"chunk only, bypass read delivers nothing", chunkOnly, false, kResultOk, restored, false},
      {"overlong", overlong, false, kResultOk, restored, false},
      {"NaN values keep the old ones", StateBytes(nanValues, 0), false, kResultOk, {0.5, 3.0, 0.0, 0.0, 0.0}, false},
      {"out-of-range values are clamped", StateBytes(wild, 7), false, kResultOk, {2.0, 0.0, 1.0, 0.5, 1.0}, true},
      {"infinite values are clamped", StateBytes(infinite, 0), false, kResultOk, {2.0, 0.0, -1.0, 2.0, 0.0}, false},
  };
  // Cut at every offset, the stream answering the read past its end with
  // nothing (as memory streams do) or with a failure. A chunk cut short is
  // no state; a bypass word cut short holds the bytes that came (the
  // stored word is 0, then 1 from its first byte on).
  const std::vector<unsigned char> full = bytesOf(1);
  for (size_t cut = 0; cut <= full.size(); ++cut)
    for (bool failAtEnd : {false, true})
    {
      const bool accepted = cut > 40 || (cut == 40 && !failAtEnd);
      cases.push_back({"cut at " + std::to_string(cut) + (failAtEnd ? ", failing" : ""),
                       std::vector<unsigned char>(full.begin(), full.begin() + long(cut)),
                       failAtEnd,
                       accepted ? kResultOk : kResultFalse,
                       accepted ? restored : before,
                       accepted ? cut > 40 : true});
    }

  IComponent* component = plug;
  IEditController* controller = plug;
  for (bool viaComponent : {false, true})
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.what + (viaComponent ? " (component)" : " (controller)"));
      ByteStream reset(StateBytes({0.5, 2.0, 0.0, 1.0, 0.0}, 1));
      ASSERT_EQ(plug->setEditorState(&reset), kResultOk);
      plug->hookCalls.clear();
      controls->mPushes.clear();

      ByteStream stream(c.bytes);
      stream.failAtEnd = c.failAtEnd;
      EXPECT_EQ(viaComponent ? component->setState(&stream) : controller->setState(&stream), c.answer);
      EXPECT_EQ(PlainValues(plug), c.values);
      EXPECT_EQ(plug->IsBypassed(), c.bypassed);
      EXPECT_EQ(plug->getParamNormalized(kBpas), c.bypassed ? 1.0 : 0.0);
      const size_t touched = c.answer == kResultOk ? 5 : 0;
      EXPECT_EQ(plug->hookCalls.size(), touched);
      EXPECT_EQ(controls->mPushes.size(), touched);
    }
  EXPECT_EQ(plug->setEditorState(nullptr), kInvalidArgument);
  EXPECT_EQ(plug->getEditorState(nullptr), kInvalidArgument);
  EXPECT_EQ(component->setState(nullptr), kInvalidArgument);
}

TEST_F(ControllerTest, ControllerParameterCallsLeaveTheHookAlone)
{
  EXPECT_EQ(plug->setParamNormalized(2, 0.75), kResultOk);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(2), 0.75);
  EXPECT_DOUBLE_EQ(plug->GetParam(2)->Value(), 0.5);
  EXPECT_TRUE(plug->hookCalls.empty());

  const struct
  {
    ParamID id;
    double value;
    tresult answer;
  } refused[] = {{kPrst, 0.0, kResultFalse},
                 {5, 0.5, kResultFalse},
                 {0xFFFFFFFF, 0.5, kResultFalse},
                 {1, std::nan(""), kInvalidArgument}};
  for (const auto& r : refused)
  {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(plug->setParamNormalized(r.id, r.value), r.answer);
  }
  EXPECT_FALSE(plug->IsBypassed());
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(1), 1.0 / 3.0);
  EXPECT_EQ(plug->setParamNormalized(1, 1.5), kResultOk) << "held to the range";
  EXPECT_DOUBLE_EQ(plug->GetParam(1)->Value(), 6.0);
  EXPECT_TRUE(plug->hookCalls.empty());

  // The processing side receives the controller's value through process.
  EXPECT_EQ(plug->GetApplied().offset, 0.0);
  ParamChanges changes;
  changes.Add(2, {0.75});
  ASSERT_EQ(RunChanges(changes), kResultOk);
  EXPECT_EQ(plug->GetApplied().offset, 0.5);
}

// A host's bypass button, as the validator drives it: set on the controller
// and read back at once, saved with the component state, flipped, loaded back.
// The processing side follows only what process delivers, and process sets
// what the controller answers.
TEST_F(ControllerTest, HostBypassSetOnTheControllerIsAnsweredSavedAndLoaded)
{
  IComponent* component = plug;
  ASSERT_EQ(plug->setParamNormalized(kBpas, 1.0), kResultOk);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(kBpas), 1.0);
  EXPECT_FALSE(plug->IsBypassed()) << "no block has carried it yet";

  ByteStream saved;
  ASSERT_EQ(component->getState(&saved), kResultOk);
  ASSERT_EQ(saved.bytes.size(), 44u);
  EXPECT_EQ(saved.bytes[40], 1) << "the state keeps the host's bypass";
  ASSERT_EQ(plug->setParamNormalized(kBpas, 0.0), kResultOk);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(kBpas), 0.0);

  ByteStream load(saved.bytes);
  ASSERT_EQ(component->setState(&load), kResultOk);
  ByteStream told(saved.bytes);
  ASSERT_EQ(plug->setComponentState(&told), kResultOk);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(kBpas), 1.0);
  EXPECT_TRUE(plug->IsBypassed()) << "a loaded state sets both sides";

  ParamChanges off;
  off.Add(kBpas, {0.0});
  ASSERT_EQ(RunChanges(off), kResultOk);
  EXPECT_FALSE(plug->IsBypassed());
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(kBpas), 0.0);
  // A block's value is answered also when the processing side had it.
  ASSERT_EQ(plug->setParamNormalized(kBpas, 1.0), kResultOk);
  ASSERT_EQ(RunChanges(off), kResultOk);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(kBpas), 0.0);

  const struct
  {
    double value;
    tresult answer;
    double answered;
  } sets[] = {{0.75, kResultOk, 1.0},
              {0.5, kResultOk, 0.0},
              {2.0, kResultOk, 1.0},
              {std::nan(""), kInvalidArgument, 1.0},
              {-1.0, kResultOk, 0.0}};
  for (const auto& set : sets)
  {
    SCOPED_TRACE(set.value);
    EXPECT_EQ(plug->setParamNormalized(kBpas, set.value), set.answer);
    EXPECT_DOUBLE_EQ(plug->getParamNormalized(kBpas), set.answered);
  }
  EXPECT_FALSE(plug->IsBypassed());

  // The preset parameter keeps refusing.
  EXPECT_EQ(plug->setParamNormalized(kPrst, 1.0), kResultFalse);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(kPrst), 0.0);
}

TEST_F(ControllerTest, QueriesAndConversionsByID)
{
  ASSERT_EQ(plug->setParamNormalized(0, 0.5), kResultOk);
  ParamChanges preset;
  preset.Add(kPrst, {0.0});
  ASSERT_EQ(RunChanges(preset), kResultOk);
  EXPECT_EQ(plug->getParamNormalized(kPrst), 0.0);
  EXPECT_EQ(plug->getParamNormalized(77), 0.0);

  // Steps: plain 3 of 0..6.
  EXPECT_DOUBLE_EQ(plug->plainParamToNormalized(1, 3.0), 0.5);
  EXPECT_DOUBLE_EQ(plug->normalizedParamToPlain(1, 0.5), 3.0);
  EXPECT_DOUBLE_EQ(plug->plainParamToNormalized(99, 42.0), 42.0);
  EXPECT_DOUBLE_EQ(plug->normalizedParamToPlain(99, 0.25), 0.25);
  EXPECT_DOUBLE_EQ(plug->normalizedParamToPlain(kBpas, 1.0), 1.0);

  const struct
  {
    ParamID id;
    double normalized;
    tresult answer;
    const char* text;
  } displays[] = {
      {0, 0.0, kResultOk, "0.00"},
      {0, 0.5, kResultOk, "0.50"},
      {2, 0.5, kResultOk, "0.000"},
      {4, 1.0, kResultOk, "on"},
      {4, 0.0, kResultOk, "off"},
      {3, 0.5, kResultOk, "Warm"},
      {3, 1.0, kResultOk, "Hot"},
      {1, 0.5, kResultOk, "3"},
      {kBpas, 1.0, kResultOk, "On"},
      {kBpas, 0.0, kResultOk, "Off"},
      {kBpas, 0.5, kResultOk, "Off"},
      {kPrst, 0.0, kResultFalse, ""},
      {9, 0.0, kResultFalse, ""},
  };
  for (const auto& d : displays)
  {
    SCOPED_TRACE(d.id);
    String128 text{};
    EXPECT_EQ(plug->getParamStringByValue(d.id, d.normalized, text), d.answer);
    if (d.answer == kResultOk)
    {
      EXPECT_EQ(fakehost::Narrow(text), d.text);
    }
  }

  const struct
  {
    ParamID id;
    const char16* text;
    tresult answer;
    double normalized;
  } parses[] = {
      {1, u"3", kResultOk, 0.5},
      {0, u"0.5 x", kResultOk, 0.5},
      {2, u"on", kResultOk, 0.5},
      {2, u"nan", kResultOk, 0.5},
      {kBpas, u"on", kResultOk, 1.0},
      {kBpas, u"1", kResultFalse, -1},
      // What getParamStringByValue shows for the bypass reads back.
      {kBpas, u"On", kResultOk, 1.0},
      {kBpas, u"Off", kResultOk, 0.0},
      {kBpas, u"ON", kResultFalse, -1},
      {12345, u"1", kResultFalse, -1},
      {kPrst, u"0.5", kResultOk, 0.5},
      // Not UTF-16 (a lone surrogate): the preset parameter's number
      // reader cannot convert it.
      {kPrst,
       u"\xD800"
       u"1",
       kResultFalse,
       -1},
  };
  for (const auto& p : parses)
  {
    SCOPED_TRACE(p.id);
    ParamValue v = -1;
    std::u16string text(p.text);
    EXPECT_EQ(plug->getParamValueByString(p.id, text.data(), v), p.answer);
    if (p.answer == kResultOk)
    {
      EXPECT_DOUBLE_EQ(v, p.normalized);
    }
  }
}

TEST_F(ControllerTest, RootUnitAUnitPerGroupAndTheFactoryPresetList)
{
  // The root unit, and one unit for the one parameter group.
  ExpectUnitsAndPresetList(2, 1, "Default");
  UnitInfo unit{};
  ASSERT_EQ(plug->getUnitInfo(1, unit), kResultOk);
  EXPECT_EQ(unit.id, 1);
  EXPECT_EQ(unit.parentUnitId, kRootUnitId);
  EXPECT_EQ(unit.programListId, kNoProgramListId);
  EXPECT_EQ(fakehost::Narrow(unit.name), "Output");
}

TEST_F(ControllerTest, EditsReachTheHostOnlyThroughItsHandler)
{
  plug->BeginInformHostOfParamChange(1);
  EXPECT_EQ(plug->beginEdit(1), kResultFalse);
  EXPECT_EQ(plug->performEdit(1, 0.5), kResultFalse);
  EXPECT_EQ(plug->endEdit(1), kResultFalse);

  fakehost::ComponentHandler handler;
  ASSERT_EQ(plug->setComponentHandler(&handler), kResultTrue);
  plug->BeginInformHostOfParamChange(1);
  plug->SetParameterFromGUI(1, 0.5);
  plug->EndInformHostOfParamChange(1);
  const std::vector<fakehost::Edit> expected{{'b', 1, 0.0}, {'p', 1, 0.5}, {'e', 1, 0.0}};
  EXPECT_EQ(handler.edits, expected);
  EXPECT_EQ(plug->HookCount(1), 1);
  EXPECT_EQ(plug->GetApplied().steps, 3);

  // terminate drops the handler.
  plug->terminate();
  EXPECT_EQ(plug->beginEdit(1), kResultFalse);
  ASSERT_EQ(plug->initialize(&hostApp), kResultOk);
}

namespace {

// Records the window calls the view bridge makes.
class WindowGraphics : public IGraphics
{
public:
  explicit WindowGraphics(IEffectBase* plug) : IGraphics(plug, 554, 228) {}
  bool DrawScreen(IRECT*) override { return true; }
  void* OpenWindow(void* parent) override
  {
    ++opens;
    lastParent = parent;
    window = failOpen ? nullptr : &opens;
    return window;
  }
  void CloseWindow() override
  {
    ++closes;
    window = nullptr;
  }
  void* GetWindow() override { return window; }
  RasterImage* OSLoadBitmap(int, const char*) override { return nullptr; }
  void SetHostRunLoop(IHostRunLoop* runLoop) override { runLoops.push_back(runLoop); }

  int opens = 0, closes = 0;
  bool failOpen = false;
  void* lastParent = nullptr;
  void* window = nullptr;
  std::vector<IHostRunLoop*> runLoops;
};

class GuiPlug : public ObservedFixture
{
public:
  GuiPlug()
  {
    graphics = new WindowGraphics(this);
    AttachGraphics(graphics);
  }
  void OnGUIOpen() override { ++guiOpens; }
  void OnGUIClose() override { ++guiCloses; }
  void OnWindowResize() override { ++windowResizes; }
  WindowGraphics* graphics;
  int guiOpens = 0, guiCloses = 0, windowResizes = 0;
};

}  // namespace

TEST_F(ControllerTest, ViewsAreMadeOnlyForTheEditor)
{
  EXPECT_EQ(plug->createView("Editor"), nullptr);
  EXPECT_EQ(plug->createView(""), nullptr);
  EXPECT_EQ(plug->createView(nullptr), nullptr);

  IPlugView* a = plug->createView("editor");
  IPlugView* b = plug->createView("editor");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(plug->NDependentViews(), 2);

  // Without a graphics object the view has nothing to show.
  EXPECT_EQ(a->isPlatformTypeSupported("X11EmbedWindowID"), kResultFalse);
  EXPECT_EQ(a->attached(nullptr, "X11EmbedWindowID"), kResultFalse);
  ViewRect r;
  EXPECT_EQ(a->getSize(&r), kResultFalse);
  EXPECT_EQ(a->removed(), kResultOk);

  // Either view going away empties the list; the context menu is then off.
  fakehost::ComponentHandler handler;
  plug->setComponentHandler(&handler);
  plug->PopupHostContextMenuForParam(2, 10, 20);
  EXPECT_EQ(handler.menu.popups, 1);
  EXPECT_EQ(handler.menuParam, 2u);
  EXPECT_EQ(handler.menuView, a);
  EXPECT_EQ(handler.menu.x, 10);
  EXPECT_EQ(handler.menu.y, 20);
  b->release();
  EXPECT_EQ(plug->NDependentViews(), 0);
  plug->PopupHostContextMenuForParam(2, 10, 20);
  EXPECT_EQ(handler.menu.popups, 1);
  a->release();
  plug->setComponentHandler(nullptr);
}

TEST(ViewBridge, OpensTheGraphicsInTheHostWindowWithItsRunLoop)
{
  fakehost::HostApp app;
  auto* plug = new GuiPlug();
  ASSERT_EQ(plug->initialize(&app), kResultOk);
  IPlugView* view = plug->createView("editor");
  ASSERT_NE(view, nullptr);

  EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
  for (const char* other : {"NSView", "HWND", "HIView", "x11embedwindowid", ""})
    EXPECT_EQ(view->isPlatformTypeSupported(other), kResultFalse) << other;

  // Before the host sets a frame a resize asks nothing, so a later onSize
  // is no answer to it.
  plug->ResizeGraphics(600, 300);
  ViewRect hostSize(0, 0, 554, 228);
  EXPECT_EQ(view->onSize(&hostSize), kResultOk);
  EXPECT_EQ(plug->windowResizes, 0);

  fakehost::PlugFrame frame;
  EXPECT_EQ(view->setFrame(&frame), kResultTrue);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.left, 0);
  EXPECT_EQ(size.top, 0);
  EXPECT_EQ(size.right, 554);
  EXPECT_EQ(size.bottom, 228);

  // removed() without attached() still closes (a no-op without a window).
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(plug->guiCloses, 1);
  EXPECT_EQ(plug->graphics->closes, 1);

  void* parent = reinterpret_cast<void*>(uintptr_t(0x2a00007));
  EXPECT_EQ(view->attached(parent, "NSView"), kResultFalse);
  EXPECT_EQ(plug->graphics->opens, 0);
  ASSERT_EQ(view->attached(parent, "X11EmbedWindowID"), kResultOk);
  EXPECT_EQ(plug->graphics->opens, 1);
  EXPECT_EQ(plug->graphics->lastParent, parent);
  ASSERT_FALSE(plug->graphics->runLoops.empty());
  // The graphics is served from the frame's run loop through the bridge.
  auto* bridge = dynamic_cast<RunLoopBridge*>(plug->graphics->runLoops.back());
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->GetHostLoop(), static_cast<Linux::IRunLoop*>(&frame));
  EXPECT_EQ(plug->guiOpens, 1);

  // onSize stores the rectangle; getSize still answers the editor's size.
  ViewRect odd(0, 0, 100, 50);
  EXPECT_EQ(view->onSize(&odd), kResultOk);
  EXPECT_EQ(view->onSize(nullptr), kResultOk);
  EXPECT_EQ(plug->windowResizes, 0);
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right, 554);

  // A resize from the graphics goes to the frame; the host's onSize ends it.
  plug->ResizeGraphics(600, 300);
  ASSERT_EQ(frame.resizeRequests.size(), 1u);
  EXPECT_EQ(frame.resizeRequests[0].right, 600);
  EXPECT_EQ(frame.resizeRequests[0].bottom, 300);
  ViewRect grown(0, 0, 600, 300);
  EXPECT_EQ(view->onSize(&grown), kResultOk);
  EXPECT_EQ(plug->windowResizes, 1);

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(plug->guiCloses, 2);
  EXPECT_EQ(plug->graphics->closes, 2);
  EXPECT_EQ(plug->graphics->runLoops.back(), nullptr);

  // A window that cannot be opened is reported.
  plug->graphics->failOpen = true;
  EXPECT_EQ(view->attached(parent, "X11EmbedWindowID"), kResultFalse);
  EXPECT_EQ(plug->guiOpens, 1);
  view->removed();

  // The view keeps the plug-in alive until it goes.
  plug->terminate();
  EXPECT_EQ(plug->release(), 1u);
  view->release();
}

// A host that releases the view without calling removed(): the window the
// view opened closes with it. A view that opened nothing closes nothing, and
// one that was removed is not closed twice.
TEST(ViewBridge, ReleasingAnOpenViewClosesItsWindow)
{
  fakehost::HostApp app;
  auto* plug = new GuiPlug();
  ASSERT_EQ(plug->initialize(&app), kResultOk);
  fakehost::PlugFrame frame;
  void* parent = reinterpret_cast<void*>(uintptr_t(0x2a00007));

  IPlugView* view = plug->createView("editor");
  ASSERT_NE(view, nullptr);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, "X11EmbedWindowID"), kResultOk);
  IPlugView* idle = plug->createView("editor");
  ASSERT_NE(idle, nullptr);
  idle->release();
  EXPECT_EQ(plug->graphics->closes, 0);
  EXPECT_NE(plug->graphics->GetWindow(), nullptr);

  view->release();
  EXPECT_EQ(plug->graphics->closes, 1);
  EXPECT_EQ(plug->guiCloses, 1);
  EXPECT_EQ(plug->graphics->GetWindow(), nullptr);
  EXPECT_EQ(plug->graphics->runLoops.back(), nullptr) << "the run loop is not kept past the view";

  view = plug->createView("editor");
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, "X11EmbedWindowID"), kResultOk);
  EXPECT_EQ(view->removed(), kResultOk);
  view->release();
  EXPECT_EQ(plug->graphics->closes, 2);
  EXPECT_EQ(plug->guiCloses, 2);

  plug->terminate();
  EXPECT_EQ(plug->release(), 0u);
}

namespace {

std::array<int32, 4> Edges(const ViewRect& r)
{
  return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

TEST(ViewBridge, SizeNegotiationAtEachScreenScale)
{
  struct Case
  {
    double scale;
    int width, height;
  } cases[] = {{1.0, 554, 228}, {1.5, 831, 342}, {2.0, 1108, 456}, {1.25, 693, 285}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.scale);
    fakehost::HostApp app;
    auto* plug = new GuiPlug();
    ASSERT_EQ(plug->initialize(&app), kResultOk);
    IPlugView* view = plug->createView("editor");
    ASSERT_NE(view, nullptr);
    fakehost::PlugFrame frame;
    view->setFrame(&frame);
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)), kResultOk);
    ASSERT_NE(scaling, nullptr);

    // A host that never sets a scale gets the editor's own size.
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(Edges(size), Edges(ViewRect(0, 0, 554, 228)));

    // Set before attaching, as most hosts do: no resize request.
    EXPECT_EQ(scaling->setContentScaleFactor(float(c.scale)), kResultTrue);
    EXPECT_TRUE(frame.resizeRequests.empty());
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(Edges(size), Edges(ViewRect(0, 0, c.width, c.height)));
    ViewRect proposal(10, 20, 300, 40);
    EXPECT_EQ(view->checkSizeConstraint(&proposal), kResultTrue);
    EXPECT_EQ(Edges(proposal), Edges(ViewRect(10, 20, 10 + c.width, 20 + c.height)));

    // Refused factors keep the scale.
    for (float bad :
         {0.0f, -1.0f, 4.5f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
      EXPECT_EQ(scaling->setContentScaleFactor(bad), kResultFalse) << bad;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(Edges(size), Edges(ViewRect(0, 0, c.width, c.height)));

    // Open, then the screen changes: the host is asked for the new size,
    // and its onSize answers that request. The same scale again asks nothing.
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(0x2a00007)), "X11EmbedWindowID"), kResultOk);
    const double next = c.scale == 2.0 ? 1.0 : 2.0;
    EXPECT_EQ(scaling->setContentScaleFactor(float(next)), kResultTrue);
    ASSERT_EQ(frame.resizeRequests.size(), 1u);
    const ViewRect expected(0, 0, int(std::lround(554 * next)), int(std::lround(228 * next)));
    EXPECT_EQ(Edges(frame.resizeRequests[0]), Edges(expected));
    ViewRect granted = frame.resizeRequests[0];
    EXPECT_EQ(view->onSize(&granted), kResultOk);
    EXPECT_EQ(plug->windowResizes, 1);
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(Edges(size), Edges(expected));
    EXPECT_EQ(scaling->setContentScaleFactor(float(next)), kResultTrue);
    EXPECT_EQ(frame.resizeRequests.size(), 1u);

    view->removed();
    scaling->release();
    plug->terminate();
    view->release();
    plug->release();
  }
}
