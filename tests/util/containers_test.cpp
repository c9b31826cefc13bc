/*
 * Tests four utilities through observable results: the size and contents a buffer reports, a
 * live-object counter for list ownership, string comparison, and attempts on a mutex from a second
 * thread. The ownership checks share one static counter, so each scope has to end with the count
 * it expects. The mutex checks join their helper thread before reading what it found.
 */
#include <gtest/gtest.h>

#include "util/heapbuf.h"
#include "util/mutex.h"
#include "util/ptrlist.h"
#include "util/stringbuf.h"

#include <thread>

namespace {

// Counts live instances, so a test can tell a deleted object from one merely dropped from a list.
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
  // A negative size empties the buffer: the result is 0 and the pointer becomes null.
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
    // Deletes the object tagged 1 and closes the gap, so tag 2 moves from index 1 to index 0.
    list.Delete(0);
    EXPECT_EQ(Counted::alive, 2);
    EXPECT_EQ(list.Get(0)->tag, 2);
  }
  EXPECT_EQ(Counted::alive, 0);

  // Lives on the stack, so a list that deleted it would corrupt memory; the count must stay 1.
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
  // Needs a second thread, because the owner would simply re-enter. The flag starts true, so a
  // thread that never wrote it would fail the test.
  std::thread t([&] {
    acquired = m.TryEnter();
    if (acquired) m.Leave();
  });
  t.join();
  EXPECT_FALSE(acquired);
}

// The audio thread's way in: a try that never waits, re-entering when the
// thread already holds the mutex, and a mutex that is free again only after
// the last of the nested holds ends.
TEST(RecursiveMutex, TryLockReentersForTheOwnerFailsForOthersAndUnwindsWhole)
{
  RecursiveMutex m;
  auto freeElsewhere = [&m] {
    bool got = false;
    std::thread t([&] {
      RecursiveMutex::TryLock probe(m);
      got = probe.Owns();
    });
    t.join();
    return got;
  };
  {
    RecursiveMutex::TryLock first(m);
    ASSERT_TRUE(first.Owns());
    {
      RecursiveMutex::TryLock again(m);
      EXPECT_TRUE(again.Owns());
      RecursiveMutex::Lock nested(m);
      // Three holds are open here; the inner two end with this block, leaving only the first.
      EXPECT_FALSE(freeElsewhere());
    }
    EXPECT_FALSE(freeElsewhere()) << "the outer hold still counts";
  }
  EXPECT_TRUE(freeElsewhere());
  EXPECT_TRUE(freeElsewhere()) << "a probe's own hold ended with it";
}

}  // namespace
