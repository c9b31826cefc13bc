#pragma once
// The settings the format tests render one clip with through more than one
// build, whose samples must agree: plain values whose normalized forms are
// exact, so that every host hands the plug-in the same doubles.
#include <string>
#include <utility>
#include <vector>

struct SameRenderCase
{
  const char* name;
  std::vector<std::pair<std::string, std::string>> set;  // parameter name, plain value
};

inline const std::vector<SameRenderCase>& SameRenderCases()
{
  static const std::vector<SameRenderCase> cases = {
      {"defaults", {}},
      {"low end at 120 Hz, oversampled",
       {{"Boost", "8"}, {"Frequency", "3"}, {"Output", "-15"}, {"Oversampling", "1"}}},
      {"full boost at 180 Hz", {{"Boost", "32"}, {"Frequency", "6"}, {"Output", "-30"}}},
      {"bypassed", {{"Boost", "-4"}, {"Output", "7.5"}, {"Bypass", "0"}}},
  };
  return cases;
}
