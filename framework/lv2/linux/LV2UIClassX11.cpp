// The class of the LV2 UI on X11, as the bundle declares it.
#include "framework/lv2/LV2UIWindow.h"

namespace LV2UIWindow {

const char* const kUIClass = "ui:X11UI";

}  // namespace LV2UIWindow
