// Build-time generator of the LV2 bundle's Turtle files: makes one plug-in
// object and describes what it registers, so the files cannot drift from
// the parameters. Usage: varnok_lv2_turtlegen BUNDLE_FOLDER
#include <cstdio>

#include "framework/lv2/IEffectLV2.h"
#include "plugin/VARNOK/VARNOKLV2.h"

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s BUNDLE_FOLDER\n", argv[0]);
    return 2;
  }
  IEffectLV2* plug = MakeVARNOKLV2();
  if (!plug)
  {
    std::fprintf(stderr, "%s: the plug-in object could not be made\n", argv[0]);
    return 1;
  }
  const bool ok = LV2Turtle::WriteBundle(argv[1], VARNOKLV2Description(), *plug);
  delete plug;
  return ok ? 0 : 1;
}
