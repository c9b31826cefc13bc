#include <gtest/gtest.h>

#include "util/heapbuf.h"
#include "util/mutex.h"
#include "util/ptrlist.h"
#include "util/stringbuf.h"

#include <thread>

namespace {

struct Counted
{
  static int alive;
  int tag;
  explicit Counted(int t) : tag(t) { ++alive; }
  ~Counted() { --alive; }
};
int Counted::alive = 0;

TEST(HeapBuf, GrowsKeepsContentsAndRefusesAbsurdSizes)
{
  TypedBuf<double> buf(4096);
  ASSERT_EQ(buf.Resize(3), 3);
  buf.Get()[2] = 7.5;
  ASSERT_EQ(buf.Resize(1000), 1000);
  EXPECT_EQ(buf.Get()[2], 7.5);
  // A size that cannot be held leaves the old one in place.
  EXPECT_EQ(buf.Resize(0x7fffffff), 1000);
  EXPECT_EQ(buf.Get()[2], 7.5);
  EXPECT_EQ(buf.Resize(-5), 0);
  EXPECT_EQ(buf.Get(), nullptr);
}

TEST(PtrList, OwningListDeletesOnDeleteAndEmpty)
{
  {
    PtrList<Counted> list(true);
    list.Add(new Counted(1));
    list.Add(new Counted(3));
    list.Insert(1, new Counted(2));
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list.Get(1)->tag, 2);
    EXPECT_EQ(list.Get(3), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
    list.Delete(0);
    EXPECT_EQ(Counted::alive, 2);
    EXPECT_EQ(list.Get(0)->tag, 2);
  }
  EXPECT_EQ(Counted::alive, 0);

  Counted kept(9);
  {
    PtrList<Counted> borrowed(false);
    borrowed.Add(&kept);
    borrowed.Empty();
    EXPECT_EQ(borrowed.GetSize(), 0);
  }
  EXPECT_EQ(Counted::alive, 1);
}

TEST(StringBuf, SetAppendCompare)
{
  StringBuf s("Main");
  s.Append(" Input");
  EXPECT_STREQ(s.Get(), "Main Input");
  EXPECT_TRUE(s.Equals("Main Input"));
  s.Set(nullptr);
  EXPECT_STREQ(s.Get(), "");
}

TEST(RecursiveMutex, SameThreadReentersOtherThreadWaits)
{
  RecursiveMutex m;
  RecursiveMutex::Lock outer(m);
  RecursiveMutex::Lock inner(m);
  bool acquired = true;
  std::thread t([&] {
    acquired = m.TryEnter();
    if (acquired) m.Leave();
  });
  t.join();
  EXPECT_FALSE(acquired);
}

}  // namespace
