// The portable per-pixel compositing (used where the compositing library is
// not available) against RasterBlit on that library: every mode, weight and
// kind of source gives the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>

#include "framework/raster/RasterBlit.h"
#include "framework/raster/RasterCombine.h"
#include "framework/raster/RasterImage.h"

namespace {

using Image = std::unique_ptr<RasterImage>;

// A premultiplied pixel: no colour above its alpha. Edge alphas (0, 255)
// and edge colours come up often.
uint32_t RandomPixel(std::mt19937& random)
{
  auto pick = [&random](uint32_t top) {
    const uint32_t roll = random() % 8;
    if (roll == 0) return 0u;
    if (roll == 1) return top;
    return uint32_t(random() % (top + 1));
  };
  // Alpha is drawn first because it is the upper limit for the three colours.
  const uint32_t a = pick(255);
  return (a << 24) | (pick(a) << 16) | (pick(a) << 8) | pick(a);
}

// Both sides must agree exactly, with no tolerance, over 4 modes, 7 weights and 4096 pixel pairs
// for each combination. The generator's seed is fixed, so a failure repeats.
TEST(RasterCombine, GivesTheCompositingLibrarysPixels)
{
  constexpr int kPixels = 4096;
  std::mt19937 random(20261218);
  Image src(RasterImage::Create(kPixels, 1)), dst(RasterImage::Create(kPixels, 1));
  ASSERT_TRUE(src && dst);
  const ERasterBlend modes[] = {
      ERasterBlend::kOver, ERasterBlend::kCopy, ERasterBlend::kAdditive, ERasterBlend::kDodge};
  const float weights[] = {1.0f, 0.999f, 0.75f, 0.5f, 0.25f, 0.01f, 2.0f};
  for (ERasterBlend mode : modes)
    for (float weight : weights)
    {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", weight " << weight);
      for (int x = 0; x < kPixels; ++x)
      {
        src->SetPixel(x, 0, RandomPixel(random));
        dst->SetPixel(x, 0, RandomPixel(random));
      }
      // The blit overwrites dst, so its pixels are kept for the portable function, which needs the
      // destination as it was.
      Image before(RasterImage::Create(kPixels, 1));
      ASSERT_TRUE(before);
      for (int x = 0; x < kPixels; ++x) before->SetPixel(x, 0, dst->GetPixel(x, 0));
      ASSERT_TRUE(RasterBlit(*src, 0, 0, kPixels, 1, *dst, 0, 0, mode, weight));

      // A weight of 1 or more uses no mask. Below that the weight is rounded to a level out of
      // 255: 0.5 gives 127.5 and so 128, while 0.999 gives level 255 but still takes the masked
      // path.
      const bool masked = weight < 1.0f;
      const uint32_t level = masked ? uint32_t(std::lround(double(weight) * 255.0)) : 255u;
      int wrong = 0;
      for (int x = 0; x < kPixels; ++x)
      {
        const uint32_t want = RasterCombine::Composite(
            mode, src->GetPixel(x, 0), mode == ERasterBlend::kCopy, masked, level, before->GetPixel(x, 0));
        // The counter is reached only on a mismatch, so the first three are printed and the rest
        // are just counted.
        if (dst->GetPixel(x, 0) != want && wrong++ < 3)
          ADD_FAILURE() << std::hex << "src " << src->GetPixel(x, 0) << " dst " << before->GetPixel(x, 0)
                        << ": library " << dst->GetPixel(x, 0) << ", portable " << want;
      }
      EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
