// The window-system-independent core of the editor: owns the controls and the
// back buffer, finds what needs repainting, routes mouse and key events to the
// control under the pointer and carries values between controls and plug-in.
// A platform subclass supplies the window (open, close, present, timer, events)
// and the picture decoding.
#pragma once

#include "framework/IEditorLink.h"
#include "framework/IEffectStructs.h"
#include "util/ptrlist.h"
#include "util/stringbuf.h"

class IControl;
class IEffectBase;
class IHostRunLoop;
class RasterImage;
class RasterScaledArea;

class IGraphics : public IEditorLink
{
public:
  // fps <= 0 selects the default of 25 timer ticks per second.
  IGraphics(IEffectBase* pPlug, int w, int h, int fps = 0);
  // Deletes the controls last to first, then the back buffer. Decoded images
  // belong to the bitmap cache and stay.
  virtual ~IGraphics();

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // Every control bound to paramIdx takes the value (a plain value is made
  // normalized first) and is marked dirty. Called on the audio thread with the
  // plug-in's mutex held: it never paints, blocks or allocates.
  void SetParameterFromPlug(int paramIdx, double value, bool normalized) override;

  // Creates the back buffer of DeviceWidth() x DeviceHeight() pixels when
  // there is none. Opening the window and drawing call it, so an editor
  // that is never shown holds no back buffer.
  virtual void PrepDraw();
  // Frees the back buffer (the window closed); the next PrepDraw makes it
  // again.
  void ReleaseBackBuffer();

  // ---- screen scale (UI thread) ----
  // Shows the editor `scale` times larger: the window and the back buffer
  // become DeviceWidth() x DeviceHeight() device pixels, while controls,
  // events and dirty rectangles stay in editor pixels. Scales above 1 draw
  // from the pictures at twice the size, loaded on the first such call; if
  // any of them is missing or not exactly twice its picture's size, the
  // whole editor draws from the scale-1 set instead. False, with the scale
  // kept, for a scale EditorScale::IsAcceptedScale refuses or when the new
  // back buffer could not be made. An open window follows through
  // OnScaleChanged.
  bool SetScale(double scale);
  double Scale() const { return mScale; }
  int DeviceWidth() const;
  int DeviceHeight() const;
  // True while the pictures at twice the size are drawn.
  bool UsesHighResolutionPictures() const { return mHighResolution; }
  // The platform's chance to resize an open window after a scale change.
  virtual void OnScaleChanged() {}

  // The host's run loop, handed over by the view bridge before OpenWindow.
  // Platforms without one ignore it.
  virtual void SetHostRunLoop(IHostRunLoop* runLoop) { (void)runLoop; }

  // ---- platform operations ----
  // Presents the back buffer; false when there is no window.
  virtual bool DrawScreen(IRECT* pR) = 0;
  virtual bool WindowIsOpen() { return GetWindow() != nullptr; }
  // Name of the window interface; "" when the platform names none.
  virtual const char* GetGUIAPI() { return ""; }
  // Creates the editor's child window inside the host's parent window.
  virtual void* OpenWindow(void* pParentView) = 0;
  // Other kinds of host window: opens nothing.
  virtual void* OpenWindow(void* pParentWnd, void* pParentControl, short x, short y)
  {
    (void)pParentWnd;
    (void)pParentControl;
    (void)x;
    (void)y;
    return nullptr;
  }
  virtual void CloseWindow() = 0;
  // The open window, or null.
  virtual void* GetWindow() = 0;
  virtual void HideMouseCursor() {}
  virtual void ShowMouseCursor() {}
  // Tooltips are never enabled in this editor.
  virtual void UpdateTooltips() {}
  // Decodes one picture; a new image or null.
  virtual RasterImage* OSLoadBitmap(int id, const char* name) = 0;

  // ---- construction ----
  // Loads the picture (one frame) and puts a copy-blended background control
  // at index 0, moving every control already attached up by one.
  void AttachBackground(int id, const char* name);
  // Appends a control and takes ownership; returns its index, or -1 (and
  // deletes the control) when the list could not grow.
  int AttachControl(IControl* pControl);
  // The picture of resource id `id` from the process-wide cache, decoded on
  // the first request. The name matters only then: a cached id answers any
  // name. A picture that cannot be found or decoded gives an IBitmap with no
  // image and zero size (not cached, so a later request tries again).
  IBitmap LoadIBitmap(int id, const char* name, int nStates = 1, bool framesAreHorizontal = false);

  // Identifier of the bundle whose resources hold the pictures; empty until
  // set. The platform's OSLoadBitmap looks pictures up through it.
  void SetBundleID(const char* bundleID) { mBundleIdentifier.Set(bundleID); }
  const char* GetBundleID() const { return mBundleIdentifier.Get(); }

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int TimerRate() const { return mTimerRate; }
  IEffectBase* GetPlug() const { return mPlugin; }
  // Back buffer pixels are 32-bit words 0xAARRGGBB with premultiplied colour
  // (the background makes them opaque); rows are getRowSpan() pixels apart.
  RasterImage* GetBackBuffer() const { return mBackBuffer; }
  int NControls() const { return mControlList.GetSize(); }
  IControl* GetControl(int idx) const { return mControlList.Get(idx); }
  IRECT GetClipRect() const { return mClipRect; }
  int GetCapturedIdx() const { return mCapturedIdx; }
  int GetLastDragX() const { return mLastDragX; }
  int GetLastDragY() const { return mLastDragY; }

  // ---- painting (UI thread) ----
  // Grows *pR by the rectangle of every dirty control (hidden ones count);
  // true when at least one control is dirty. Changes no control state.
  bool IsDirty(IRECT* pR);
  // Repaints every visible control meeting *pR in list order, cleans every
  // control and presents. An empty control list reports success.
  bool Draw(IRECT* pR);
  // Composites the bitmap area starting at (srcX, srcY) into *pDest, clipped
  // to the current clip rectangle. A null blend means source-over at weight 1.
  bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY, const IChannelBlend* pBlend = nullptr);
  // Filmstrip frame `frame` (numbered from 1) of the bitmap into *pDest.
  bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int frame, const IChannelBlend* pBlend);

  // ---- events, in editor coordinates (UI thread) ----
  void OnMouseDown(int x, int y, IMouseMod* pMod);
  void OnMouseUp(int x, int y, IMouseMod* pMod);
  void OnMouseDrag(int x, int y, IMouseMod* pMod);
  bool OnMouseDblClick(int x, int y, IMouseMod* pMod);
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int d);
  // True when a control took the key; false passes it on to the host.
  bool OnKeyDown(int x, int y, int key);
  // Mouse-over tracking is never enabled: does nothing.
  bool OnMouseOver(int x, int y, IMouseMod* pMod);
  void ReleaseMouseCapture();
  // The captured control, else the topmost visible, enabled control hit at
  // (x, y); -1 for none.
  int GetMouseControlIdx(int x, int y);

protected:
  PtrList<IControl> mControlList{true};
  IEffectBase* mPlugin;
  IRECT mClipRect;
  RasterImage* mBackBuffer = nullptr;
  int mWidth, mHeight;
  int mTimerRate;
  int mCapturedIdx = -1;
  int mLastDragX = 0, mLastDragY = 0;
  StringBuf mBundleIdentifier;

private:
  // A picture this editor loaded, with its twice-size drawing once found.
  struct Picture
  {
    int mID;
    StringBuf mName;
    RasterImage* mImage;
    RasterImage* mImage2x;
  };

  void RememberPicture(int id, const char* name, RasterImage* image);
  // Finds or loads the twice-size drawing of every picture; true when all
  // of them have one.
  bool LoadHighResolutionPictures();
  RasterImage* HighResolutionOf(const RasterImage* image) const;
  RasterScaledArea* ScaledArea(const RasterImage& source, int x, int y, int w, int h, double scale);
  // What a blit at a scale other than 1 draws: the picture set's image, its
  // resolution, the source area in its pixels and where it lands in editor
  // pixels. False when the area lies outside the picture.
  struct ScaledSource
  {
    const RasterImage* image = nullptr;
    int factor = 1;
    int x = 0, y = 0, w = 0, h = 0;
    IRECT shown;
  };
  bool ScaledSourceFor(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, ScaledSource* out) const;
  bool DrawBitmapScaled(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, const IChannelBlend* pBlend);
  // Prepares the scaled areas of every frame of every control's picture.
  void PrepareScaledAreas();
  // Where filmstrip frame `frame` (from 1) starts in the picture.
  static void FrameOrigin(const IBitmap& bitmap, int frame, int* srcX, int* srcY);

  double mScale = 1.0;
  bool mHighResolution = false;
  PtrList<Picture> mPictures{true};
  // Picture areas prepared for the current scale: those of the controls'
  // frames when the scale is set, any other on its first paint.
  PtrList<RasterScaledArea> mScaledAreas{true};
};

// The plug-in's editor as a graphics object; null when the plug-in has no
// editor or one of another kind.
IGraphics* GetGraphics(const IEffectBase* pPlug);
