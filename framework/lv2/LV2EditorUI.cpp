#include "framework/lv2/LV2EditorUI.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/graphics/IGraphicsLinux.h"
#include "framework/graphics/X11EditorWindow.h"
#include "framework/lv2/LV2IdleRunLoop.h"

namespace {

const char* gUIURI = nullptr;
LV2EditorUI::MakeModelFn gMakeModel = nullptr;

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

const void* DescriptorExtensionData(const char* uri)
{
  static const LV2UI_Idle_Interface idle = {DescriptorIdle};
  if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idle;
  return nullptr;
}

void Refuse(const char* why)
{
  std::fprintf(stderr, "%s: no editor: %s\n", gUIURI ? gUIURI : "LV2 UI", why);
}

} // namespace

const LV2UI_Descriptor* LV2EditorUI::Describe(const char* uiURI, MakeModelFn make)
{
  gUIURI = uiURI;
  gMakeModel = make;
  static LV2UI_Descriptor descriptor = {nullptr, DescriptorInstantiate, DescriptorCleanup, DescriptorPortEvent,
                                        DescriptorExtensionData};
  descriptor.URI = uiURI;
  return &descriptor;
}

LV2UI_Handle LV2EditorUI::Instantiate(const char* bundlePath, LV2UI_Write_Function write,
                                      LV2UI_Controller controller, LV2UI_Widget* widget,
                                      const LV2_Feature* const* features)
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
    delete ui;
    Refuse("out of memory");
    return nullptr;
  }
  ui->mLoop = loop;
  ui->mWrite = write;
  ui->mController = controller;
  ui->mTouch = static_cast<const LV2UI_Touch*>(FindFeature(features, LV2_UI__touch));
  ui->mModel = gMakeModel ? gMakeModel(bundlePath) : nullptr;
  auto* graphics = ui->mModel ? dynamic_cast<IGraphicsLinux*>(ui->mModel->GetGUI()) : nullptr;
  if (!graphics)
  {
    ui->Close();
    Refuse("the editor's pictures were not found in the bundle");
    return nullptr;
  }
  ui->mModel->SetEditSink(ui);
  graphics->SetHostRunLoop(loop);
  void* window = graphics->OpenWindow(parent);
  X11EditorWindow* x11 = graphics->GetX11Window();
  if (!window || !x11)
  {
    ui->Close();
    Refuse("the window could not be opened under the host's parent");
    return nullptr;
  }
  // The host embeds the window; showing it is the UI's part.
  XMapWindow(x11->GetDisplay(), x11->GetWindowID());
  XFlush(x11->GetDisplay());
  // The editor has one size: the host sizes its parent to it.
  if (const auto* resize = static_cast<const LV2UI_Resize*>(FindFeature(features, LV2_UI__resize)))
    if (resize->ui_resize) resize->ui_resize(resize->handle, graphics->DeviceWidth(), graphics->DeviceHeight());
  *widget = window;
  return ui;
}

void LV2EditorUI::PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
  // Only plain control values (format 0: one float) move controls.
  if (format != 0 || size != sizeof(float) || !buffer || !mModel) return;
  const LV2PortLayout& layout = mModel->Layout();
  if (!layout.IsControl(port)) return;
  const int idx = static_cast<int>(port - layout.Control(0));
  IParam* param = mModel->GetParam(idx);
  float value = 0.0f;
  std::memcpy(&value, buffer, sizeof(value));
  if (!param) return;
  param->Set(value);  // NaN is ignored, the rest held to the range
  if (IGraphics* graphics = mModel->GetGUI()) graphics->SetParameterFromPlug(idx, param->GetNormalized(), true);
}

int LV2EditorUI::Idle()
{
  mLoop->Idle();
  return 0;
}

void LV2EditorUI::Close()
{
  if (mModel)
  {
    if (IGraphics* graphics = mModel->GetGUI()) graphics->CloseWindow();
    mModel->SetEditSink(nullptr);
    delete mModel;
  }
  if (mLoop) mLoop->Release();
  delete this;
}

void LV2EditorUI::BeginEdit(int paramIdx)
{
  if (mTouch && mTouch->touch) mTouch->touch(mTouch->handle, mModel->Layout().Control(paramIdx), true);
}

void LV2EditorUI::PerformEdit(int paramIdx, double plainValue)
{
  const float value = static_cast<float>(plainValue);
  mWrite(mController, mModel->Layout().Control(paramIdx), sizeof(value), 0, &value);
}

void LV2EditorUI::EndEdit(int paramIdx)
{
  if (mTouch && mTouch->touch) mTouch->touch(mTouch->handle, mModel->Layout().Control(paramIdx), false);
}
