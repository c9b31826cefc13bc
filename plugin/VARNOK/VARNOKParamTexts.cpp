/*
 * Builds one table of units and step labels on first use and hands out pointers into it for the
 * life of the process.
 */
#include "plugin/VARNOK/VARNOKParamTexts.h"

#include <string>

#include "plugin/VARNOK/VARNOK.h"
#include "plugin/VARNOK/VARNOKDescription.h"

namespace {

using namespace VARNOKDescription;

// The Frequency steps' labels ("60 Hz", ...).
struct FrequencyLabels
{
  std::string texts[kNumFrequencySteps];
  // Each label points into the string of the same index, so a copied or moved object would still
  // point into the old one.
  const char* labels[kNumFrequencySteps];
  FrequencyLabels()
  {
    for (int k = 0; k < kNumFrequencySteps; ++k)
    {
      texts[k] = std::to_string(kFrequencyStepsHz[k]) + " " + kFrequencyUnit;
      labels[k] = texts[k].c_str();
    }
  }
};

// Bypass: 0 passes the input through, 1 processes.
constexpr const char* kBypassLabels[] = {"Off", "On"};

struct Table
{
  FrequencyLabels frequency;
  ParamTexts entries[VARNOK::kNumParams];
  Table()
  {
    // Parameters not set here keep the defaults of ParamTexts.
    entries[VARNOK::kFrequency].stepLabels = frequency.labels;
    entries[VARNOK::kFrequency].nStepLabels = kNumFrequencySteps;
    entries[VARNOK::kOutput].unit = kOutputUnit;
    entries[VARNOK::kOversampling].stepLabels = kOversamplingLabels;
    entries[VARNOK::kOversampling].nStepLabels = kNumOversamplingModes;
    entries[VARNOK::kBypass].stepLabels = kBypassLabels;
    entries[VARNOK::kBypass].nStepLabels = 2;
  }
};

}  // namespace

const ParamTexts* VARNOKParamTexts()
{
  // Being local, the table is ready even when another file's static initialiser asks first, as
  // kExtras does.
  static const Table table;
  return table.entries;
}
