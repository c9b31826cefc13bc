// A temporary bundle folder registered under the plug-in's identifier, whose
// Contents/Resources holds the chosen pictures of the generated set.
#pragma once

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "framework/BundleRegistry.h"

class TempBundle
{
public:
  TempBundle(const char* identifier, const std::vector<std::string>& pictures) : mIdentifier(identifier)
  {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/varnok_layout_XXXXXX";
    if (!mkdtemp(pattern)) return;
    mRoot = pattern;
    // mkdir makes one level at a time, so Contents has to come before Resources.
    mkdir((mRoot + "/Contents").c_str(), 0755);
    mkdir(Resources().c_str(), 0755);
    for (const std::string& name : pictures)
    {
      const std::string link = Resources() + "/" + name;
      // Only links that were made are noted for removal. symlink does not look at its target, so a
      // misspelled picture name still gives a link, one that leads nowhere.
      if (symlink((std::string(VARNOK_PICTURES_DIR) + "/" + name).c_str(), link.c_str()) == 0) mLinks.push_back(link);
    }
    mRegistered = RegisterBundle(identifier, mRoot.c_str());
  }
  ~TempBundle()
  {
    UnregisterBundle(mIdentifier.c_str());
    // rmdir removes empty folders only, so the links go first and then the folders from the
    // innermost outwards.
    for (const std::string& link : mLinks) unlink(link.c_str());
    rmdir(Resources().c_str());
    rmdir((mRoot + "/Contents").c_str());
    rmdir(mRoot.c_str());
  }
  // False when the folder could not be made or the registration failed; a link that failed does
  // not show here.
  bool Ok() const { return mRegistered && !mRoot.empty(); }
  std::string Resources() const { return mRoot + "/Contents/Resources"; }

private:
  std::string mIdentifier, mRoot;
  std::vector<std::string> mLinks;
  bool mRegistered = false;
};

inline const std::vector<std::string> kAllPictures = {
    "BG.png", "BOOST.png", "FREQ.png", "OUT.png", "OVER.png", "BY.png"};
// The same drawings at twice the resolution.
inline const std::vector<std::string> kAllPictures2x = {
    "BG@2x.png", "BOOST@2x.png", "FREQ@2x.png", "OUT@2x.png", "OVER@2x.png", "BY@2x.png"};
