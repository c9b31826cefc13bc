/*
 * Connects the C entry points of an LV2 UI to one heap-allocated editor object, whose address
 * serves as the UI handle. Describe stores the URI and the model factory in file-level variables,
 * so it has to run before Instantiate, which builds the model, applies the screen scale and opens
 * the window. Values from the host enter through PortEvent and the user's edits leave through
 * PerformEdit, both converting between port and parameter numbers with the model's layout. Close
 * destroys the object, so the handle is dead afterwards.
 */
#include "framework/lv2/LV2EditorUI.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <lv2/atom/atom.h>

#include "framework/graphics/EditorScale.h"
#include "framework/graphics/IGraphics.h"
#include "framework/lv2/LV2IdleRunLoop.h"
#include "framework/lv2/LV2UIWindow.h"

namespace {

const char* gUIURI = nullptr;
LV2EditorUI::MakeModelFn gMakeModel = nullptr;

// Walks the array up to its null pointer and takes the first match. A feature may be listed with
// null data, so only present tells that apart from a feature that is not listed.
const void* FindFeature(const LV2_Feature* const* features, const char* uri, bool* present = nullptr)
{
  if (present) *present = false;
  if (!features) return nullptr;
  for (int i = 0; features[i]; ++i)
    if (features[i]->URI && std::strcmp(features[i]->URI, uri) == 0)
    {
      if (present) *present = true;
      return features[i]->data;
    }
  return nullptr;
}

// Valid only because Instantiate returns an LV2EditorUI pointer as the handle; the cast back must
// name that same type.
LV2EditorUI* UI(LV2UI_Handle h)
{
  return static_cast<LV2EditorUI*>(h);
}

LV2UI_Handle DescriptorInstantiate(const LV2UI_Descriptor*, const char* /*pluginURI*/, const char* bundlePath,
                                   LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                   const LV2_Feature* const* features)
{
  return LV2EditorUI::Instantiate(bundlePath, write, controller, widget, features);
}

void DescriptorCleanup(LV2UI_Handle h)
{
  UI(h)->Close();
}

void DescriptorPortEvent(LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
  UI(h)->PortEvent(port, size, format, buffer);
}

int DescriptorIdle(LV2UI_Handle h)
{
  return UI(h)->Idle();
}

uint32_t DescriptorSetOptions(LV2_Handle h, const LV2_Options_Option* options)
{
  return UI(h)->SetOptions(options);
}

uint32_t DescriptorGetOptions(LV2_Handle h, LV2_Options_Option* options)
{
  return UI(h)->GetOptions(options);
}

int DescriptorResize(LV2UI_Feature_Handle h, int width, int height)
{
  return UI(h)->Resize(width, height);
}

// The tables are static because the host goes on using the returned pointer after this call.
const void* DescriptorExtensionData(const char* uri)
{
  static const LV2UI_Idle_Interface idle = {DescriptorIdle};
  static const LV2_Options_Interface options = {DescriptorGetOptions, DescriptorSetOptions};
  // The handle field is unused: hosts call it with the UI's own handle.
  static const LV2UI_Resize resize = {nullptr, DescriptorResize};
  if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idle;
  if (uri && std::strcmp(uri, LV2_OPTIONS__interface) == 0) return &options;
  if (uri && std::strcmp(uri, LV2_UI__resize) == 0) return &resize;
  return nullptr;
}

// An options list ends with an entry whose key and value are both empty.
bool EndOfOptions(const LV2_Options_Option* o)
{
  return o->key == 0 && o->value == nullptr;
}

void Refuse(const char* why)
{
  std::fprintf(stderr, "%s: no editor: %s\n", gUIURI ? gUIURI : "LV2 UI", why);
}

}  // namespace

const LV2UI_Descriptor* LV2EditorUI::Describe(const char* uiURI, MakeModelFn make)
{
  gUIURI = uiURI;
  gMakeModel = make;
  static LV2UI_Descriptor descriptor = {
      nullptr, DescriptorInstantiate, DescriptorCleanup, DescriptorPortEvent, DescriptorExtensionData};
  // There is one descriptor, so a second call also changes what an earlier returned pointer shows.
  descriptor.URI = uiURI;
  return &descriptor;
}

LV2UI_Handle LV2EditorUI::Instantiate(const char* bundlePath, LV2UI_Write_Function write, LV2UI_Controller controller,
                                      LV2UI_Widget* widget, const LV2_Feature* const* features)
{
  bool haveParent = false;
  void* parent = const_cast<void*>(FindFeature(features, LV2_UI__parent, &haveParent));
  if (!haveParent || !parent)
  {
    Refuse("the host gave no parent window (ui:parent)");
    return nullptr;
  }
  if (!write || !widget)
  {
    Refuse("the host gave no write function");
    return nullptr;
  }
  auto* ui = new (std::nothrow) LV2EditorUI();
  auto* loop = ui ? new (std::nothrow) LV2IdleRunLoop() : nullptr;
  if (!loop)
  {
    // The loop is not yet stored in ui, so a plain delete is enough; ui may be null here, which
    // delete ignores.
    delete ui;
    Refuse("out of memory");
    return nullptr;
  }
  // From here on ui holds the loop's first reference, and failures go through Close, which copes
  // with a partly built object.
  ui->mLoop = loop;
  ui->mWrite = write;
  ui->mController = controller;
  ui->mTouch = static_cast<const LV2UI_Touch*>(FindFeature(features, LV2_UI__touch));
  ui->mResize = static_cast<const LV2UI_Resize*>(FindFeature(features, LV2_UI__resize));
  if (const auto* map = static_cast<const LV2_URID_Map*>(FindFeature(features, LV2_URID__map)); map && map->map)
  {
    ui->mScaleKey = map->map(map->handle, LV2_UI__scaleFactor);
    ui->mFloatType = map->map(map->handle, LV2_ATOM__Float);
  }
  ui->mModel = gMakeModel ? gMakeModel(bundlePath) : nullptr;
  IGraphics* graphics = GetGraphics(ui->mModel);
  if (!graphics || !LV2UIWindow::IsEmbeddable(*graphics))
  {
    // Close deletes ui, so nothing after it may touch the object; Refuse reads only the file-level
    // URI.
    ui->Close();
    Refuse("the editor's pictures were not found in the bundle");
    return nullptr;
  }
  // Follows the assignment of mWrite, which PerformEdit calls without testing it.
  ui->mModel->SetEditSink(ui);
  // The screen's scale comes before the window, which opens at its size. A
  // host without one, or with one the editor refuses, gets scale 1.
  if (const auto* options = static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options)))
    ui->SetOptions(options);
  graphics->SetHostRunLoop(loop);
  void* window = graphics->OpenWindow(parent);
  if (!window || !LV2UIWindow::ShowOpened(*graphics))
  {
    ui->Close();
    Refuse("the window could not be opened under the host's parent");
    return nullptr;
  }
  // The editor has one size: the host sizes its parent to it.
  if (ui->mResize && ui->mResize->ui_resize)
    ui->mResize->ui_resize(ui->mResize->handle, graphics->DeviceWidth(), graphics->DeviceHeight());
  *widget = window;
  return ui;
}

void LV2EditorUI::PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
  // Only plain control values (format 0: one float) move controls.
  if (format != 0 || size != sizeof(float) || !buffer || !mModel) return;
  const LV2PortLayout& layout = mModel->Layout();
  // Must precede the subtraction: the port is unsigned, so one below the first control would wrap
  // to a huge number.
  if (!layout.IsControl(port)) return;
  // With 2 inputs, 2 outputs and 3 parameters the controls are ports 4 to 6, so port 5 gives 5 - 4
  // = parameter 1.
  const int idx = static_cast<int>(port - layout.Control(0));
  IParam* param = mModel->GetParam(idx);
  float value = 0.0f;
  // Copied bytewise, since a void buffer promises no alignment for a float.
  std::memcpy(&value, buffer, sizeof(value));
  if (!param) return;
  param->Set(param->Stepped(value));  // NaN is ignored, the rest held to the range
  // Reads the value back from the parameter, so the control shows what was stored and not the raw
  // number sent.
  if (IGraphics* graphics = GetGraphics(mModel)) graphics->SetParameterFromPlug(idx, param->GetNormalized(), true);
}

// Handles every entry even after an error and combines the error bits, so one call can apply a
// scale and still report a bad key.
uint32_t LV2EditorUI::SetOptions(const LV2_Options_Option* options)
{
  IGraphics* graphics = GetGraphics(mModel);
  if (!options || !graphics) return LV2_OPTIONS_ERR_UNKNOWN;
  uint32_t result = LV2_OPTIONS_SUCCESS;
  for (const LV2_Options_Option* o = options; !EndOfOptions(o); ++o)
  {
    // The zero test matters because an entry with key 0 but a value does not end the list, and
    // would otherwise match an unset mScaleKey.
    if (!mScaleKey || o->key != mScaleKey)
    {
      result |= LV2_OPTIONS_ERR_BAD_KEY;
      continue;
    }
    float scale = 0.0f;
    if (o->type != mFloatType || o->size != sizeof(float) || !o->value)
    {
      result |= LV2_OPTIONS_ERR_BAD_VALUE;
      continue;
    }
    std::memcpy(&scale, o->value, sizeof(scale));
    // Taken before SetScale, as the comparison below needs the previous size.
    const int oldWidth = graphics->DeviceWidth(), oldHeight = graphics->DeviceHeight();
    if (!graphics->SetScale(scale))
    {
      result |= LV2_OPTIONS_ERR_BAD_VALUE;
      continue;
    }
    // Stored only once the editor has accepted it, so GetOptions does not report a refused scale.
    mScale = scale;
    // During Instantiate the window is not open yet, so no resize is requested here; Instantiate
    // asks once after opening.
    const bool resized = graphics->DeviceWidth() != oldWidth || graphics->DeviceHeight() != oldHeight;
    if (resized && graphics->WindowIsOpen() && mResize && mResize->ui_resize)
      mResize->ui_resize(mResize->handle, graphics->DeviceWidth(), graphics->DeviceHeight());
  }
  return result;
}

uint32_t LV2EditorUI::GetOptions(LV2_Options_Option* options)
{
  if (!options) return LV2_OPTIONS_ERR_UNKNOWN;
  uint32_t result = LV2_OPTIONS_SUCCESS;
  for (LV2_Options_Option* o = options; !EndOfOptions(o); ++o)
  {
    if (!mScaleKey || o->key != mScaleKey)
    {
      result |= LV2_OPTIONS_ERR_BAD_KEY;
      continue;
    }
    o->type = mFloatType;
    o->size = sizeof(float);
    // Hands out the member's address, not a copy: it dies with Close and shows later scale
    // changes.
    o->value = &mScale;
  }
  return result;
}

// Changes nothing, only answers: if the editor measures 900 by 600 device pixels, 900 by 600 gives
// 0 and 901 by 600 gives 1.
int LV2EditorUI::Resize(int width, int height) const
{
  const IGraphics* graphics = GetGraphics(mModel);
  if (!graphics) return 1;
  return width == graphics->DeviceWidth() && height == graphics->DeviceHeight() ? 0 : 1;
}

int LV2EditorUI::Idle()
{
  mLoop->Idle();
  // Zero tells the host that the UI is still open.
  return 0;
}

void LV2EditorUI::Close()
{
  if (mModel)
  {
    // The window closes while the model, sink and loop still exist; the sink is then cleared so
    // that deleting the model cannot report edits here.
    if (IGraphics* graphics = GetGraphics(mModel)) graphics->CloseWindow();
    mModel->SetEditSink(nullptr);
    delete mModel;
  }
  // The loop is reference counted with a private destructor, so this gives up the creator's
  // reference instead of deleting it.
  if (mLoop) mLoop->Release();
  delete this;
}

void LV2EditorUI::BeginEdit(int paramIdx)
{
  if (mTouch && mTouch->touch) mTouch->touch(mTouch->handle, mModel->Layout().Control(paramIdx), true);
}

void LV2EditorUI::PerformEdit(int paramIdx, double plainValue)
{
  // Control ports carry plain floats, so the double is narrowed and not normalized; format 0 below
  // is the same one PortEvent accepts.
  const float value = static_cast<float>(plainValue);
  mWrite(mController, mModel->Layout().Control(paramIdx), sizeof(value), 0, &value);
}

// Sends the same port as BeginEdit with false, ending the touch; without ui:touch both do nothing.
void LV2EditorUI::EndEdit(int paramIdx)
{
  if (mTouch && mTouch->touch) mTouch->touch(mTouch->handle, mModel->Layout().Control(paramIdx), false);
}
