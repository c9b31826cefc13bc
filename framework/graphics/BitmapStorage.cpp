/*
 * Keeps decoded images under an id and resolution pair and owns them until its destructor deletes
 * them; a mutex guards adding, finding and counting.
 */
#include "framework/graphics/BitmapStorage.h"

#include <new>

#include "framework/raster/RasterImage.h"

BitmapStorage s_bitmapCache;

BitmapStorage::~BitmapStorage()
{
  for (int i = 0; i < mEntries.GetSize(); ++i) delete mEntries.Get(i)->mImage;
  mEntries.Empty();
}

bool BitmapStorage::Add(RasterImage* image, int id, int resolution)
{
  if (!image) return false;
  Entry* entry = new (std::nothrow) Entry{id, resolution, image};
  RecursiveMutex::Lock lock(mMutex);
  // Ownership passes in even on failure: the image is deleted here, so the caller must not use it
  // after false.
  if (!entry || !mEntries.Add(entry))
  {
    delete entry;
    delete image;
    return false;
  }
  return true;
}

RasterImage* BitmapStorage::Find(int id, int resolution)
{
  RecursiveMutex::Lock lock(mMutex);
  // The first match wins, so a later duplicate stays stored but is never returned.
  for (int i = 0; i < mEntries.GetSize(); ++i)
  {
    Entry* entry = mEntries.Get(i);
    if (entry->mID == id && entry->mResolution == resolution) return entry->mImage;
  }
  return nullptr;
}

int BitmapStorage::Size()
{
  RecursiveMutex::Lock lock(mMutex);
  return mEntries.GetSize();
}
