/*
 * Reduces a picture name to a bare file name, joins it to the folder registered for the bundle and
 * decodes the PNG there. HighResolutionName applies the same name check but keeps folder and
 * extension, so its result can go through LoadImgFromResource like the plain name. An exception
 * while a std::string is built ends as false.
 */
#include "framework/graphics/LoadImgFromResource.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "framework/BundleRegistry.h"
#include "framework/raster/LoadPNG.h"

bool ResourceFileName(const char* name, StringBuf* fileName)
{
  if (!name || !fileName) return false;
  // The extension is what follows the last "." of the whole name, or the
  // whole name when there is none.
  const char* dot = std::strrchr(name, '.');
  const char* extension = dot ? dot + 1 : name;
  if (strcasecmp(extension, "png") != 0) return false;

  // Last path component without its extension.
  const char* slash = std::strrchr(name, '/');
  const char* base = slash ? slash + 1 : name;
  size_t length = std::strlen(base);
  const char* baseDot = std::strrchr(base, '.');
  // A leading dot starts no extension here: ".png" keeps its whole base and becomes ".png.png".
  if (baseDot && baseDot != base) length = size_t(baseDot - base);
  if (length == 0) return false;

  std::string file;
  try
  {
    file.assign(base, length);
    // The extension is written in lower case whatever the name had, so "BG.PNG" looks for
    // "BG.png".
    file += ".png";
  }
  catch (...)
  {
    return false;
  }
  return fileName->Set(file.c_str());
}

bool HighResolutionName(const char* name, StringBuf* highResName)
{
  StringBuf fileName;
  if (!highResName || !ResourceFileName(name, &fileName)) return false;
  const char* dot = std::strrchr(name, '.');
  if (!dot) return false;  // the name is just "png"
  std::string result;
  try
  {
    result.assign(name, size_t(dot - name));
    result += "@2x";
    result += dot;
  }
  catch (...)
  {
    return false;
  }
  return highResName->Set(result.c_str());
}

RasterImage* LoadImgFromResource(const char* bundleID, const char* name)
{
  StringBuf fileName;
  if (!ResourceFileName(name, &fileName)) return nullptr;
  StringBuf path;
  if (!FindBundleFolder(bundleID, &path)) return nullptr;
  if (!path.Append("/Contents/Resources/") || !path.Append(fileName.Get())) return nullptr;
  return LoadPNG(path.Get(), nullptr);
}
