/*
 * Maps the four encoding names a user may give to SampleEncoding values; the match is exact,
 * including case.
 */
#include "tools/host/AudioFile.h"

namespace vst3host {

// Unknown text leaves *encoding unchanged.
bool ParseSampleEncoding(const std::string& text, SampleEncoding* encoding)
{
  if (text == "pcm16")
    *encoding = SampleEncoding::kPcm16;
  else if (text == "pcm24")
    *encoding = SampleEncoding::kPcm24;
  else if (text == "float")
    *encoding = SampleEncoding::kFloat;
  else if (text == "double")
    *encoding = SampleEncoding::kDouble;
  else
    return false;
  return true;
}

}  // namespace vst3host
