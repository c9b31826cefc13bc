// Writes 0xRRGGBB pixels as an 8-bit RGB PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WritePNG(const std::string& path, const std::vector<uint32_t>& rgb, int width, int height);
