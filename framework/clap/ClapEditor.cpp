/*
 * Ties the graphics object's window to the host's GUI calls. Create obtains the run loop,
 * SetParent lends it to the graphics object and opens the window, and Destroy closes the window
 * before it releases the loop. mCreated and mOpen keep that order: a second Create or SetParent is
 * refused, and a second Destroy does nothing.
 */
#include "framework/clap/ClapEditor.h"

#include <cstring>
#include <new>

#include "framework/clap/ClapGuiPlatform.h"
#include "framework/clap/IEffectCLAP.h"
#include "framework/graphics/EditorScale.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IHostRunLoop.h"

ClapEditor* ClapEditor::Make(IEffectCLAP* owner)
{
  return new (std::nothrow) ClapEditor(owner);
}

ClapEditor::~ClapEditor()
{
  Destroy();
}

IGraphics* ClapEditor::Graphics() const
{
  return GetGraphics(mOwner);
}

bool ClapEditor::IsApiSupported(const char* api, bool isFloating) const
{
  return !isFloating && api && std::strcmp(api, ClapGuiPlatform::kWindowApi) == 0 && Graphics();
}

bool ClapEditor::PreferredApi(const char** api, bool* isFloating) const
{
  if (!api || !isFloating) return false;
  *api = ClapGuiPlatform::kWindowApi;
  *isFloating = false;
  return true;
}

bool ClapEditor::Create(const char* api, bool isFloating)
{
  // A second Create without a Destroy between would overwrite mLoop and lose its reference.
  if (mCreated || !IsApiSupported(api, isFloating)) return false;
  if (!ClapGuiPlatform::MakeRunLoop(mOwner, &mLoop))
  {
    mOwner->Log(true, "no editor: the host offers no timers (clap.timer-support)");
    return false;
  }
  mCreated = true;
  return true;
}

void ClapEditor::Close()
{
  if (!mOpen) return;
  IGraphics* graphics = Graphics();
  // The owner hears of the closing while the window is still there, the mirror of SetParent, which
  // calls OnGUIOpen once the window is open.
  mOwner->OnGUIClose();
  graphics->CloseWindow();
  graphics->SetHostRunLoop(nullptr);
  mOpen = false;
}

void ClapEditor::Destroy()
{
  // Close takes the loop away from the graphics object first, as the reference released below may
  // be the last.
  Close();
  if (mLoop)
  {
    mLoop->Release();
    mLoop = nullptr;
  }
  mCreated = false;
}

bool ClapEditor::SetScale(double scale)
{
  IGraphics* graphics = Graphics();
  if (!graphics || !EditorScale::IsAcceptedScale(scale)) return false;
  // Read before SetScale, so that the host is asked to resize only when the size really changed.
  const int oldWidth = graphics->DeviceWidth(), oldHeight = graphics->DeviceHeight();
  if (!graphics->SetScale(scale)) return false;
  // Hosts set the scale before the window opens as well as after: only an
  // open editor has a size the host must change.
  const clap_host_gui_t* host = mOwner->HostGui();
  if (mOpen && (graphics->DeviceWidth() != oldWidth || graphics->DeviceHeight() != oldHeight) && host &&
      host->request_resize)
    host->request_resize(mOwner->Host(),
                         static_cast<uint32_t>(graphics->DeviceWidth()),
                         static_cast<uint32_t>(graphics->DeviceHeight()));
  return true;
}

bool ClapEditor::GetSize(uint32_t* width, uint32_t* height) const
{
  const IGraphics* graphics = Graphics();
  if (!graphics || !width || !height) return false;
  *width = static_cast<uint32_t>(graphics->DeviceWidth());
  *height = static_cast<uint32_t>(graphics->DeviceHeight());
  return true;
}

bool ClapEditor::TakesSize(uint32_t width, uint32_t height) const
{
  uint32_t w = 0, h = 0;
  // Only an exact match counts: for an editor of 800 by 600, a host's 801 by 600 gives false.
  return GetSize(&w, &h) && w == width && h == height;
}

bool ClapEditor::SetParent(const clap_window_t* window)
{
  IGraphics* graphics = Graphics();
  if (!mCreated || mOpen || !graphics || !window || !window->api ||
      std::strcmp(window->api, ClapGuiPlatform::kWindowApi) != 0)
    return false;
  graphics->SetHostRunLoop(mLoop);
  if (!graphics->OpenWindow(ClapGuiPlatform::ParentOf(window)))
  {
    // After a failed open the graphics object must not keep a loop that Destroy will release.
    graphics->SetHostRunLoop(nullptr);
    return false;
  }
  mOpen = true;
  mOwner->OnGUIOpen();
  return true;
}

bool ClapEditor::Show(bool visible)
{
  return mOpen && ClapGuiPlatform::ShowWindow(Graphics(), visible);
}

void ClapEditor::OnTimer(clap_id timerId)
{
  // A timer call that comes after Destroy finds mLoop null and is dropped.
  if (mLoop) ClapGuiPlatform::OnTimer(mLoop, timerId);
}
