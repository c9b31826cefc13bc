#include "framework/graphics/x11/X11EditorWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/x11/X11ErrorTrap.h"
#include "framework/graphics/x11/X11Input.h"
#include "framework/raster/RasterImage.h"

using namespace EventMapping;

namespace {

constexpr long kXEmbedMapped = 1;  // XEMBED_MAPPED in _XEMBED_INFO's flags

bool NativeIsMsbFirst()
{
  const uint32_t probe = 1;
  return *reinterpret_cast<const unsigned char*>(&probe) == 0;
}

}  // namespace

X11EditorWindow::CallbackScope::CallbackScope(X11EditorWindow* w) : window(w)
{
  window->AddRef();
  ++window->mCallbackDepth;
}

X11EditorWindow::CallbackScope::~CallbackScope()
{
  if (--window->mCallbackDepth == 0 && !window->mGraphics) window->ReleaseConnection();
  window->Release();
}

X11EditorWindow* X11EditorWindow::Open(IGraphics* graphics, IHostRunLoop* runLoop, unsigned long parent)
{
  if (!graphics || !runLoop || !parent) return nullptr;
  X11EditorWindow* w = new (std::nothrow) X11EditorWindow();
  if (!w) return nullptr;
  if (!w->Create(graphics, runLoop, parent))
  {
    w->Close();
    return nullptr;
  }
  return w;
}

bool X11EditorWindow::Create(IGraphics* graphics, IHostRunLoop* runLoop, unsigned long parent)
{
  mGraphics = graphics;
  mWidth = graphics->DeviceWidth();
  mHeight = graphics->DeviceHeight();
  if (mWidth <= 0 || mHeight <= 0) return false;

  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) return false;
  if (!X11ErrorTrap::Attach(mDisplay))
  {
    XCloseDisplay(mDisplay);
    mDisplay = nullptr;
    return false;
  }

  // The parent must exist; its visual and depth are the child's.
  XWindowAttributes parentAttr;
  if (!XGetWindowAttributes(mDisplay, parent, &parentAttr) || X11ErrorTrap::TakeLastError(mDisplay)) return false;

  XSetWindowAttributes attr;
  attr.background_pixmap = None;  // no clearing before our own paint: no flicker
  attr.border_pixel = 0;
  attr.event_mask = kEventMask;
  mWindow = XCreateWindow(mDisplay,
                          parent,
                          0,
                          0,
                          static_cast<unsigned>(mWidth),
                          static_cast<unsigned>(mHeight),
                          0,
                          CopyFromParent,
                          InputOutput,
                          CopyFromParent,
                          CWBackPixmap | CWBorderPixel | CWEventMask,
                          &attr);
  if (!mWindow) return false;

  // Embedding hosts look for this from the moment the window exists and map
  // the window themselves; we never map it. Version 0; the XEMBED_MAPPED
  // flag asks the embedder to map it: GtkSocket-based hosts (Ardour) leave a
  // child whose flags are 0 unmapped, so the editor would never show there.
  const Atom xembedInfo = XInternAtom(mDisplay, "_XEMBED_INFO", False);
  long info[2] = {0, kXEmbedMapped};
  XChangeProperty(
      mDisplay, mWindow, xembedInfo, xembedInfo, 32, PropModeReplace, reinterpret_cast<unsigned char*>(info), 2);

  mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);
  XSync(mDisplay, False);
  if (X11ErrorTrap::TakeLastError(mDisplay) || !mGC) return false;

  mVisual = parentAttr.visual;
  mDepth = parentAttr.depth;
  if (!mVisual || !mVisual->red_mask || !mVisual->green_mask || !mVisual->blue_mask) return false;  // not true colour

  const int rate = graphics->TimerRate() > 0 ? graphics->TimerRate() : 25;
  mTickIntervalMs = std::max(1, 1000 / rate);  // 40 ms at 25 Hz
  if (!runLoop->Attach(this)) return false;
  mRunLoop = runLoop;
  mRunLoop->AddRef();
  return true;
}

X11EditorWindow::~X11EditorWindow()
{
  ReleaseConnection();
}

void X11EditorWindow::Close()
{
  if (mClosed) return;
  mClosed = true;
  mGraphics = nullptr;
  if (mRunLoop)
  {
    mRunLoop->Detach(this);
    mRunLoop->Release();
    mRunLoop = nullptr;
  }
  if (mDisplay && mWindow && !mWindowGone)
  {
    XDestroyWindow(mDisplay, mWindow);
    XFlush(mDisplay);
  }
  mWindow = 0;
  if (mCallbackDepth == 0) ReleaseConnection();
  Release();  // the opener's reference
}

void X11EditorWindow::ReleaseConnection()
{
  if (!mDisplay) return;
  DropImage();
  if (mGC) XFreeGC(mDisplay, mGC);
  mGC = nullptr;
  Display* d = mDisplay;
  mDisplay = nullptr;
  XSync(d, False);  // errors still in flight reach the trap, not the default handler
  XCloseDisplay(d);
  X11ErrorTrap::Detach(d);
}

void X11EditorWindow::AddRef()
{
  ++mRefCount;
}

void X11EditorWindow::Release()
{
  if (--mRefCount == 0) delete this;
}

int X11EditorWindow::FileDescriptor() const
{
  return mDisplay ? ConnectionNumber(mDisplay) : -1;
}

void X11EditorWindow::OnTick()
{
  if (!mGraphics) return;
  CallbackScope scope(this);
  // Events Xlib already read into its queue no longer mark the fd readable.
  DrainEvents();
  TickTimer();
}

void X11EditorWindow::OnFdReady()
{
  if (!mGraphics) return;
  CallbackScope scope(this);
  DrainEvents();
}

void X11EditorWindow::DrainEvents()
{
  // A handler may close the editor (the host's answer to an edit, say):
  // re-check after every event.
  while (mGraphics && mDisplay && XPending(mDisplay) > 0)
  {
    XEvent event;
    XNextEvent(mDisplay, &event);
    HandleEvent(event);
  }
}

void X11EditorWindow::TickTimer()
{
  if (!mGraphics || !mDisplay || !mWindow || mWindowGone) return;
  IRECT dirty;
  if (!mGraphics->IsDirty(&dirty)) return;
  const WindowRect area = ClipToWindow(GrownInvalidation(dirty, mGraphics->Scale()), mWidth, mHeight);
  if (area.Empty()) return;
  // With no background, clearing only asks the server for an Expose of the
  // area; the paint follows through the event handler.
  XClearArea(mDisplay, mWindow, area.x, area.y, static_cast<unsigned>(area.w), static_cast<unsigned>(area.h), True);
  XFlush(mDisplay);
}

void X11EditorWindow::PaintExposed()
{
  if (!mHaveExposed || !mGraphics) return;
  IRECT r = mExposed;
  mHaveExposed = false;
  mExposed = IRECT();
  // A drawing pass cleans every control, drawn or not: include whatever
  // became dirty since the invalidation so that no change is lost.
  mGraphics->IsDirty(&r);
  mGraphics->Draw(&r);
}

void X11EditorWindow::HandleEvent(XEvent& event)
{
  if (!mGraphics) return;
  IGraphics* g = mGraphics;
  switch (event.type)
  {
    case Expose:
    {
      const XExposeEvent& e = event.xexpose;
      const IRECT area = PaintAreaToEditor(WindowRect{e.x, e.y, e.width, e.height}, g->Scale());
      mExposed = mHaveExposed ? mExposed.Union(area) : area;
      mHaveExposed = true;
      if (e.count == 0) PaintExposed();
      break;
    }
    case ButtonPress:
    {
      const XButtonEvent& e = event.xbutton;
      const ButtonAction action = ClassifyButton(e.button);
      const EditorPoint p = ViewPixelToEditor(e.x, e.y, g->Scale());
      const ModifierKeys keys = X11Input::ModifiersFromState(e.state);
      if (action.role == EButtonRole::kIgnored) break;
      mPrevX = p.x;
      mPrevY = p.y;
      if (action.role == EButtonRole::kWheel)
      {
        IMouseMod mod = MouseModFor(EMouseKind::kLeftFamily, keys);
        g->OnMouseWheel(p.x, p.y, &mod, action.wheelDelta);
      }
      else if (action.role == EButtonRole::kRight)
      {
        mDoubleClick.Press(EMouseKind::kRightButton, e.x, e.y, static_cast<uint32_t>(e.time));
        IMouseMod mod = MouseModFor(EMouseKind::kRightButton, keys);
        g->OnMouseDown(p.x, p.y, &mod);
      }
      else
      {
        IMouseMod mod = MouseModFor(EMouseKind::kLeftFamily, keys);
        if (mDoubleClick.Press(EMouseKind::kLeftFamily, e.x, e.y, static_cast<uint32_t>(e.time)))
          g->OnMouseDblClick(p.x, p.y, &mod);
        else
          g->OnMouseDown(p.x, p.y, &mod);
      }
      break;
    }
    case ButtonRelease:
    {
      const XButtonEvent& e = event.xbutton;
      const ButtonAction action = ClassifyButton(e.button);
      if (action.role != EButtonRole::kLeft && action.role != EButtonRole::kRight) break;  // wheel releases too
      const EditorPoint p = ViewPixelToEditor(e.x, e.y, g->Scale());
      mPrevX = p.x;
      mPrevY = p.y;
      IMouseMod mod =
          MouseModFor(action.role == EButtonRole::kRight ? EMouseKind::kRightButton : EMouseKind::kLeftFamily,
                      X11Input::ModifiersFromState(e.state));
      g->OnMouseUp(p.x, p.y, &mod);
      break;
    }
    case MotionNotify:
    {
      const XMotionEvent& e = event.xmotion;
      const EditorPoint p = ViewPixelToEditor(e.x, e.y, g->Scale());
      mPrevX = p.x;
      mPrevY = p.y;
      IMouseMod mod = MouseModFor(X11Input::MotionKindFromState(e.state), X11Input::ModifiersFromState(e.state));
      if (e.state & (Button1Mask | Button3Mask))
        g->OnMouseDrag(p.x, p.y, &mod);
      else
        g->OnMouseOver(p.x, p.y, &mod);
      break;
    }
    case KeyPress:
    {
      const int code = X11Input::KeyCodeFromEvent(event.xkey);
      // A key no control takes stays with the embedding host, which forwarded
      // it to us; sending it back to the parent could bounce it between us.
      if (code >= 0) g->OnKeyDown(mPrevX, mPrevY, code);
      break;
    }
    case DestroyNotify:
      if (event.xdestroywindow.window == mWindow) mWindowGone = true;
      break;
    default: break;
  }
}

bool X11EditorWindow::MakeImage(const RasterImage& backBuffer)
{
  const int w = backBuffer.getWidth(), h = backBuffer.getHeight();
  XImage* image = XCreateImage(mDisplay,
                               mVisual,
                               static_cast<unsigned>(mDepth),
                               ZPixmap,
                               0,
                               nullptr,
                               static_cast<unsigned>(w),
                               static_cast<unsigned>(h),
                               32,
                               0);
  if (!image) return false;
  // Our pixels are in the machine's byte order; Xlib swaps for the server.
  image->byte_order = NativeIsMsbFirst() ? MSBFirst : LSBFirst;
  mFormat.redMask = static_cast<uint32_t>(mVisual->red_mask);
  mFormat.greenMask = static_cast<uint32_t>(mVisual->green_mask);
  mFormat.blueMask = static_cast<uint32_t>(mVisual->blue_mask);
  mFormat.bitsPerPixel = image->bits_per_pixel;
  mFormat.msbFirst = image->byte_order == MSBFirst;

  if (IsDirectArgbFormat(mFormat, NativeIsMsbFirst()))
  {
    // Show the back buffer's words as they are: no copy.
    image->bytes_per_line = backBuffer.getRowSpan() * 4;
    image->data = reinterpret_cast<char*>(const_cast<uint32_t*>(backBuffer.getPixels()));
    mImageBorrowsBackBuffer = true;
  }
  else
  {
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h);
    image->data = static_cast<char*>(std::calloc(bytes ? bytes : 1, 1));  // freed by XDestroyImage
    mImageBorrowsBackBuffer = false;
    uint32_t probe = 0;
    uint8_t out[4];
    if (!image->data || !ConvertArgbRow(&probe, 1, mFormat, out))
    {
      XDestroyImage(image);
      return false;
    }
  }
  mImage = image;
  mImagePixels = backBuffer.getPixels();
  return true;
}

void X11EditorWindow::DropImage()
{
  if (!mImage) return;
  if (mImageBorrowsBackBuffer) mImage->data = nullptr;  // the pixels belong to the back buffer
  XDestroyImage(mImage);
  mImage = nullptr;
  mImagePixels = nullptr;
}

void X11EditorWindow::Resize()
{
  if (!mGraphics) return;
  // The old back buffer is gone: a new one may even sit at the same address.
  DropImage();
  mWidth = mGraphics->DeviceWidth();
  mHeight = mGraphics->DeviceHeight();
  if (!mDisplay || !mWindow || mWindowGone || mWidth <= 0 || mHeight <= 0) return;
  XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight));
  XClearArea(mDisplay, mWindow, 0, 0, 0, 0, True);  // an Expose of the whole window
  XFlush(mDisplay);
}

bool X11EditorWindow::Present(const IRECT* pR)
{
  if (!mGraphics || !mDisplay || !mWindow || mWindowGone || !mGC) return false;
  const RasterImage* back = mGraphics->GetBackBuffer();
  if (!back) return false;
  // Never expected (Resize drops the image when the back buffer changes), but
  // an image must not keep showing freed pixels.
  if (mImage && mImagePixels != back->getPixels()) DropImage();
  if (!mImage && !MakeImage(*back)) return false;

  const int w = std::min(mWidth, back->getWidth());
  const int h = std::min(mHeight, back->getHeight());
  const WindowRect area = pR ? ClipToWindow(EditorToWindow(*pR, mGraphics->Scale()), w, h) : WindowRect{0, 0, w, h};
  if (area.Empty()) return true;

  if (!mImageBorrowsBackBuffer)
  {
    const int bytesPerPixel = mFormat.bitsPerPixel / 8;
    for (int y = area.y; y < area.y + area.h; ++y)
    {
      const uint32_t* src = back->getPixels() + static_cast<size_t>(y) * back->getRowSpan() + area.x;
      uint8_t* dst = reinterpret_cast<uint8_t*>(mImage->data) + static_cast<size_t>(y) * mImage->bytes_per_line +
                     static_cast<size_t>(area.x) * bytesPerPixel;
      ConvertArgbRow(src, area.w, mFormat, dst);
    }
  }
  XPutImage(mDisplay,
            mWindow,
            mGC,
            mImage,
            area.x,
            area.y,
            area.x,
            area.y,
            static_cast<unsigned>(area.w),
            static_cast<unsigned>(area.h));
  XFlush(mDisplay);
  return true;
}
