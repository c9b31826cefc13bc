// Finds and decodes a picture shipped in a module bundle. A name is looked up
// by its base name and the PNG type only: "resources/img/BG.png" is the file
// <bundle folder>/Contents/Resources/BG.png of the bundle registered under
// bundleID. The folder part of the name plays no part.
#pragma once

#include "util/stringbuf.h"

class RasterImage;

// The resource file name for `name` ("BG.png" for "resources/img/BG.png");
// false for a null name, an extension other than "png" (any letter case)
// or an empty base name.
bool ResourceFileName(const char* name, StringBuf* fileName);

// The name of the same picture drawn at twice the size: "@2x" before the
// extension ("resources/img/BG@2x.png" for "resources/img/BG.png"). False
// for a name ResourceFileName rejects.
bool HighResolutionName(const char* name, StringBuf* highResName);

// A new decoded image, or null when the name is rejected, the bundle is not
// registered, the file is missing or it does not decode.
RasterImage* LoadImgFromResource(const char* bundleID, const char* name);
