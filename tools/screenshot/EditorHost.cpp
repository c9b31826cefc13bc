/*
 * Takes one plug-in through the VST 3 life cycle and embeds its editor in an X11 window. Load must
 * succeed before OpenEditor, which attaches the view to the parent window; MapChildAndSettle then
 * makes the plug-in's child window visible. A step that fails stores its text through Fail and
 * leaves what it had acquired to CloseEditor or the destructor. Calls from the plug-in arrive at
 * the recording handler and at the frame, whose resize callback keeps the stored editor size and
 * the parent window in step.
 */
#include "EditorHost.h"

#include "XCapture.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>

#include <cmath>
#include <cstring>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

// ---- component handler ----

void RecordingComponentHandler::Add(EditRecord r)
{
  // The record is stored first, so the callback finds it in records. It gets the by-value copy,
  // which stays valid even if the callback clears or grows the vector.
  records.push_back(r);
  if (onRecord) onRecord(r);
}

tresult PLUGIN_API RecordingComponentHandler::beginEdit(ParamID id)
{
  Add(EditRecord{EditRecord::kBegin, id, 0.0});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(ParamID id, ParamValue v)
{
  Add(EditRecord{EditRecord::kPerform, id, v});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(ParamID id)
{
  Add(EditRecord{EditRecord::kEnd, id, 0.0});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags)
{
  // The flags travel in the value field, as a double holds every int32 exactly; the id 0 is only a
  // filler.
  Add(EditRecord{EditRecord::kRestart, 0, static_cast<double>(flags)});
  return kResultOk;
}

IContextMenu* PLUGIN_API RecordingComponentHandler::createContextMenu(IPlugView*, const ParamID* id)
{
  // A null id means the menu was asked for outside a parameter, and is recorded as kNoParamId.
  Add(EditRecord{EditRecord::kContextMenu, id ? *id : kNoParamId, 0.0});
  return nullptr;  // no menu: the plug-in shows nothing
}

// ---- frame ----

tresult PLUGIN_API HostPlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
  if (!view || !newSize) return kInvalidArgument;
  // Counted after the null check, so resizeRequests covers just the requests that are passed on to
  // the view.
  ++resizeRequests;
  if (onResize) onResize(*newSize);
  return view->onSize(newSize);
}

tresult PLUGIN_API HostPlugFrame::queryInterface(const TUID iid, void** obj)
{
  // A Linux view asks its frame for the run loop. That query goes to the separate loop object;
  // other ids are left to the base class.
  if (obj && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop_iid)) return mLoop->queryInterface(iid, obj);
  return MemberObject<IPlugFrame>::queryInterface(iid, obj);
}

// ---- host ----

EditorHost::EditorHost()
{
  // This is null when no X server answers. A constructor cannot return that, so Load reports it.
  mDisplay = XOpenDisplay(nullptr);
}

EditorHost::~EditorHost()
{
  // The view goes before the module that holds its code, and both go before the display, which
  // CloseEditor still syncs.
  CloseEditor();
  Unload();
  if (mDisplay)
  {
    if (mParent) XDestroyWindow(mDisplay, mParent);
    XCloseDisplay(mDisplay);
  }
}

bool EditorHost::Fail(const std::string& text)
{
  mError = text;
  return false;
}

bool EditorHost::Load(const std::string& modulePath)
{
  if (!mDisplay) return Fail("no X display (run under xvfb-run)");
  // <bundle>/Contents/x86_64-linux/NAME.so
  std::string folder = modulePath;
  // Each pass cuts one path part: "/p/A.vst3/Contents/x86_64-linux/A.so" ends as "/p/A.vst3". A
  // path with fewer than three slashes is refused.
  for (int i = 0; i < 3; ++i)
  {
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return Fail("module path is not inside a bundle: " + modulePath);
    folder.resize(slash);
  }
  mBundleFolder = folder;

  // RTLD_NOW makes a missing function symbol fail here instead of at its first call; RTLD_LOCAL
  // keeps the module's symbols from resolving those of other libraries.
  mModule = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mModule) return Fail(std::string("dlopen: ") + dlerror());
  using EntryFn = bool (*)(void*);
  using FactoryFn = IPluginFactory* (*)();
  auto entry = reinterpret_cast<EntryFn>(dlsym(mModule, "ModuleEntry"));
  auto getFactory = reinterpret_cast<FactoryFn>(dlsym(mModule, "GetPluginFactory"));
  if (!entry || !getFactory) return Fail("module lacks ModuleEntry or GetPluginFactory");
  // The module must be initialised before its factory is asked for, and it receives its own dlopen
  // handle.
  if (!entry(mModule)) return Fail("ModuleEntry failed");
  mFactory = getFactory();
  if (!mFactory) return Fail("no factory");

  PClassInfo info;
  bool found = false;
  for (int32 i = 0; i < mFactory->countClasses(); ++i)
  {
    // The first audio effect class wins. The loop stops there, so info still holds its class id
    // for createInstance.
    if (mFactory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
    {
      found = true;
      break;
    }
  }
  if (!found) return Fail("no audio effect class in the factory");
  if (mFactory->createInstance(info.cid, IComponent_iid, reinterpret_cast<void**>(&mComponent)) != kResultOk ||
      !mComponent)
    return Fail("createInstance failed");
  // The component may keep this pointer from initialize on, so the object has to live until
  // terminate has run.
  mHostApp = new HostApplication();
  if (mComponent->initialize(mHostApp) != kResultOk) return Fail("initialize failed");
  // One object serves as both component and controller, so it is initialised once. The query adds
  // a second reference, which Unload releases separately.
  if (mComponent->queryInterface(IEditController_iid, reinterpret_cast<void**>(&mController)) != kResultOk ||
      !mController)
    return Fail("the component is not its own edit controller");
  mController->setComponentHandler(&mHandler);
  return true;
}

void EditorHost::Unload()
{
  if (mController)
  {
    // The handler is a member of this host, so the plug-in has to let go of it before it is
    // released.
    mController->setComponentHandler(nullptr);
    mController->release();
    mController = nullptr;
  }
  if (mComponent)
  {
    mComponent->terminate();
    mComponent->release();
    mComponent = nullptr;
  }
  // The SDK's host application counts no references: it is ours to delete.
  delete mHostApp;
  mHostApp = nullptr;
  if (mFactory)
  {
    mFactory->release();
    mFactory = nullptr;
  }
  if (mModule)
  {
    using ExitFn = bool (*)();
    // ModuleExit runs after the objects are released and before dlclose unmaps the code. A module
    // without it is simply closed.
    if (auto exitFn = reinterpret_cast<ExitFn>(dlsym(mModule, "ModuleExit"))) exitFn();
    dlclose(mModule);
    mModule = nullptr;
  }
}

bool EditorHost::OpenEditor(double scale)
{
  if (!mController) return Fail("no plug-in");
  if (mView) return Fail("editor already open");
  mView = mController->createView(ViewType::kEditor);
  if (!mView) return Fail("createView(\"editor\") gave no view");
  // From here on a failure leaves mView set, so CloseEditor has to run before another OpenEditor
  // can pass the check above.
  if (mView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
    return Fail("X11EmbedWindowID not supported: the plug-in built no editor (are its pictures in " + mBundleFolder +
                "/Contents/Resources and can the module find its bundle?)");
  // The frame is set before attached, because the view reaches the run loop through it.
  mView->setFrame(&mFrame);
  if (scale > 0.0 && SetContentScale(scale) != kResultTrue) return Fail("setContentScaleFactor refused the scale");
  ViewRect size;
  if (mView->getSize(&size) != kResultOk) return Fail("getSize failed");
  const double s = scale > 0.0 ? scale : 1.0;
  // The size must match to the pixel, with halves rounded up: a base width of 801 at scale 1.5
  // gives 1201.5 and so 1202.
  if (size.getWidth() != std::lround(kEditorWidth * s) || size.getHeight() != std::lround(kEditorHeight * s))
    return Fail("unexpected editor size");
  mEditorSize = size;
  // Installed once the first size is accepted. On a first opening the parent does not exist yet,
  // hence the test inside.
  mFrame.onResize = [this](const ViewRect& r) {
    mEditorSize = r;
    if (mParent)
      XResizeWindow(mDisplay, mParent, static_cast<unsigned>(r.getWidth()), static_cast<unsigned>(r.getHeight()));
  };

  if (!mParent)
  {
    const int screen = DefaultScreen(mDisplay);
    mParent = XCreateSimpleWindow(mDisplay,
                                  RootWindow(mDisplay, screen),
                                  0,
                                  0,
                                  static_cast<unsigned>(size.getWidth()),
                                  static_cast<unsigned>(size.getHeight()),
                                  0,
                                  BlackPixel(mDisplay, screen),
                                  BlackPixel(mDisplay, screen));
    XMapWindow(mDisplay, mParent);
    // The server must know the window before its id goes to the plug-in, which may use a display
    // connection of its own.
    XSync(mDisplay, False);
  }
  else
  {
    // Reopened, perhaps at another scale: the parent takes the editor's size.
    XResizeWindow(mDisplay, mParent, static_cast<unsigned>(size.getWidth()), static_cast<unsigned>(size.getHeight()));
  }
  // For this platform type the pointer carries the window id itself, not an address.
  if (mView->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(mParent)), kPlatformTypeX11EmbedWindowID) !=
      kResultOk)
    return Fail("attached failed");
  XSync(mDisplay, False);
  return true;
}

tresult EditorHost::SetContentScale(double scale)
{
  if (!mView) return kResultFalse;
  IPlugViewContentScaleSupport* support = nullptr;
  // A view without the interface gives kNoInterface, which callers can tell from a refused scale.
  // A successful query adds a reference, released below.
  if (mView->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&support)) != kResultOk ||
      !support)
    return kNoInterface;
  const tresult result = support->setContentScaleFactor(static_cast<IPlugViewContentScaleSupport::ScaleFactor>(scale));
  support->release();
  return result;
}

Window EditorHost::FindChild() const
{
  if (!mParent) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(mDisplay, mParent, &root, &parent, &children, &n)) return 0;
  // XQueryTree lists children from bottom to top, so the last one is the topmost.
  const Window child = n > 0 ? children[n - 1] : 0;
  if (children) XFree(children);
  return child;
}

bool EditorHost::MapChildAndSettle(int ms)
{
  const Window child = FindChild();
  if (!child) return Fail("no child window");
  // Like GtkSocket: map the child only when its _XEMBED_INFO asks for it.
  const Atom info = XInternAtom(mDisplay, "_XEMBED_INFO", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  // The property holds two items, version and flags, and anything shorter or of another format
  // counts as absent.
  const bool read =
      XGetWindowProperty(mDisplay, child, info, 0, 2, False, info, &type, &format, &n, &after, &data) == Success &&
      data && format == 32 && n == 2;
  // Xlib returns format 32 data as C longs, which are 8 bytes wide on 64-bit Linux, so the cast
  // must be to long. Bit 0 of the second item is XEMBED_MAPPED.
  const bool wantsMap = read && (reinterpret_cast<const long*>(data)[1] & 1) != 0;
  if (data) XFree(data);
  if (!read) return Fail("the child window has no _XEMBED_INFO");
  if (!wantsMap) return Fail("the child's _XEMBED_INFO does not ask to be mapped (XEMBED_MAPPED)");
  XMapWindow(mDisplay, child);
  XSync(mDisplay, False);
  // Running the loop gives the plug-in time to handle the events that mapping causes, before a
  // caller captures pixels.
  mLoop.RunFor(ms);
  return true;
}

void EditorHost::CloseEditor(bool callRemoved)
{
  if (!mView) return;
  if (callRemoved) mView->removed();
  // The frame belongs to this host, so the view drops it before the release, with or without
  // removed().
  mView->setFrame(nullptr);
  mView->release();
  mView = nullptr;
  if (mDisplay) XSync(mDisplay, False);
}

void EditorHost::DestroyParent()
{
  if (!mParent) return;
  // X destroys the plug-in's child window along with its parent. Clearing mParent makes FindChild
  // return 0 and the next OpenEditor create a new window.
  XDestroyWindow(mDisplay, mParent);
  XSync(mDisplay, False);
  mParent = 0;
}

std::vector<uint32_t> EditorHost::Capture(Window w, int width, int height) const
{
  return CaptureWindow(mDisplay, w, width, height);
}

void EditorHost::MovePointerTo(int column, int row)
{
  const Window child = FindChild();
  int rx = column, ry = row;
  Window ignored;
  // XTest wants root coordinates. With the child at (100, 50) on the root, its pixel (10, 20)
  // becomes (110, 70). Without a child, column and row are taken as root coordinates.
  if (child) XTranslateCoordinates(mDisplay, child, DefaultRootWindow(mDisplay), column, row, &rx, &ry, &ignored);
  XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rx, ry, CurrentTime);
  XFlush(mDisplay);
}

void EditorHost::Button(unsigned int button, bool press)
{
  // The event lands wherever the pointer is, so MovePointerTo comes first. A click takes two
  // calls, press and then release.
  XTestFakeButtonEvent(mDisplay, button, press ? True : False, CurrentTime);
  XFlush(mDisplay);
}
