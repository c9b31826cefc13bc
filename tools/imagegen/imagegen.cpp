// Draws the editor's six pictures: the background panel, three filmstrip
// knobs and two two-state switches, all with their frames stacked top to
// bottom. The editor places each strip's frame where VARNOKLayout.h says;
// the geometry below keeps every scale, label and knob aligned with it.
// Each picture is drawn twice: in editor pixels (BG.png) and the same
// drawing at twice the resolution for high-density screens (BG@2x.png).
//
//   varnok_imagegen <output folder>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/graphics/LoadImgFromResource.h"
#include "plugin/VARNOK/VARNOKDescription.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "plugin/VARNOK/VARNOKLayout.h"
#include "tools/BuildStep.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using VARNOKLayout::kBackground;
using VARNOKLayout::kBoostKnob;
using VARNOKLayout::kBypassSwitch;
using VARNOKLayout::kFrequencyKnob;
using VARNOKLayout::kOutputKnob;
using VARNOKLayout::kOversamplingSwitch;
constexpr int kEditorW = VARNOKLayout::kWidth, kEditorH = VARNOKLayout::kHeight;

// Each switch draws an off and an on frame.
static_assert(kOversamplingSwitch.frames == 2 && kBypassSwitch.frames == 2);

// Frame sizes (within what the layout allows at each position).
constexpr int kBigW = 140, kBigH = 150;     // Frequency and Boost
constexpr int kSmallW = 80, kSmallH = 100;  // Output
constexpr int kOverW = 170, kOverH = 27;
constexpr int kByW = 38, kByH = 27;

// Knob centres inside their frames, and radii.
constexpr double kBigCX = 70, kBigCY = 75, kBigBody = 33, kBigArc = 42;
constexpr double kSmallCX = 40, kSmallCY = 48, kSmallBody = 21, kSmallArc = 28;

// A knob's 270-degree sweep: from lower left (value 0) clockwise over the
// top to lower right (value 1); cairo angles grow clockwise on screen.
constexpr double kStartAngle = 0.75 * kPi;
constexpr double kSweep = 1.5 * kPi;
double AngleFor(double value)
{
  return kStartAngle + value * kSweep;
}

struct Rgb
{
  double r, g, b;
};
constexpr Rgb kPanelTop{0.157, 0.169, 0.188}, kPanelBottom{0.090, 0.098, 0.110};
constexpr Rgb kText{0.835, 0.847, 0.867}, kDim{0.545, 0.573, 0.612}, kAccent{0.925, 0.639, 0.235};
constexpr Rgb kTrack{0.055, 0.059, 0.067};

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0)
{
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void Font(cairo_t* cr, double size, bool bold)
{
  cairo_select_font_face(
      cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Width of text drawn with extra spacing between the letters.
double SpacedWidth(cairo_t* cr, const std::string& text, double spacing)
{
  double w = 0;
  for (size_t i = 0; i < text.size(); ++i)
  {
    cairo_text_extents_t e;
    const std::string ch(1, text[i]);
    cairo_text_extents(cr, ch.c_str(), &e);
    w += e.x_advance + (i + 1 < text.size() ? spacing : 0);
  }
  return w;
}

// Draws text centred on x (spaced letters), baseline at y.
void CentredText(cairo_t* cr, const std::string& text, double x, double y, double spacing = 0)
{
  double pen = x - SpacedWidth(cr, text, spacing) / 2;
  for (char c : text)
  {
    const std::string ch(1, c);
    cairo_text_extents_t e;
    cairo_text_extents(cr, ch.c_str(), &e);
    cairo_move_to(cr, pen, y);
    cairo_show_text(cr, ch.c_str());
    pen += e.x_advance + spacing;
  }
}

// Text whose ink is centred on (x, y) in both directions.
void TextCentredAt(cairo_t* cr, const std::string& text, double x, double y)
{
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_move_to(cr, x - e.x_bearing - e.width / 2, y - e.y_bearing - e.height / 2);
  cairo_show_text(cr, text.c_str());
}

// A transparent picture of w x h editor pixels at `resolution` device
// pixels per editor pixel, with a context that draws in editor pixels.
cairo_surface_t* Canvas(int w, int h, int resolution, cairo_t** cr)
{
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * resolution, h * resolution);
  *cr = cairo_create(s);
  cairo_scale(*cr, resolution, resolution);
  return s;
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// ---- background ----

struct Scale
{
  double cx, cy;  // centre in editor pixels
  double tickInner, tickOuter, labelRadius;
  std::vector<std::string> labels;  // evenly spaced over the sweep
  int minorPerGap;
  std::string caption, unit;
  double captionY;
  double labelSize;
  double unitOffset;  // below the centre
};

void DrawScale(cairo_t* cr, const Scale& s)
{
  const int majors = int(s.labels.size());
  // Minor ticks.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const int steps = (majors - 1) * (s.minorPerGap + 1);
  for (int i = 0; i <= steps; ++i)
  {
    const bool major = i % (s.minorPerGap + 1) == 0;
    const double a = AngleFor(double(i) / steps);
    const double r0 = major ? s.tickInner : s.tickInner + 1.5;
    const double r1 = major ? s.tickOuter : s.tickOuter - 1.0;
    cairo_move_to(cr, s.cx + r0 * std::cos(a), s.cy + r0 * std::sin(a));
    cairo_line_to(cr, s.cx + r1 * std::cos(a), s.cy + r1 * std::sin(a));
    SetColour(cr, major ? kText : kDim, major ? 0.9 : 0.6);
    cairo_set_line_width(cr, major ? 1.6 : 1.0);
    cairo_stroke(cr);
  }
  // Labels at the major ticks.
  Font(cr, s.labelSize, false);
  SetColour(cr, kDim);
  for (int k = 0; k < majors; ++k)
  {
    const double a = AngleFor(double(k) / (majors - 1));
    TextCentredAt(cr, s.labels[size_t(k)], s.cx + s.labelRadius * std::cos(a), s.cy + s.labelRadius * std::sin(a));
  }
  // Caption and unit under the knob.
  Font(cr, 10.5, true);
  SetColour(cr, kText);
  CentredText(cr, s.caption, s.cx, s.captionY, 1.8);
  if (!s.unit.empty())
  {
    Font(cr, 8, false);
    SetColour(cr, kDim);
    // In the gap at the bottom of the sweep, below the knob.
    TextCentredAt(cr, s.unit, s.cx, s.cy + s.unitOffset);
  }
}

// Seven evenly spaced labels from range.min to range.max (whole numbers),
// positive ones with a "+" where the scale is bipolar in decibels.
std::vector<std::string> ScaleLabels(VARNOKDescription::Range range, bool signedPositive)
{
  std::vector<std::string> labels;
  for (int k = 0; k < 7; ++k)
  {
    const long v = std::lround(range.min + (range.max - range.min) * k / 6.0);
    std::string label = std::to_string(v);
    if (signedPositive && v > 0) label.insert(label.begin(), '+');
    labels.push_back(label);
  }
  return labels;
}

// A soft recess under each knob so the knob frames look seated.
void DrawWell(cairo_t* cr, double cx, double cy, double radius)
{
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy + 2, radius * 0.8, cx, cy + 2, radius * 1.25);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.55);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy + 2, radius * 1.25, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void DrawBackground(cairo_t* cr)
{
  // Panel: vertical gradient, a faint horizontal grain, a bevelled edge.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kEditorH);
  cairo_pattern_add_color_stop_rgb(g, 0, kPanelTop.r, kPanelTop.g, kPanelTop.b);
  cairo_pattern_add_color_stop_rgb(g, 1, kPanelBottom.r, kPanelBottom.g, kPanelBottom.b);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  for (int y = 0; y < kEditorH; y += 2)
  {
    cairo_rectangle(cr, 0, y, kEditorW, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, (y / 2) % 3 == 0 ? 0.012 : 0.006);
    cairo_fill(cr);
  }
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, kEditorW - 1, kEditorH - 1);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
  cairo_stroke(cr);
  cairo_move_to(cr, 1, 1.5);
  cairo_line_to(cr, kEditorW - 1, 1.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
  cairo_stroke(cr);

  // Title block between the two large knobs.
  Font(cr, 27, true);
  SetColour(cr, kText);
  CentredText(cr, kVARNOKName, kEditorW / 2.0, 44, 4.0);
  cairo_rectangle(cr, kEditorW / 2.0 - 46, 52, 92, 1.5);
  SetColour(cr, kAccent, 0.9);
  cairo_fill(cr);
  Font(cr, 7.5, false);
  SetColour(cr, kDim);
  CentredText(cr, "LOW-END REINFORCER", kEditorW / 2.0, 65, 2.2);

  // Bottom bar for the switches.
  cairo_rectangle(cr, 1, 196, kEditorW - 2, kEditorH - 197);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
  cairo_fill(cr);
  cairo_move_to(cr, 1, 195.5);
  cairo_line_to(cr, kEditorW - 1, 195.5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_stroke(cr);
  cairo_move_to(cr, 1, 196.5);
  cairo_line_to(cr, kEditorW - 1, 196.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.05);
  cairo_stroke(cr);

  Font(cr, 8.5, true);
  SetColour(cr, kText, 0.85);
  cairo_move_to(cr, 14, kOversamplingSwitch.y + 17);
  cairo_show_text(cr, "OVERSAMPLING");
  {
    cairo_text_extents_t e;
    cairo_text_extents(cr, "BYPASS", &e);
    cairo_move_to(cr, kBypassSwitch.x - 6 - e.x_advance, kBypassSwitch.y + 17);
    cairo_show_text(cr, "BYPASS");
  }
  Font(cr, 7.5, false);
  SetColour(cr, kDim, 0.7);
  std::string maker = kVARNOKVendor;
  for (char& c : maker) c = char(std::toupper((unsigned char)c));
  CentredText(cr, maker, kEditorW / 2.0, kOversamplingSwitch.y + 16, 3.0);

  // Scales, labels and wells of the three knobs.
  const double fx = kFrequencyKnob.x + kBigCX, fy = kFrequencyKnob.y + kBigCY;
  const double bx = kBoostKnob.x + kBigCX, by = kBoostKnob.y + kBigCY;
  const double ox = kOutputKnob.x + kSmallCX, oy = kOutputKnob.y + kSmallCY;
  DrawWell(cr, fx, fy, kBigBody + 2);
  DrawWell(cr, bx, by, kBigBody + 2);
  DrawWell(cr, ox, oy, kSmallBody + 2);
  std::vector<std::string> hertz;
  for (int step : VARNOKDescription::kFrequencyStepsHz) hertz.push_back(std::to_string(step));
  DrawScale(cr, {fx, fy, 47, 52, 61, hertz, 0, "FREQUENCY", VARNOKDescription::kFrequencyUnit, 186, 8.5, 52});
  DrawScale(cr, {bx, by, 47, 52, 61, ScaleLabels(VARNOKDescription::kBoostRange, false), 1, "BOOST", "", 186, 8.5, 52});
  DrawScale(cr,
            {ox,
             oy,
             31.5,
             35.5,
             43,
             ScaleLabels(VARNOKDescription::kOutputRangeDB, true),
             1,
             "OUTPUT",
             VARNOKDescription::kOutputUnit,
             186,
             7.5,
             31});
}

// ---- knobs ----

// One knob frame: the value arc on its track, the body and the pointer.
void DrawKnob(cairo_t* cr, double cx, double cy, double body, double arcRadius, double value, bool bipolar)
{
  const double arcWidth = body > 25 ? 3.5 : 2.5;
  // Track.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, arcWidth);
  SetColour(cr, kTrack);
  cairo_arc(cr, cx, cy, arcRadius, kStartAngle, kStartAngle + kSweep);
  cairo_stroke(cr);
  // Value arc: from the minimum, or from the centre for a bipolar scale.
  const double from = bipolar ? AngleFor(0.5) : kStartAngle;
  const double to = AngleFor(value);
  if (std::fabs(to - from) > 1e-6)
  {
    SetColour(cr, kAccent);
    if (to > from)
      cairo_arc(cr, cx, cy, arcRadius, from, to);
    else
      cairo_arc_negative(cr, cx, cy, arcRadius, from, to);
    cairo_stroke(cr);
  }

  // Body: a dark rim, a brushed face lit from the top left.
  cairo_arc(cr, cx, cy, body, 0, 2 * kPi);
  cairo_set_source_rgb(cr, 0.03, 0.03, 0.035);
  cairo_fill(cr);
  cairo_pattern_t* face = cairo_pattern_create_linear(cx - body, cy - body, cx + body, cy + body);
  cairo_pattern_add_color_stop_rgb(face, 0, 0.36, 0.37, 0.40);
  cairo_pattern_add_color_stop_rgb(face, 1, 0.13, 0.135, 0.15);
  cairo_arc(cr, cx, cy, body - 1.5, 0, 2 * kPi);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  cairo_pattern_t* top = cairo_pattern_create_radial(cx - body * 0.35, cy - body * 0.45, 1, cx, cy, body);
  cairo_pattern_add_color_stop_rgba(top, 0, 1, 1, 1, 0.16);
  cairo_pattern_add_color_stop_rgba(top, 1, 1, 1, 1, 0.0);
  cairo_arc(cr, cx, cy, body - 4, 0, 2 * kPi);
  cairo_set_source(cr, top);
  cairo_fill(cr);
  cairo_pattern_destroy(top);
  cairo_set_line_width(cr, 1);
  cairo_arc(cr, cx, cy, body - 4, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_stroke(cr);

  // Pointer.
  const double a = AngleFor(value);
  cairo_set_line_width(cr, body > 25 ? 3.0 : 2.2);
  cairo_move_to(cr, cx + body * 0.30 * std::cos(a), cy + body * 0.30 * std::sin(a));
  cairo_line_to(cr, cx + (body - 5) * std::cos(a), cy + (body - 5) * std::sin(a));
  cairo_set_source_rgb(cr, 0.96, 0.96, 0.97);
  cairo_stroke(cr);
}

cairo_surface_t* KnobStrip(int resolution, int w, int h, int frames, double cx, double cy, double body,
                           double arcRadius, bool bipolar)
{
  cairo_t* cr;
  cairo_surface_t* s = Canvas(w, h * frames, resolution, &cr);
  for (int i = 0; i < frames; ++i) DrawKnob(cr, cx, cy + i * h, body, arcRadius, double(i) / (frames - 1), bipolar);
  cairo_destroy(cr);
  return s;
}

// ---- switches ----

cairo_surface_t* OversamplingStrip(int resolution)
{
  cairo_t* cr;
  cairo_surface_t* s = Canvas(kOverW, kOverH * 2, resolution, &cr);
  const double x = 96, y = 4, segW = 34, segH = 19;
  const char* const* names = VARNOKDescription::kOversamplingLabels;
  for (int frame = 0; frame < 2; ++frame)
  {
    const double top = y + frame * kOverH;
    RoundedRect(cr, x - 1, top - 1, 2 * segW + 2, segH + 2, 4);
    cairo_set_source_rgb(cr, 0.02, 0.02, 0.025);
    cairo_fill(cr);
    for (int seg = 0; seg < 2; ++seg)
    {
      const bool lit = seg == frame;  // frame 1 shows 1x, frame 2 shows 16x
      RoundedRect(cr, x + seg * segW + 1, top + 1, segW - 2, segH - 2, 3);
      if (lit)
        SetColour(cr, kAccent);
      else
        cairo_set_source_rgb(cr, 0.17, 0.18, 0.20);
      cairo_fill(cr);
      Font(cr, 9.5, true);
      if (lit)
        cairo_set_source_rgb(cr, 0.10, 0.07, 0.02);
      else
        SetColour(cr, kDim, 0.8);
      TextCentredAt(cr, names[seg], x + seg * segW + segW / 2, top + segH / 2);
    }
  }
  cairo_destroy(cr);
  return s;
}

cairo_surface_t* BypassStrip(int resolution)
{
  cairo_t* cr;
  cairo_surface_t* s = Canvas(kByW, kByH * 2, resolution, &cr);
  for (int frame = 0; frame < 2; ++frame)
  {
    // Frame 1 (0): the input passes through, a red lamp. Frame 2 (1): the
    // effect runs, a green lamp and a lit power symbol.
    const bool running = frame == 1;
    const double top = frame * kByH;
    RoundedRect(cr, 3, top + 3, kByW - 6, kByH - 6, 4);
    cairo_set_source_rgb(cr, 0.02, 0.02, 0.025);
    cairo_fill(cr);
    RoundedRect(cr, 4, top + 4, kByW - 8, kByH - 8, 3);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, top + 4, 0, top + kByH - 4);
    cairo_pattern_add_color_stop_rgb(face, 0, 0.27, 0.28, 0.31);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.15, 0.16, 0.18);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);

    const Rgb lamp = running ? Rgb{0.30, 0.90, 0.42} : Rgb{0.93, 0.26, 0.20};
    const double lx = 11, ly = top + kByH / 2.0;
    cairo_pattern_t* glow = cairo_pattern_create_radial(lx, ly, 0.5, lx, ly, 6);
    cairo_pattern_add_color_stop_rgba(glow, 0, lamp.r, lamp.g, lamp.b, 0.9);
    cairo_pattern_add_color_stop_rgba(glow, 1, lamp.r, lamp.g, lamp.b, 0.0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, lx, ly, 6, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_arc(cr, lx, ly, 2.4, 0, 2 * kPi);
    SetColour(cr, lamp);
    cairo_fill(cr);

    // Power symbol.
    const double px = 24.5, py = ly, pr = 5;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 1.6);
    if (running)
      SetColour(cr, {0.93, 0.96, 0.93});
    else
      SetColour(cr, kDim, 0.6);
    cairo_arc(cr, px, py, pr, -kPi / 2 + 0.6, 1.5 * kPi - 0.6);
    cairo_stroke(cr);
    cairo_move_to(cr, px, py - pr - 1);
    cairo_line_to(cr, px, py - 1);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  return s;
}

cairo_surface_t* BackgroundPicture(int resolution)
{
  cairo_t* cr;
  cairo_surface_t* s = Canvas(kEditorW, kEditorH, resolution, &cr);
  DrawBackground(cr);
  cairo_destroy(cr);
  return s;
}

// The file the editor looks up for a layout picture at a resolution.
std::string FileName(const char* layoutFile, int resolution)
{
  StringBuf name, file;
  if (resolution == 2)
    HighResolutionName(layoutFile, &name);
  else
    name.Set(layoutFile);
  ResourceFileName(name.Get(), &file);
  return file.Get();
}

// Writes the picture and releases it; false, with the path in *error, when
// it could not be written.
bool Save(cairo_surface_t* s, const std::string& folder, const std::string& name, std::string* error)
{
  const std::string path = folder + "/" + name;
  const bool ok =
      cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && BuildStep::WriteThenRename(path, [s](const std::string& part) {
        return cairo_surface_write_to_png(s, part.c_str()) == CAIRO_STATUS_SUCCESS;
      });
  if (!ok) *error += (error->empty() ? "cannot write " : ", ") + path;
  cairo_surface_destroy(s);
  return ok;
}

// Draws every picture at both resolutions into `out`; a picture that cannot
// be written does not keep the others from being drawn.
bool DrawPictures(const std::string& out, std::string* error)
{
  bool ok = true;
  for (int res : {1, 2})
  {
    ok = Save(BackgroundPicture(res), out, FileName(kBackground.file, res), error) && ok;
    ok = Save(KnobStrip(res, kBigW, kBigH, kBoostKnob.frames, kBigCX, kBigCY, kBigBody, kBigArc, false),
              out,
              FileName(kBoostKnob.file, res),
              error) &&
         ok;
    ok = Save(KnobStrip(res, kBigW, kBigH, kFrequencyKnob.frames, kBigCX, kBigCY, kBigBody, kBigArc, false),
              out,
              FileName(kFrequencyKnob.file, res),
              error) &&
         ok;
    ok = Save(KnobStrip(res, kSmallW, kSmallH, kOutputKnob.frames, kSmallCX, kSmallCY, kSmallBody, kSmallArc, true),
              out,
              FileName(kOutputKnob.file, res),
              error) &&
         ok;
    ok = Save(OversamplingStrip(res), out, FileName(kOversamplingSwitch.file, res), error) && ok;
    ok = Save(BypassStrip(res), out, FileName(kBypassSwitch.file, res), error) && ok;
  }

  return ok;
}

}  // namespace

int main(int argc, char** argv)
{
  const int result = BuildStep::Main(argc, argv, "varnok_imagegen", "output folder", DrawPictures);
  // Release the font caches so leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  FcFini();
  return result;
}
