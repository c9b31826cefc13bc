/*
 * Turns recordings into averaged power spectra and draws two of them as curves in one PNG. Samples
 * pass through AverageSpectrum, which yields power per bin; MeanPower then averages the bins of a
 * band and ToDb converts the result, both for BandLevelDb and for the curves of WriteSpectrumPng.
 * Averaging is thus done on power and decibels come last. No state is kept between calls except
 * the cairo and fontconfig caches, which the drawing releases at its end.
 */
#include "tools/demo/Spectrum.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Lowest level reported, so that silence gives a finite number that can be plotted and subtracted.
constexpr double kFloorDb = -140.0;

// Power 1 gives 0 dB and 0.25 about -6 dB. Zero, where the logarithm would be minus infinity, and
// NaN both fail the comparison and read as the floor.
double ToDb(double power)
{
  return power > 0.0 ? std::max(kFloorDb, 10.0 * std::log10(power)) : kFloorDb;
}

// Mean power of the bins whose centre lies in [lowHz, highHz]; the nearest
// bin when the band is narrower than one bin.
double MeanPower(const Spectrum& s, double lowHz, double highHz)
{
  // Needs at least one bin, since the clamps below have no valid range when last is -1.
  const int last = static_cast<int>(s.power.size()) - 1;
  // Rounding inwards keeps bins centred outside the band out of the mean. At 48000 Hz and 32768
  // points a bin is about 1.46 Hz wide, so 20 to 60 Hz takes bins 14 to 40. A band wholly above
  // the last bin clamps to that bin.
  int a = static_cast<int>(std::ceil(lowHz / s.BinHz()));
  int b = static_cast<int>(std::floor(highHz / s.BinHz()));
  a = std::clamp(a, 0, last);
  b = std::clamp(b, 0, last);
  // No centre lies inside. With 10 Hz bins, 12 to 17 Hz gives a = 2 and b = 1; the midpoint 14.5
  // Hz rounds to bin 1.
  if (b < a)
  {
    const int nearest = std::clamp(static_cast<int>(std::lround(0.5 * (lowHz + highHz) / s.BinHz())), 0, last);
    return s.power[nearest];
  }
  double sum = 0.0;
  for (int k = a; k <= b; ++k) sum += s.power[k];
  return sum / (b - a + 1);
}

}  // namespace

double Spectrum::BandLevelDb(double lowHz, double highHz) const
{
  if (power.empty()) return kFloorDb;
  return ToDb(MeanPower(*this, lowHz, highHz));
}

Spectrum AverageSpectrum(const std::vector<std::vector<double>>& channels, double sampleRate, int fftSize)
{
  Spectrum s;
  s.sampleRate = sampleRate;
  s.fftSize = fftSize;
  s.power.assign(fftSize / 2 + 1, 0.0);
  // Without channels the bins stay zero, which reads as the floor.
  if (channels.empty() || fftSize < 2) return s;

  const size_t frames = channels[0].size();
  // Padding with zeros to at least one window lets a short recording still yield one segment. The
  // channels are averaged, so identical ones keep their level and opposite ones cancel; the first
  // sets the length, and shorter ones count as silent past their end.
  std::vector<double> mono(std::max(frames, static_cast<size_t>(fftSize)), 0.0);
  for (const auto& ch : channels)
    for (size_t i = 0; i < frames && i < ch.size(); ++i) mono[i] += ch[i] / static_cast<double>(channels.size());

  std::vector<double> window(fftSize);
  double windowSum = 0.0;
  for (int i = 0; i < fftSize; ++i)
  {
    // Dividing by fftSize, not fftSize - 1, makes the window periodic, so copies shifted by half
    // its length add up to a constant 1.
    window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * i / fftSize);
    windowSum += window[i];
  }

  double* in = fftw_alloc_real(fftSize);
  fftw_complex* out = fftw_alloc_complex(fftSize / 2 + 1);
  // The plan is bound to these two buffers, so one plan serves every segment as long as `in` is
  // refilled in place.
  fftw_plan plan = fftw_plan_dft_r2c_1d(fftSize, in, out, FFTW_ESTIMATE);
  const size_t hop = static_cast<size_t>(fftSize / 2);
  int segments = 0;
  // Only whole windows count. 384000 frames with 32768 points give 22 segments, and the last 7168
  // frames enter none.
  for (size_t start = 0; start + fftSize <= mono.size(); start += hop)
  {
    for (int i = 0; i < fftSize; ++i) in[i] = mono[start + i] * window[i];
    fftw_execute(plan);
    for (int k = 0; k <= fftSize / 2; ++k) s.power[k] += out[k][0] * out[k][0] + out[k][1] * out[k][1];
    ++segments;
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);

  // Amplitude of bin k is 2 |X_k| / sum(window): a full-scale sine gives 1.
  const double scale = 4.0 / (windowSum * windowSum) / std::max(1, segments);
  for (double& p : s.power) p *= scale;
  return s;
}

bool WriteSpectrumPng(const std::string& path, const Spectrum& before, const Spectrum& after, const SpectrumPlot& plot,
                      std::string* error)
{
  // The lower of the two rates limits the axis, so neither curve is drawn past its own data.
  const double nyquist = std::min(before.sampleRate, after.sampleRate) / 2.0;
  const double fLow = 20.0;
  const double fHigh = std::min(20000.0, nyquist);
  if (!(fHigh > fLow * 2.0))
  {
    *error = "the sample rate is too low for a spectrum from 20 Hz";
    return false;
  }

  const int left = 70, right = 20, top = 50, bottom = 60;
  const int plotW = plot.width - left - right;
  const int plotH = plot.height - top - bottom;
  // Equal frequency ratios take equal widths. At the default width, 910 pixels hold the three
  // decades from 20 to 20000 Hz, so 200 Hz lies at 70 + 910 / 3, about 373.
  auto xOf = [&](double hz) { return left + plotW * std::log(hz / fLow) / std::log(fHigh / fLow); };

  // Curves, 1/6-octave smoothed, one point per pixel column.
  auto curve = [&](const Spectrum& s) {
    std::vector<double> db(plotW + 1);
    for (int px = 0; px <= plotW; ++px)
    {
      // Inverse of xOf, so each value belongs to the column where stroke later draws it.
      const double hz = fLow * std::pow(fHigh / fLow, static_cast<double>(px) / plotW);
      db[px] = ToDb(MeanPower(s, hz * std::pow(2.0, -1.0 / 12.0), hz * std::pow(2.0, 1.0 / 12.0)));
    }
    return db;
  };
  const std::vector<double> a = curve(before);
  const std::vector<double> b = curve(after);
  double peak = kFloorDb;
  for (int px = 0; px <= plotW; ++px) peak = std::max({peak, a[px], b[px]});
  // A peak of -12.3 dB gives a top of 0 and a bottom of -90, which leaves 10 to 20 dB of headroom
  // and puts the grid on multiples of ten. Lower levels run along the bottom edge, as yOf clamps
  // them.
  const double dbTop = std::ceil(peak / 10.0) * 10.0 + 10.0;
  const double dbBottom = dbTop - 90.0;
  auto yOf = [&](double db) { return top + plotH * (dbTop - std::clamp(db, dbBottom, dbTop)) / (dbTop - dbBottom); };

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, plot.width, plot.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  // Grid and labels.
  cairo_set_font_size(cr, 12);
  cairo_set_line_width(cr, 1);
  const double marks[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
  for (double hz : marks)
  {
    if (hz > fHigh) continue;
    // Cairo's whole coordinates lie between pixels; the half centres a one-pixel line on a single
    // column and keeps it sharp.
    const double x = std::floor(xOf(hz)) + 0.5;
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x, top + plotH);
    cairo_stroke(cr);
    char label[16];
    std::snprintf(label, sizeof label, hz >= 1000 ? "%gk" : "%g", hz >= 1000 ? hz / 1000 : hz);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_move_to(cr, x - 8, top + plotH + 18);
    cairo_show_text(cr, label);
  }
  for (double db = dbBottom; db <= dbTop + 1e-9; db += 10.0)
  {
    const double y = std::floor(yOf(db)) + 0.5;
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_move_to(cr, left, y);
    cairo_line_to(cr, left + plotW, y);
    cairo_stroke(cr);
    char label[16];
    std::snprintf(label, sizeof label, "%.0f", db);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_move_to(cr, left - 36, y + 4);
    cairo_show_text(cr, label);
  }
  cairo_move_to(cr, left + plotW / 2.0 - 40, plot.height - 18);
  cairo_show_text(cr, "frequency (Hz)");
  // Save and restore confine the quarter turn to this label; without them all later drawing would
  // be rotated.
  cairo_save(cr);
  cairo_move_to(cr, 18, top + plotH / 2.0 + 30);
  cairo_rotate(cr, -kPi / 2);
  cairo_show_text(cr, "level (dB)");
  cairo_restore(cr);

  auto stroke = [&](const std::vector<double>& db, double r, double g, double bl, double width) {
    cairo_set_source_rgb(cr, r, g, bl);
    cairo_set_line_width(cr, width);
    for (int px = 0; px <= plotW; ++px)
    {
      if (px == 0)
        cairo_move_to(cr, left + px, yOf(db[px]));
      else
        cairo_line_to(cr, left + px, yOf(db[px]));
    }
    cairo_stroke(cr);
  };
  // The second curve is drawn over the first. Both colours are repeated in the legend entries
  // below and must change together.
  stroke(a, 0.45, 0.55, 0.70, 2.0);
  stroke(b, 0.90, 0.45, 0.10, 2.0);

  // Frame, title and legend.
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, left + 0.5, top + 0.5, plotW, plotH);
  cairo_stroke(cr);
  cairo_set_font_size(cr, 16);
  cairo_move_to(cr, left, 30);
  cairo_show_text(cr, plot.title.c_str());
  cairo_set_font_size(cr, 12);
  const double legendX = left + plotW - 260;
  const struct
  {
    const std::string& text;
    double r, g, b;
  } entries[] = {{plot.beforeLabel, 0.45, 0.55, 0.70}, {plot.afterLabel, 0.90, 0.45, 0.10}};
  for (int i = 0; i < 2; ++i)
  {
    const double y = top + 20 + 18 * i;
    cairo_set_source_rgb(cr, entries[i].r, entries[i].g, entries[i].b);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, legendX, y - 4);
    cairo_line_to(cr, legendX + 24, y - 4);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, legendX + 30, y);
    cairo_show_text(cr, entries[i].text.c_str());
  }

  cairo_destroy(cr);
  // The status also carries an earlier failure to create the surface, so this one check covers
  // both. It is kept because the surface is released before it is tested.
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  // Drop cairo's font caches (and fontconfig's with them) now that nothing
  // draws any more; leak checkers otherwise report them at exit.
  cairo_debug_reset_static_data();
  // Must follow the cairo reset, because cairo's caches hold fontconfig objects.
  FcFini();
  if (status != CAIRO_STATUS_SUCCESS)
  {
    *error = "cannot write '" + path + "': " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace demo
