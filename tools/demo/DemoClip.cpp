/*
 * Synthesises the clip by adding each drum hit and bass note into sample buffers at its start
 * time. Kick and bass go to a mono centre buffer, snare and hats straight to left and right; the
 * centre is then added to both sides and the whole scaled to the requested peak. One noise
 * generator serves all snares and hats, so changing the order or length of those calls changes
 * every later hit.
 */
#include "tools/demo/DemoClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeatsPerSecond = 2.0;  // 120 BPM

// Deterministic noise, so that every run writes the same file.
class Noise
{
public:
  // Steps a 64-bit generator whose overflow wraps by design, then keeps the top 53 bits, as many
  // as a double holds exactly. Dividing by 2^53 gives 0 up to but excluding 1, which is stretched
  // to -1 up to but excluding 1.
  double Next()
  {
    mState = mState * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(mState >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
  }

private:
  uint64_t mState = 0x5eed5eedULL;
};

double MidiToHz(int note)
{
  // Note 69 is 440 Hz and twelve notes double it, so note 28 gives about 41.2 Hz.
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

void AddKick(std::vector<double>& mono, int rate, double start)
{
  const auto first = static_cast<size_t>(start * rate);
  const auto length = static_cast<size_t>(0.45 * rate);
  double phase = 0.0;
  // Stops at the buffer's end, so a hit near the end of the clip is cut short; the other voices do
  // the same.
  for (size_t i = 0; i < length && first + i < mono.size(); ++i)
  {
    const double t = static_cast<double>(i) / rate;
    const double freq = 45.0 + 110.0 * std::exp(-t * 30.0);  // pitch drop 155 -> 45 Hz
    // The phase is summed sample by sample because the frequency keeps falling; sin(2 * pi * freq
    // * t) would not follow the sweep.
    phase += 2.0 * kPi * freq / rate;
    const double click = t < 0.004 ? (1.0 - t / 0.004) * 0.3 : 0.0;
    mono[first + i] += (std::sin(phase) * std::exp(-t * 7.0) + click) * 0.9;
  }
}

void AddSnare(std::vector<double>& left, std::vector<double>& right, int rate, double start, Noise& noise)
{
  const auto first = static_cast<size_t>(start * rate);
  const auto length = static_cast<size_t>(0.25 * rate);
  double hp = 0.0, prev = 0.0;
  for (size_t i = 0; i < length && first + i < left.size(); ++i)
  {
    const double t = static_cast<double>(i) / rate;
    const double n = noise.Next();
    // Only changes in the input feed this filter, so a steady level fades away by a factor of 0.7
    // per sample.
    hp = 0.7 * (hp + n - prev);  // gentle high-pass on the noise
    prev = n;
    const double body = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t * 25.0) * 0.5;
    const double s = (hp * std::exp(-t * 18.0) * 1.5 + body) * 0.7;
    left[first + i] += s;
    right[first + i] += s;
  }
}

void AddHat(std::vector<double>& left, std::vector<double>& right, int rate, double start, double level, Noise& noise)
{
  const auto first = static_cast<size_t>(start * rate);
  const auto length = static_cast<size_t>(0.06 * rate);
  double prev = 0.0;
  for (size_t i = 0; i < length && first + i < left.size(); ++i)
  {
    const double t = static_cast<double>(i) / rate;
    const double n = noise.Next();
    const double h = (n - prev) * 0.5;  // first difference: mostly highs
    prev = n;
    const double s = h * std::exp(-t * 70.0) * level;
    // Unequal gains place the hat slightly to the right.
    left[first + i] += s * 0.8;
    right[first + i] += s * 1.1;
  }
}

// A rounded saw, gently low-passed: mostly fundamental and a few harmonics.
void AddBassNote(std::vector<double>& mono, int rate, double start, double duration, double freq)
{
  const auto first = static_cast<size_t>(start * rate);
  const auto length = static_cast<size_t>(duration * rate);
  const double release = 0.03;
  double lp = 0.0;
  // One-pole coefficient for a 400 Hz cutoff: about 0.051 at 48000 Hz, the share of the gap to the
  // input closed per sample.
  const double a = 1.0 - std::exp(-2.0 * kPi * 400.0 / rate);
  for (size_t i = 0; i < length && first + i < mono.size(); ++i)
  {
    const double t = static_cast<double>(i) / rate;
    double saw = 0.0;
    for (int h = 1; h <= 6; ++h) saw += std::sin(2.0 * kPi * freq * h * t) / h;
    lp += a * (saw - lp);
    // Ramps up over 5 ms and down over the last 30 ms, so notes start and stop without a click. A
    // 0.2375 s note begins its release at 0.2075 s.
    const double attack = std::min(1.0, t / 0.005);
    const double tail = std::min(1.0, (duration - t) / release);
    mono[first + i] += lp * attack * std::max(0.0, tail) * std::exp(-t * 1.5) * 0.45;
  }
}

}  // namespace

StereoClip MakeDemoClip(int sampleRate, double seconds, double peak)
{
  StereoClip clip;
  clip.sampleRate = sampleRate;
  const auto frames = static_cast<size_t>(seconds * sampleRate);
  std::vector<double> centre(frames, 0.0);
  clip.left.assign(frames, 0.0);
  clip.right.assign(frames, 0.0);
  Noise noise;

  // One bar of eighth notes (MIDI numbers, 0 = rest), played around a
  // four-bar progression E - G - A - D.
  const int pattern[8] = {0, 0, 12, 0, 7, 0, 10, 12};
  const int roots[4] = {28, 31, 33, 26};  // E1, G1, A1, D1
  // An eighth lasts 0.25 s.
  const double eighth = 0.5 / kBeatsPerSecond;
  const int beats = static_cast<int>(seconds * kBeatsPerSecond);
  for (int beat = 0; beat < beats; ++beat)
  {
    const double t = beat / kBeatsPerSecond;
    const int inBar = beat % 4;
    if (inBar == 0 || inBar == 2) AddKick(centre, sampleRate, t);
    // An extra kick 0.375 s after the third beat, between two eighths.
    if (inBar == 2) AddKick(centre, sampleRate, t + 1.5 * eighth);
    if (inBar == 1 || inBar == 3) AddSnare(clip.left, clip.right, sampleRate, t, noise);
    AddHat(clip.left, clip.right, sampleRate, t, 0.9, noise);
    AddHat(clip.left, clip.right, sampleRate, t + eighth, 0.5, noise);
  }
  const int eighths = static_cast<int>(seconds * kBeatsPerSecond * 2.0);
  for (int e = 0; e < eighths; ++e)
  {
    const int bar = (e / 8) % 4;
    const int step = pattern[e % 8];
    const int note = roots[bar] + step;
    // Rests go by position, 1, 3 and 5, so the 0 at position 0 still plays the root. For e = 10,
    // bar 1 and position 2 give 31 + 12 = 43, about 98 Hz, starting at 2.5 s.
    const bool rest = (e % 8) == 1 || (e % 8) == 3 || (e % 8) == 5;
    if (!rest) AddBassNote(centre, sampleRate, e * eighth, eighth * 0.95, MidiToHz(note));
  }

  for (size_t i = 0; i < frames; ++i)
  {
    clip.left[i] += centre[i];
    clip.right[i] += centre[i];
  }
  // One gain from the louder channel keeps the stereo balance: a maximum of 1.8 and a peak of 0.9
  // halve both sides. A silent or empty clip skips this, avoiding a division by zero.
  double maxAbs = 0.0;
  for (size_t i = 0; i < frames; ++i) maxAbs = std::max({maxAbs, std::fabs(clip.left[i]), std::fabs(clip.right[i])});
  if (maxAbs > 0.0)
  {
    const double gain = peak / maxAbs;
    for (size_t i = 0; i < frames; ++i)
    {
      clip.left[i] *= gain;
      clip.right[i] *= gain;
    }
  }
  return clip;
}

}  // namespace demo
