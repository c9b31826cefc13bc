#pragma once
// The editor view the host embeds: opens and closes the plug-in's graphics
// object inside the host's parent window (an X11 window id on Linux, an HWND
// on Windows: ViewPlatform.h) and carries resize requests
// between the graphics object and the host's frame. A high-density host
// hands it the screen's scale; the editor then reports and draws that many
// device pixels per editor pixel. Main thread only.
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/common/pluginview.h"

class IEffectVST3;
class IGraphics;
class IHostRunLoop;

class IEffectVST3View : public Steinberg::CPluginView, public Steinberg::IPlugViewContentScaleSupport
{
public:
  // Holds one reference on the owner for the view's life.
  explicit IEffectVST3View(IEffectVST3* owner);
  ~IEffectVST3View() override;

  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  // The editor has one size per scale: any proposal becomes that size.
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // The screen's scale (1 until a host sets one). kResultFalse, keeping the
  // scale, for a factor that is not a finite number above 0 or is over 4,
  // or when there is no editor. While the editor is open, a new scale asks
  // the host's frame for the new size.
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::CPluginView)

  // Asks the host's frame for a new size; nothing without a frame.
  void resize(int width, int height);

  bool IsAwaitingResize() const { return mAwaitingResize; }

private:
  // Closes the editor's window (and tells the owner); main thread.
  void CloseEditor(IGraphics* graphics);
  void ReleaseRunLoop();

  IEffectVST3* mOwner;
  bool mAwaitingResize = false;
  // The window attached() opened, until removed() or the view's end closes it.
  void* mOpenedWindow = nullptr;
  // The host's run loop that serves the window, held while it is open
  // (none on Windows).
  IHostRunLoop* mRunLoop = nullptr;
};
