// The demo programs' pieces: the synthesised clip and the spectrum levels
// the picture and the printed table rest on.
#include "tools/demo/DemoClip.h"
#include "tools/demo/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(DemoClip, IsEightSecondsOfStereoAtTheAskedPeak)
{
  const demo::StereoClip clip = demo::MakeDemoClip(48000, 8.0, 0.35);
  ASSERT_EQ(clip.left.size(), 384000u);
  ASSERT_EQ(clip.right.size(), 384000u);
  double peak = 0.0;
  for (size_t i = 0; i < clip.left.size(); ++i)
    peak = std::max({peak, std::fabs(clip.left[i]), std::fabs(clip.right[i])});
  EXPECT_NEAR(peak, 0.35, 1e-12);
  EXPECT_NE(clip.left, clip.right);  // the hats sit off centre
  // The same clip every run.
  EXPECT_EQ(demo::MakeDemoClip(48000, 8.0, 0.35).left, clip.left);

  // A bass line: most of the energy lies below 250 Hz, but the drums reach
  // the highs.
  const demo::Spectrum s = demo::AverageSpectrum({clip.left, clip.right}, 48000, 8192);
  EXPECT_GT(s.BandLevelDb(30, 250), s.BandLevelDb(1000, 4000) + 20.0);
  EXPECT_GT(s.BandLevelDb(4000, 16000), -120.0);
}

TEST(DemoSpectrum, ReadsSineLevelsInDecibelsFullScale)
{
  const struct
  {
    double hz;
    double amplitude;
    double db;
  } cases[] = {{1001.953125, 1.0, 0.0}, {1001.953125, 0.1, -20.0}, {93.75, 0.5, -6.0206}, {12000.0, 0.01, -40.0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.hz);
    std::vector<double> x(48000);
    for (size_t i = 0; i < x.size(); ++i)
      x[i] = c.amplitude * std::sin(2.0 * M_PI * c.hz * static_cast<double>(i) / 48000.0);
    const demo::Spectrum s = demo::AverageSpectrum({x, x}, 48000, 8192);
    // Frequencies on bin centres (multiples of 48000 / 8192 Hz): the peak
    // bin holds the sine's level, far bins hold next to nothing.
    const double peakBin = s.BandLevelDb(c.hz, c.hz);
    EXPECT_NEAR(peakBin, c.db, 0.1);
    EXPECT_LT(s.BandLevelDb(c.hz * 2.0, c.hz * 2.5), c.db - 60.0);
  }
}
