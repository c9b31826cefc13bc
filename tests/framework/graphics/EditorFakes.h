// Test doubles for the editor: a plug-in that records what the editor tells
// the host, a graphics object with an in-memory back buffer and no window,
// and a control that records the calls it receives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/IEffectBase.h"
#include "framework/IParam.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/raster/RasterImage.h"

// Records Begin/Inform/End edits and context-menu requests as text, e.g.
// "begin 0", "perform 0 0.25", "end 0", "menu 1 10 20".
class RecordingPlug : public IEffectBase
{
public:
  explicit RecordingPlug(int nParams = 3, EAPI api = kAPIVST3)
    : IEffectBase(nParams, "2-2", 1, "Test", "Test", "Maker", 65536, 0x54657374, 0x4d616b72, 0, false, false, false,
                  api)
  {
    for (int i = 0; i < nParams; ++i) GetParam(i)->InitDouble("p", 0.0, 0.0, 10.0, 0.01);
  }

  std::vector<std::string> mLog;
  std::vector<double> mPerformed;  // the normalized values of "perform" calls

  void BeginInformHostOfParamChange(int idx) override { mLog.push_back("begin " + std::to_string(idx)); }
  void InformHostOfParamChange(int idx, double normalized) override
  {
    mLog.push_back("perform " + std::to_string(idx));
    mPerformed.push_back(normalized);
  }
  void EndInformHostOfParamChange(int idx) override { mLog.push_back("end " + std::to_string(idx)); }
  void PopupHostContextMenuForParam(int idx, int x, int y) override
  {
    mLog.push_back("menu " + std::to_string(idx) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void InformHostOfProgramChange() override {}
  int GetSamplePos() override { return 0; }
  double GetTempo() override { return 120.0; }
  void GetTimeSig(int* pNum, int* pDenom) override { *pNum = *pDenom = 4; }
  void GetTime(ITimeInfo*) override {}
  void ResizeGraphics(int, int) override {}
  bool SendMidiMsg(IMidiMsg*) override { return false; }
};

// A graphics object with no window: presenting only counts, pictures come
// from a callback.
class TestGraphics : public IGraphics
{
public:
  TestGraphics(IEffectBase* pPlug, int w, int h, int fps = 0) : IGraphics(pPlug, w, h, fps) {}

  std::function<RasterImage*(int id, const char* name)> mLoader;
  int mLoads = 0;
  int mPresented = 0;
  IRECT mPresentedRect;

  bool DrawScreen(IRECT* pR) override
  {
    ++mPresented;
    mPresentedRect = *pR;
    return true;
  }
  using IGraphics::OpenWindow;
  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}
  void* GetWindow() override { return nullptr; }
  RasterImage* OSLoadBitmap(int id, const char* name) override
  {
    ++mLoads;
    return mLoader ? mLoader(id, name) : nullptr;
  }
  void SetClipRect(const IRECT& r) { mClipRect = r; }
};

// Records every call the graphics core makes on a control.
class RecordingControl : public IControl
{
public:
  RecordingControl(IEffectBase* pPlug, const IRECT& rect, int paramIdx, bool takesKeys = false)
    : IControl(pPlug, rect, paramIdx),
      mTakesKeys(takesKeys)
  {}

  std::vector<std::string> mCalls;
  int mDraws = 0;

  void OnMouseDown(int x, int y, IMouseMod*) override { Note("down", x, y); }
  void OnMouseUp(int x, int y, IMouseMod*) override { Note("up", x, y); }
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod*) override
  {
    mCalls.push_back("drag " + std::to_string(x) + "," + std::to_string(y) + " d" + std::to_string(dX) + "," +
                     std::to_string(dY));
  }
  void OnMouseDblClick(int x, int y, IMouseMod*) override { Note("dbl", x, y); }
  void OnMouseWheel(int x, int y, IMouseMod*, int d) override
  {
    Note("wheel", x, y);
    mCalls.back().append(" ").append(std::to_string(d));
  }
  bool OnKeyDown(int x, int y, int key) override
  {
    Note("key", x, y);
    return mTakesKeys && key >= 0;
  }
  bool Draw(IGraphics*) override
  {
    ++mDraws;
    return true;
  }

private:
  void Note(const char* what, int x, int y)
  {
    mCalls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  bool mTakesKeys;
};

// An owned picture: a vertical strip of `frames` frames of w x h, each frame
// filled with one opaque colour 0xff0000nn where nn is the frame number.
inline std::unique_ptr<RasterImage> MakeStrip(int w, int h, int frames)
{
  std::unique_ptr<RasterImage> image(RasterImage::Create(w, h * frames));
  if (!image) return image;
  for (int f = 0; f < frames; ++f)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image->SetPixel(x, f * h + y, 0xff000000u | uint32_t(f + 1));
  return image;
}
