#pragma once
// The editor's layout: the window size and, for the background and each
// control, its picture (resource id, file name, frame count) and top-left
// corner. The editor builds its controls from it; the picture generator draws
// the pictures to fit it. The knobs' scales show the parameters' ranges and
// steps (VARNOKDescription.h).

#include "plugin/VARNOK/VARNOKDescription.h"

namespace VARNOKLayout {

constexpr int kWidth = 554;
constexpr int kHeight = 228;

// A picture with its frames stacked top to bottom, placed at (x, y).
struct Strip
{
  int x, y;
  int pictureID;
  const char* file;  // the bundle lookup uses only the base name
  int frames;
};

constexpr Strip kBackground{0, 0, 106, "resources/img/BG.png", 1};
constexpr Strip kBoostKnob{366, 29, 101, "resources/img/BOOST.png", 31};
// One frame per Frequency step.
constexpr Strip kFrequencyKnob{48, 29, 103, "resources/img/FREQ.png", VARNOKDescription::kNumFrequencySteps};
constexpr Strip kOutputKnob{237, 87, 102, "resources/img/OUT.png", 31};
constexpr Strip kOversamplingSwitch{0, 201, 104, "resources/img/OVER.png", VARNOKDescription::kNumOversamplingModes};
constexpr Strip kBypassSwitch{516, 201, 105, "resources/img/BY.png", 2};

// The file's base name ("BG.png" for "resources/img/BG.png").
constexpr const char* BaseName(const char* file)
{
  const char* base = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/') base = p + 1;
  return base;
}

}  // namespace VARNOKLayout
