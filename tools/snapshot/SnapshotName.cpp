/*
 * Builds snapshot file names from a class ID and a scale, and reads the scale back by parsing a
 * name and building it again for comparison.
 */
#include "SnapshotName.h"

#include <cstdio>
#include <cstdlib>

namespace {
const std::string kStem = "_snapshot";
const std::string kExtension = ".png";
}  // namespace

std::string SnapshotFileName(const std::string& classIdHex, double scale)
{
  if (scale == 1.0) return classIdHex + kStem + kExtension;
  char factor[32];
  std::snprintf(factor, sizeof factor, "_%.1fx", scale);
  return classIdHex + kStem + factor + kExtension;
}

bool SnapshotScale(const std::string& fileName, const std::string& classIdHex, double* scale)
{
  const std::string start = classIdHex + kStem;
  // The length test comes first, so prefix and extension cannot overlap and the length passed to
  // substr below cannot wrap.
  if (fileName.size() < start.size() + kExtension.size() || fileName.compare(0, start.size(), start) != 0 ||
      fileName.compare(fileName.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
    return false;
  const std::string middle = fileName.substr(start.size(), fileName.size() - start.size() - kExtension.size());
  if (middle.empty())
  {
    *scale = 1.0;
    return true;
  }
  if (middle.size() < 3 || middle.front() != '_' || middle.back() != 'x') return false;
  const std::string digits = middle.substr(1, middle.size() - 2);
  char* end = nullptr;
  // "_2x" parses as 2 but is built as "_2.0x", so it is refused; "_1.0x" is refused too, as scale
  // 1 has no factor.
  const double value = std::strtod(digits.c_str(), &end);
  // Only the form SnapshotFileName writes counts, so no file is listed twice.
  if (end != digits.c_str() + digits.size() || !(value > 0.0) || SnapshotFileName(classIdHex, value) != fileName)
    return false;
  *scale = value;
  return true;
}
