// The built module as a host sees it: loaded with dlopen from its bundle,
// reached only through its exported entry points and the factory.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

using namespace Steinberg;

namespace {

using GetFactoryProc = IPluginFactory*(PLUGIN_API*)();
using EntryProc = bool (*)(void*);
using ExitProc = bool (*)();

// Compared as raw bytes with the ID in each class record, and passed to createInstance to pick the
// class. Hosts find a plug-in by this ID, so a changed byte must fail here.
const unsigned char kClassID[16] = {
    0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E, 0x51, 0x6D, 0x73, 0x68, 0x56, 0x52, 0x4B, 0x31};

// Compares the whole fixed-size array, not just the string. With "Fx", the two letters must be
// followed by N - 2 zero bytes, so leftovers after the terminator fail too. The text must fit in N
// bytes, as the copy has no bound of its own.
template <size_t N>
void ExpectField(const char8 (&field)[N], const char* text)
{
  char8 expected[N] = {};
  std::memcpy(expected, text, std::strlen(text));
  EXPECT_EQ(std::memcmp(field, expected, N), 0) << "field should be \"" << text << "\" zero-padded";
}

// Stops at the first zero or after N characters, so an unterminated field is not read past its
// end. Each character is cut to one byte, which is enough for the ASCII texts compared here.
template <size_t N>
std::string Narrow16(const char16 (&field)[N])
{
  std::string s;
  for (size_t i = 0; i < N && field[i]; ++i) s.push_back(char(field[i]));
  return s;
}

// Loads the module once for the whole suite; the tests share the handle and the factory function.
// Because they run in one loaded module, a factory reference leaked by one test would upset the
// exact counts expected in another.
class ModuleTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // pixman sets up its global implementation chain once and never
    // frees it; unloaded together with the module, the leak checker
    // would report that chain. Keep pixman loaded for the process.
    dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_NODELETE);
    // RTLD_NOW resolves the symbols at load, so an unresolved function fails here and not at its
    // first call. RTLD_LOCAL keeps the module's symbols out of the lookup for libraries loaded
    // later.
    handle = dlopen(VARNOK_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<EntryProc>(dlsym(handle, "ModuleEntry"));
    ASSERT_NE(entry, nullptr);
    // ModuleEntry takes the dlopen handle and has to succeed before a factory is requested.
    ASSERT_TRUE(entry(handle));
    getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
  }
  static void TearDownTestSuite()
  {
    auto exitProc = reinterpret_cast<ExitProc>(dlsym(handle, "ModuleExit"));
    // A missing export fails the expectation instead of being called through a null pointer. The
    // exit call must come before dlclose, which may unmap its code.
    EXPECT_TRUE(exitProc && exitProc());
    dlclose(handle);
  }

  // Checks the factory through all three interface versions. The FUnknownPtr queries hold their
  // own references and drop them on return, so the caller's reference count is unchanged.
  static void ExpectRecords(IPluginFactory* factory)
  {
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    ExpectField(info.vendor, "Quillmarsh");
    EXPECT_NE(info.url[0], 0);
    EXPECT_NE(info.email[0], 0);
    EXPECT_EQ(info.flags, 16);
    ASSERT_EQ(factory->countClasses(), 1);

    FUnknownPtr<IPluginFactory2> f2(factory);
    ASSERT_TRUE(f2);
    PClassInfo2 c;
    // Filling the record with non-zero bytes first exposes any checked field, or its padding, that
    // getClassInfo2 leaves unwritten.
    std::memset(static_cast<void*>(&c), 0xEE, sizeof(c));
    ASSERT_EQ(f2->getClassInfo2(0, &c), kResultOk);
    EXPECT_EQ(std::memcmp(c.cid, kClassID, 16), 0);
    EXPECT_EQ(c.cardinality, 0x7FFFFFFF);
    ExpectField(c.category, "Audio Module Class");
    ExpectField(c.name, "VARNOK");
    EXPECT_EQ(c.classFlags, 2u);
    ExpectField(c.subCategories, "Fx");
    ExpectField(c.vendor, "");
    ExpectField(c.version, "1.0.0");
    ExpectField(c.sdkVersion, "VST 3.6.12");
    // There is one class, so index 1 is the first one out of range.
    EXPECT_EQ(f2->getClassInfo2(1, &c), kInvalidArgument);

    PClassInfo c1;
    ASSERT_EQ(factory->getClassInfo(0, &c1), kResultOk);
    EXPECT_EQ(std::memcmp(c1.cid, kClassID, 16), 0);
    ExpectField(c1.category, "Audio Module Class");
    ExpectField(c1.name, "VARNOK");

    FUnknownPtr<IPluginFactory3> f3(factory);
    ASSERT_TRUE(f3);
    PClassInfoW w;
    ASSERT_EQ(f3->getClassInfoUnicode(0, &w), kResultOk);
    EXPECT_EQ(std::memcmp(w.cid, kClassID, 16), 0);
    EXPECT_EQ(Narrow16(w.name), "VARNOK");
    EXPECT_EQ(Narrow16(w.version), "1.0.0");
    EXPECT_EQ(Narrow16(w.vendor), "");
    EXPECT_EQ(Narrow16(w.sdkVersion), "VST 3.6.12");
    ExpectField(w.subCategories, "Fx");
  }

  static inline void* handle = nullptr;
  static inline GetFactoryProc getFactory = nullptr;
};

}  // namespace

TEST_F(ModuleTest, ExportsOnlyTheEntryPoints)
{
  // dlsym on a handle also searches the libraries the module depends on, so the hidden names below
  // must be absent from those as well.
  for (const char* name : {"GetPluginFactory", "ModuleEntry", "ModuleExit", "bundleEntry", "bundleExit"})
    EXPECT_NE(dlsym(handle, name), nullptr) << name;
  // Our classes and the SDK's symbols stay inside.
  for (const char* name : {"_Z8MakePlugv",
                           "_ZN9Steinberg3Vst10IComponent3iidE",
                           "_ZN9Steinberg8FUnknown3iidE",
                           "_ZN9Steinberg9IPlugView3iidE"})
    EXPECT_EQ(dlsym(handle, name), nullptr) << name;
}

TEST_F(ModuleTest, FactoryRecordsAreByteExact)
{
  IPluginFactory* factory = getFactory();
  ASSERT_NE(factory, nullptr);
  ExpectRecords(factory);
  factory->release();
}

TEST_F(ModuleTest, FactoryIsSharedAndRebuiltAfterItsLastRelease)
{
  IPluginFactory* first = getFactory();
  IPluginFactory* second = getFactory();
  EXPECT_EQ(first, second);
  // Two getFactory calls hold two references, so this addRef returns 3 and three releases bring it
  // to 0. From then on both first and second are dangling and must not be used.
  EXPECT_EQ(first->addRef(), 3u);
  EXPECT_EQ(first->release(), 2u);
  EXPECT_EQ(second->release(), 1u);
  EXPECT_EQ(first->release(), 0u);

  IPluginFactory* again = getFactory();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->addRef(), 2u) << "a new factory starts with the caller's one reference";
  again->release();
  ExpectRecords(again);
  again->release();
}

TEST_F(ModuleTest, CreatesIndependentInstancesOfTheOneClass)
{
  IPluginFactory* factory = getFactory();
  FUnknownPtr<IPluginFactory3> f3(factory);
  ASSERT_TRUE(f3);
  EXPECT_EQ(f3->setHostContext(nullptr), kResultOk);

  void* a = nullptr;
  void* b = nullptr;
  // Each successful createInstance hands the caller one reference, released at the end of the
  // test.
  ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(kClassID), Vst::IComponent::iid, &a), kResultOk);
  ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(kClassID), Vst::IAudioProcessor::iid, &b), kResultOk);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  auto* component = static_cast<Vst::IComponent*>(a);
  EXPECT_EQ(component->initialize(nullptr), kResultOk);
  FUnknownPtr<Vst::IEditController> controller(component);
  ASSERT_TRUE(controller);
  // The plug-in itself has five parameters; the controller shows the host two more.
  EXPECT_EQ(controller->getParameterCount(), 7);
  // Entered from its bundle, the module finds its pictures there: the
  // instance has an editor to show.
  IPlugView* view = controller->createView("editor");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 554);
  EXPECT_EQ(size.getHeight(), 228);
  view->release();
  FUnknownPtr<Vst::IAudioProcessor> processorOfA(component);
  // Both sides are IAudioProcessor pointers, so the comparison is between like addresses; a and b
  // themselves were requested as different interfaces.
  EXPECT_NE(static_cast<void*>(processorOfA.getInterface()), b);
  component->terminate();
  // These smart pointers keep references to the component. Unless they are cleared first, the
  // release below could not return 0.
  controller = nullptr;
  processorOfA = nullptr;
  EXPECT_EQ(component->release(), 0u);
  EXPECT_EQ(static_cast<Vst::IAudioProcessor*>(b)->release(), 0u);

  unsigned char otherID[16] = {};
  // Starts as a non-null dummy, so the null check afterwards proves that the failed call cleared
  // the output pointer.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_NE(factory->createInstance(reinterpret_cast<const char*>(otherID), Vst::IComponent::iid, &none), kResultOk);
  EXPECT_EQ(none, nullptr);
  // Drops the extra reference first, so that the release below gives up the last one this test
  // holds.
  f3 = nullptr;
  factory->release();
}
