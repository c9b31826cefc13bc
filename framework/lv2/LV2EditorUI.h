// The LV2 UI that shows a plug-in's editor: the editor's window (of the
// platform's window system, LV2UIWindow.h) embedded under the host's
// ui:parent, served by the host's idle calls, its
// gestures sent to the host as port writes (with ui:touch around a drag when
// the host offers it), and port events moving its controls. It talks to the
// plug-in only through ports: the editor works on a copy of the plug-in
// object that never processes audio. The host's screen scale (the option
// ui:scaleFactor, at instantiation or later through opts:interface) sizes
// and draws the editor as the VST 3 view's content scale does.
#pragma once

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "framework/lv2/IEffectLV2.h"

class LV2IdleRunLoop;

class LV2EditorUI final : public IEffectLV2::EditSink
{
public:
  // Makes the UI's copy of the plug-in with its editor attached (pictures
  // from the bundle folder); null when either cannot be made.
  using MakeModelFn = IEffectLV2* (*)(const char* bundlePath);

  // The descriptor of the module's one UI. Both arguments must outlive the
  // module (a string literal, a plain function).
  static const LV2UI_Descriptor* Describe(const char* uiURI, MakeModelFn make);

  // The host's calls, public for tests. Instantiate refuses (null, the
  // reason on stderr) without ui:parent, without an editor, or when the
  // window cannot be opened.
  static LV2UI_Handle Instantiate(const char* bundlePath, LV2UI_Write_Function write, LV2UI_Controller controller,
                                  LV2UI_Widget* widget, const LV2_Feature* const* features);
  void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
  int Idle();
  // A host's request to resize the UI: the editor has one size (at its
  // scale), so only that size is taken (0); any other is refused.
  int Resize(int width, int height) const;
  void Close();
  // opts:interface. Set takes ui:scaleFactor (an atom:Float the editor
  // accepts, EditorScale::IsAcceptedScale) and asks the host to resize an
  // open window; a refused value is LV2_OPTIONS_ERR_BAD_VALUE and keeps the
  // scale, other keys LV2_OPTIONS_ERR_BAD_KEY. Get answers ui:scaleFactor.
  uint32_t SetOptions(const LV2_Options_Option* options);
  uint32_t GetOptions(LV2_Options_Option* options);

  IEffectLV2* Model() const { return mModel; }

  void BeginEdit(int paramIdx) override;
  void PerformEdit(int paramIdx, double plainValue) override;
  void EndEdit(int paramIdx) override;

private:
  LV2EditorUI() = default;
  ~LV2EditorUI() = default;

  IEffectLV2* mModel = nullptr;
  LV2IdleRunLoop* mLoop = nullptr;
  LV2UI_Write_Function mWrite = nullptr;
  LV2UI_Controller mController = nullptr;
  const LV2UI_Touch* mTouch = nullptr;
  const LV2UI_Resize* mResize = nullptr;
  LV2_URID mScaleKey = 0, mFloatType = 0;  // 0 without the host's urid:map
  float mScale = 1.0f;                     // what Get reports
};
