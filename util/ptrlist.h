// Ordered list of pointers. An owning list deletes its elements when they are
// removed, when it is emptied and when it is destroyed.
#pragma once

#include <new>
#include <vector>

template <class T>
class PtrList
{
public:
  explicit PtrList(bool owning = false) : mOwning(owning) {}
  ~PtrList() { Empty(); }

  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;

  int GetSize() const { return static_cast<int>(mItems.size()); }
  bool IsOwning() const { return mOwning; }

  T* Get(int idx) const { return (idx >= 0 && idx < GetSize()) ? mItems[static_cast<std::size_t>(idx)] : nullptr; }

  // Returns the element on success; nullptr when the list could not grow.
  T* Add(T* item) { return Insert(GetSize(), item); }

  T* Insert(int idx, T* item)
  {
    if (idx < 0) idx = 0;
    if (idx > GetSize()) idx = GetSize();
    try
    {
      mItems.insert(mItems.begin() + idx, item);
    }
    catch (const std::bad_alloc&)
    {
      return nullptr;
    }
    return item;
  }

  // Removes the element at idx (deleting it when the list owns it).
  void Delete(int idx)
  {
    if (idx < 0 || idx >= GetSize()) return;
    T* item = mItems[static_cast<std::size_t>(idx)];
    mItems.erase(mItems.begin() + idx);
    if (mOwning) delete item;
  }

  int Find(const T* item) const
  {
    for (int i = 0; i < GetSize(); ++i)
      if (mItems[static_cast<std::size_t>(i)] == item) return i;
    return -1;
  }

  // Deletes owned elements from last to first, then forgets them all.
  void Empty()
  {
    if (mOwning)
      while (!mItems.empty())
      {
        T* item = mItems.back();
        mItems.pop_back();
        delete item;
      }
    mItems.clear();
  }

private:
  bool mOwning;
  std::vector<T*> mItems;
};
