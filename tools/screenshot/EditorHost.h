// A minimal Linux VST 3 host for the editor: loads a bundle, creates the
// plug-in, gives its view an X11 parent window, a poll() run loop, a frame
// and a recording component handler. Used by the window tests under Xvfb and
// by the screenshot tool.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "PollRunLoop.h"
#include "framework/vst3/RefCountedObject.h"
#include "plugin/VARNOK/VARNOKLayout.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Steinberg {
class IPluginFactory;
namespace Vst {
class HostApplication;
}
}  // namespace Steinberg

// What the plug-in told the host about edits.
struct EditRecord
{
  enum Kind
  {
    kBegin,
    kPerform,
    kEnd,
    kContextMenu,
    kRestart
  } kind;
  Steinberg::Vst::ParamID id;
  double value;
};

class RecordingComponentHandler
  : public MemberObject<Steinberg::Vst::IComponentHandler, Steinberg::Vst::IComponentHandler3>
{
public:
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue v) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
  Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(Steinberg::IPlugView* view,
                                                             const Steinberg::Vst::ParamID* id) override;

  std::vector<EditRecord> records;
  // Called after each record is stored (a host reacting to an edit).
  std::function<void(const EditRecord&)> onRecord;

private:
  void Add(EditRecord r);
};

// The frame the host gives the view; it also answers the run loop. A resize
// request first goes to onResize (the host resizing its window), then to
// the view's onSize, as hosts do.
class HostPlugFrame : public MemberObject<Steinberg::IPlugFrame>
{
public:
  explicit HostPlugFrame(PollRunLoop* loop) : mLoop(loop) {}
  std::function<void(const Steinberg::ViewRect&)> onResize;
  int resizeRequests = 0;
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
  PollRunLoop* mLoop;
};

class EditorHost
{
public:
  EditorHost();
  ~EditorHost();

  // Loads the module (path of the .so inside the bundle) and creates one
  // plug-in with its controller side initialised. Error text in LastError().
  bool Load(const std::string& modulePath);
  // Creates the view, checks the platform type, sets the frame and attaches
  // it to a new top-level parent window on the host's own display. The
  // child window is left as the plug-in made it (the caller maps it). A
  // scale above 0 is the screen's: handed to the view through
  // IPlugViewContentScaleSupport before getSize, as a high-density host
  // does; 0 plays a host that never calls it.
  bool OpenEditor(double scale = 0.0);
  // setContentScaleFactor on the open view; its result code.
  Steinberg::tresult SetContentScale(double scale);
  // The editor's size as getSize (or the last resize) reported it.
  int EditorWidth() const { return mEditorSize.getWidth(); }
  int EditorHeight() const { return mEditorSize.getHeight(); }
  // The plug-in's child window inside the parent (0 when there is none).
  Window FindChild() const;
  // Maps the child like an embedding host (only when its _XEMBED_INFO asks
  // for it) and runs the loop for `ms` milliseconds.
  bool MapChildAndSettle(int ms = 300);
  // removed() and release of the view; the parent window stays. Without
  // callRemoved the view is only released, as some hosts do.
  void CloseEditor(bool callRemoved = true);
  // Destroys the parent window (as some hosts do before removed()).
  void DestroyParent();

  // Window pixels as 0xRRGGBB, row by row; empty on failure.
  std::vector<uint32_t> Capture(Window w, int width, int height) const;

  // Pointer actions through XTest at a pixel of the child window.
  void MovePointerTo(int column, int row);
  void Button(unsigned int button, bool press);

  const std::string& LastError() const { return mError; }
  Display* HostDisplay() const { return mDisplay; }
  Window Parent() const { return mParent; }
  Steinberg::IPlugView* View() const { return mView; }
  Steinberg::Vst::IEditController* Controller() const { return mController; }
  PollRunLoop& Loop() { return mLoop; }
  RecordingComponentHandler& Handler() { return mHandler; }
  // Folder of the bundle (NAME.vst3) derived from the module path.
  const std::string& BundleFolder() const { return mBundleFolder; }

private:
  bool Fail(const std::string& text);
  void Unload();

  std::string mError;
  std::string mBundleFolder;
  void* mModule = nullptr;
  Steinberg::IPluginFactory* mFactory = nullptr;
  Steinberg::Vst::HostApplication* mHostApp = nullptr;
  Steinberg::Vst::IComponent* mComponent = nullptr;
  Steinberg::Vst::IEditController* mController = nullptr;
  Steinberg::IPlugView* mView = nullptr;
  Steinberg::ViewRect mEditorSize;

  PollRunLoop mLoop;
  HostPlugFrame mFrame{&mLoop};
  RecordingComponentHandler mHandler;

  Display* mDisplay = nullptr;
  Window mParent = 0;
};

// Editor size the plug-in reports through getSize at scale 1.
constexpr int kEditorWidth = VARNOKLayout::kWidth;
constexpr int kEditorHeight = VARNOKLayout::kHeight;
