// The process-wide cache of decoded pictures, shared by every plug-in
// instance and editor for as long as the module stays loaded. It keeps two
// sets under the same ids: the pictures drawn for scale 1 (resolution 1)
// and the same drawings at twice the size for larger screen scales
// (resolution 2).
#pragma once

#include "util/mutex.h"
#include "util/ptrlist.h"

class RasterImage;

class BitmapStorage
{
public:
  BitmapStorage() = default;
  // Deletes every image, then the entries. Runs at module unload; no lock.
  ~BitmapStorage();

  BitmapStorage(const BitmapStorage&) = delete;
  BitmapStorage& operator=(const BitmapStorage&) = delete;

  // Appends an entry under the lock and takes ownership of the image. False
  // (and the image deleted) when the list could not grow or image is null.
  bool Add(RasterImage* image, int id, int resolution = 1);
  // The image of the first entry with that id and resolution, or null.
  RasterImage* Find(int id, int resolution = 1);
  int Size();

private:
  struct Entry
  {
    int mID;
    int mResolution;
    RasterImage* mImage;
  };

  PtrList<Entry> mEntries{true};
  RecursiveMutex mMutex;
};

extern BitmapStorage s_bitmapCache;
