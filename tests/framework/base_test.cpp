/*
 * Checks an effect base class through FakeAdapter, which exposes its channel slots and scratch
 * buffers and logs the hooks it receives. The audio tests share one path: connect channels, set
 * the block size, attach host arrays, call ProcessBuffers or PassThroughBuffers, then compare the
 * arrays with values worked out from the frame number. Scratch buffers, whose length is the block
 * size, stand in for disconnected channels and carry 32-bit samples, so they decide how a block is
 * cut. The remaining tests cover construction, parameter changes, editor ownership, labels, host
 * names and state comparison. Parameterized suites draw their rows from tables placed after the
 * test bodies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/FakeAdapter.h"

namespace {
// One channel I/O string with the number of configurations and the channel totals expected from
// it.
struct IOCase
{
  // May be null, which is a different case from the empty string: null gives no configuration,
  // empty gives one with no channels.
  const char* mChannelIO;
  int mNConfigs;
  // The largest input count over the configurations, not the count of the first one; mNOut is the
  // same for outputs.
  int mNIn;
  int mNOut;
};

class BaseConstruction : public ::testing::TestWithParam<IOCase>
{};

TEST_P(BaseConstruction, ChannelIOStringGivesConfigurationsAndChannels)
{
  const IOCase& c = GetParam();
  FakeAdapter plug(0, c.mChannelIO);
  EXPECT_EQ(plug.NChannelIO(), c.mNConfigs);
  EXPECT_EQ(plug.NInChannels(), c.mNIn);
  EXPECT_EQ(plug.NOutChannels(), c.mNOut);
  // Channels start out disconnected, which is why the audio tests have to connect them before
  // attaching buffers.
  for (int i = 0; i < c.mNIn; ++i) EXPECT_FALSE(plug.IsInChannelConnected(i));
  for (int i = 0; i < c.mNOut; ++i) EXPECT_FALSE(plug.IsOutChannelConnected(i));
}

// "2-1 1-2" gives 2 in and 2 out because each side takes its own maximum. The trailing space in
// "1-1 " adds a second, empty configuration without changing the totals. A side that is missing,
// not a number, negative or too large to fit counts as 0: "3" is 3 in and 0 out, and
// "99999999999-1" is 0 in and 1 out.
INSTANTIATE_TEST_SUITE_P(Cases, BaseConstruction,
                         ::testing::Values(IOCase{"1-1 2-2", 2, 2, 2}, IOCase{"", 1, 0, 0}, IOCase{nullptr, 0, 0, 0},
                                           IOCase{"2-1 1-2", 2, 2, 2}, IOCase{"1-1 ", 2, 1, 1}, IOCase{"3", 1, 3, 0},
                                           IOCase{"x-2", 1, 0, 0}, IOCase{"-1-2", 1, 0, 2},
                                           IOCase{"99999999999-1", 1, 0, 1}));

TEST(Base, ConstructionFields)
{
  // Longer than the name the base keeps, to reach the truncation checked at the end of this test.
  const std::string longName(200, 'n');
  FakeAdapter plug(3, "1-1", 2, 5);
  EXPECT_EQ(plug.NParams(), 3);
  EXPECT_EQ(plug.NPresets(), 2);
  // The placeholder name of a preset that nothing has filled in yet.
  EXPECT_STREQ(plug.GetPresetName(1), "empty");
  EXPECT_STREQ(plug.GetEffectName(), "Fake");
  EXPECT_STREQ(plug.GetProductName(), "");
  EXPECT_STREQ(plug.GetMfrName(), "Maker");
  // FourCC packs the first character into the highest byte: 'F' 0x46, 'a' 0x61, 'k' 0x6B, '1'
  // 0x31.
  EXPECT_EQ(plug.GetUniqueID(), 0x46616B31);
  EXPECT_EQ(plug.GetMfrID(), FourCC("Mkr1"));
  EXPECT_EQ(plug.GetEffectVersion(), 65536);
  EXPECT_EQ(plug.GetAPI(), kAPIVST3);
  EXPECT_EQ(plug.GetHost(), kHostUninit);
  EXPECT_EQ(plug.GetSampleRate(), 44100.0);
  EXPECT_EQ(plug.GetBlockSize(), 0);
  EXPECT_EQ(plug.GetLatency(), 5);
  EXPECT_EQ(plug.GetTailSize(), 0);
  EXPECT_FALSE(plug.IsBypassed());
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
  EXPECT_EQ(plug.GetGUI(), nullptr);
  // An index just past the end or below zero gives null, so callers can test the pointer instead
  // of the range.
  EXPECT_EQ(plug.GetParam(3), nullptr);
  EXPECT_EQ(plug.GetParam(-1), nullptr);
  EXPECT_EQ(plug.GetParam(0)->Type(), IParam::kTypeNone);

  FakeAdapter named(0, "1-1", 1, 0, longName.c_str());
  // 127 characters survive out of 200; the rest are dropped without an error.
  EXPECT_EQ(std::string(named.GetEffectName()), longName.substr(0, 127));
}

// A count of -1 matches whatever that side has, while the other side must still occur in some
// configuration. So -1 in with 2 out is accepted through "2-2", but -1 in with 3 out is refused.
// Two exact counts must come from the same configuration, which rules out 1-2 even though both
// numbers appear in the string.
TEST(Base, LegalIO)
{
  FakeAdapter plug(0, "1-1 2-2");
  const struct
  {
    int mIn, mOut;
    bool mLegal;
  } cases[] = {{1, 1, true},
               {2, 2, true},
               {1, 2, false},
               {2, 1, false},
               {0, 0, false},
               {-1, 2, true},
               {2, -1, true},
               {-1, -1, true},
               {-1, 3, false},
               {3, -1, false}};
  for (const auto& c : cases) EXPECT_EQ(plug.LegalIO(c.mIn, c.mOut), c.mLegal) << c.mIn << "-" << c.mOut;

  // With no configurations there is nothing for the wildcards to match, so even -1, -1 is refused.
  FakeAdapter none(0, nullptr);
  EXPECT_FALSE(none.LegalIO(-1, -1));
}

TEST(Base, ConnectionsClipToTheChannelCount)
{
  FakeAdapter plug(0, "3-3");
  plug.SetBlockSize(4);
  // The arguments are first channel and count. Channels 1 to 10 are asked for and only 1 and 2
  // exist.
  plug.SetInputChannelConnections(1, 10, true);
  // Covers channels -2, -1 and 0. The part below zero is cut off rather than shifted up, so
  // channel 0 is connected and channel 1 stays as it was.
  plug.SetOutputChannelConnections(-2, 3, true);
  EXPECT_FALSE(plug.IsInChannelConnected(0));
  EXPECT_TRUE(plug.IsInChannelConnected(1));
  EXPECT_TRUE(plug.IsInChannelConnected(2));
  // Asking about a channel that does not exist answers false.
  EXPECT_FALSE(plug.IsInChannelConnected(3));
  EXPECT_TRUE(plug.IsOutChannelConnected(0));
  EXPECT_FALSE(plug.IsOutChannelConnected(1));

  // Disconnecting points the slot at the channel's own scratch buffer.
  plug.SetInputChannelConnections(2, 1, false);
  EXPECT_FALSE(plug.IsInChannelConnected(2));
  EXPECT_EQ(plug.InSlot(2), plug.InScratch(2));
  plug.SetOutputChannelConnections(0, 1, false);
  EXPECT_EQ(plug.OutSlot(0), plug.OutScratch(0));
}

TEST(Base, AttachSkipsDisconnectedChannelsWithoutConsumingAnArray)
{
  FakeAdapter plug(0, "2-2");
  plug.SetBlockSize(8);
  // Input 0 is left disconnected so that the first host array has to go to input 1.
  plug.SetInputChannelConnections(0, 1, false);
  plug.SetInputChannelConnections(1, 1, true);
  plug.SetOutputChannelConnections(0, 2, true);

  double a[8] = {}, b[8] = {};
  double* ins[] = {a, b};
  plug.AttachInputBuffers(0, 2, ins, 8);
  EXPECT_EQ(plug.InSlot(0), plug.InScratch(0));
  // The array list is consumed per connected channel, so input 1 receives a, the first entry, and
  // b is left over.
  EXPECT_EQ(plug.InSlot(1), a);

  float fa[8] = {}, fb[8] = {};
  float* fins[] = {fa, fb};
  plug.AttachInputBuffers(0, 2, fins, 8);
  EXPECT_EQ(plug.InSlot(1), plug.InScratch(1));  // 32-bit goes through the scratch buffer

  double oa[8] = {}, ob[8] = {};
  double* outs[] = {oa, ob};
  // The list is counted from the start of the range, not from channel 0, so output 1 takes
  // outs[0].
  plug.AttachOutputBuffers(1, 5, outs);  // range clipped to channel 1
  EXPECT_EQ(plug.OutSlot(1), oa);
  float* fouts[] = {fa, fb};
  plug.AttachOutputBuffers(0, 2, fouts);
  EXPECT_EQ(plug.OutSlot(0), plug.OutScratch(0));
  EXPECT_EQ(plug.OutSlot(1), plug.OutScratch(1));
}

// Called directly with host arrays, without connections or a block size, because the default
// processing works on just the pointers it is given. Output 0 copies input 0; output 1 has no
// input with its number and is cleared. The 9s show that both were written.
TEST(Base, DefaultProcessingCopiesMatchingInputsAndZeroesTheRest)
{
  FakeAdapter plug(0, "1-2");
  double in[4] = {1, 2, 3, 4};
  double out0[4] = {9, 9, 9, 9}, out1[4] = {9, 9, 9, 9};
  double* ins[] = {in};
  double* outs[] = {out0, out1};
  plug.ProcessDoubleReplacing(ins, outs, 4);
  for (int s = 0; s < 4; ++s)
  {
    EXPECT_EQ(out0[s], in[s]);
    EXPECT_EQ(out1[s], 0.0);
  }
}

TEST(Base, SetBlockSizeZeroesScratchOnlyWhenTheSizeChanges)
{
  FakeAdapter plug(0, "1-1");
  plug.SetBlockSize(4);
  // Marks the buffers so that a clear can be told apart from a call that left them alone.
  plug.InScratch(0)[3] = 5.0;
  plug.OutScratch(0)[0] = 6.0;
  // The same size again must keep the contents.
  plug.SetBlockSize(4);
  EXPECT_EQ(plug.InScratch(0)[3], 5.0);
  EXPECT_EQ(plug.OutScratch(0)[0], 6.0);
  plug.SetBlockSize(6);
  EXPECT_EQ(plug.GetBlockSize(), 6);
  for (int s = 0; s < 6; ++s)
  {
    EXPECT_EQ(plug.InScratch(0)[s], 0.0);
    EXPECT_EQ(plug.OutScratch(0)[s], 0.0);
  }
  // The last sample of the new size, which shows that clearing covers the grown length and not the
  // old 4.
  plug.OutScratch(0)[5] = 1.0;
  plug.ZeroScratchBuffers();
  EXPECT_EQ(plug.OutScratch(0)[5], 0.0);

  // A negative size is stored as 0.
  plug.SetBlockSize(-3);
  EXPECT_EQ(plug.GetBlockSize(), 0);
}

// A plug-in that doubles its input and records the length of every call.
class Doubler : public FakeAdapter
{
public:
  explicit Doubler(const char* channelIO = "2-2") : FakeAdapter(0, channelIO) {}
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    // Logged before any sample work, so a call with 0 frames leaves an entry too.
    mPieces.push_back(nFrames);
    for (int c = 0; c < NOutChannels(); ++c)
      for (int s = 0; s < nFrames; ++s) outputs[c][s] = 2.0 * inputs[c][s];
  }
  // Frame counts in call order; their sum is the number of frames that reached the processing.
  std::vector<int> mPieces;
};

// One host block and the cuts expected for it. The block size and the frame count are independent,
// since a host may send more frames than it announced.
struct PieceCase
{
  const char* mWhat;
  int mBlockSize;
  int mFrames;
  // Selects the 32-bit path, in which every channel goes through scratch buffers.
  bool mFloat;
  // Sends output 1 to its scratch buffer, which forces cutting even for 64-bit audio.
  bool mDisconnectOut1;
  // Empty means the processing is not called at all, which happens when scratch is needed but has
  // length 0.
  std::vector<int> mPieces;
};

class BaseProcessing : public ::testing::TestWithParam<PieceCase>
{};

// Every host block reaches the plug-in, in pieces no longer than the scratch
// buffers whenever a channel goes through them; the sanitizer build catches
// any access past a scratch buffer or a host array (both are heap blocks of
// exactly the right length here).
TEST_P(BaseProcessing, BlocksLongerThanTheBlockSizeGoInPieces)
{
  const PieceCase& c = GetParam();
  Doubler plug;
  plug.ConnectAllAndCreateDelay();
  plug.SetBlockSize(c.mBlockSize);
  // Must follow the call that connects everything, which would otherwise turn the output back on.
  if (c.mDisconnectOut1) plug.SetOutputChannelConnections(1, 1, false);

  const int n = c.mFrames;
  // Outputs start at -1, a value that tells an untouched array from a silenced one.
  std::vector<double> in0(n), in1(n), out0(n, -1.0), out1(n, -1.0);
  std::vector<float> fin0(n), fin1(n), fout0(n, -1.0f), fout1(n, -1.0f);
  for (int s = 0; s < n; ++s)
  {
    // Small whole numbers are exact in both formats, so the results can be compared with
    // EXPECT_EQ. The opposite sign on the second channel exposes swapped channels.
    in0[s] = fin0[s] = static_cast<float>(s);
    in1[s] = fin1[s] = static_cast<float>(-s);
  }
  if (c.mFloat)
  {
    float* ins[] = {fin0.data(), fin1.data()};
    float* outs[] = {fout0.data(), fout1.data()};
    plug.AttachInputBuffers(0, 2, ins, n);
    plug.AttachOutputBuffers(0, 2, outs);
    // The value of the first argument plays no part here; its type picks the 32-bit or the 64-bit
    // path.
    plug.ProcessBuffers(0.0f, n);
  }
  else
  {
    double* ins[] = {in0.data(), in1.data()};
    double* outs[] = {out0.data(), out1.data()};
    plug.AttachInputBuffers(0, 2, ins, n);
    plug.AttachOutputBuffers(0, 2, outs);
    plug.ProcessBuffers(0.0, n);
  }
  EXPECT_EQ(plug.mPieces, c.mPieces) << c.mWhat;

  const bool processed = !c.mPieces.empty();
  for (int s = 0; s < n; ++s)
  {
    // When the block cannot be processed, connected outputs are silenced instead of keeping old
    // data.
    const double want0 = processed ? 2.0 * s : 0.0;
    // A disconnected output never reaches the host array, so the -1 fill must survive.
    const double want1 = c.mDisconnectOut1 ? -1.0 : (processed ? -2.0 * s : 0.0);
    EXPECT_EQ(c.mFloat ? fout0[s] : out0[s], want0) << c.mWhat << " frame " << s;
    EXPECT_EQ(c.mFloat ? fout1[s] : out1[s], want1) << c.mWhat << " frame " << s;
  }
}

// 200 frames with a block size of 64 give three full pieces and a rest of 200 - 3 * 64 = 8. Fully
// connected 64-bit audio uses the host arrays directly and therefore stays whole at 200, and even
// runs with block size 0. One disconnected output is enough to bring the cutting back, and with
// block size 0 nothing runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseProcessing,
    ::testing::Values(PieceCase{"32-bit, one block", 64, 64, true, false, {64}},
                      PieceCase{"32-bit, short block", 64, 10, true, false, {10}},
                      PieceCase{"32-bit, longer than the block size", 64, 200, true, false, {64, 64, 64, 8}},
                      PieceCase{"32-bit, block size 1", 1, 3, true, false, {1, 1, 1}},
                      PieceCase{"32-bit, block size 0", 0, 50, true, false, {}},
                      PieceCase{"64-bit needs no scratch", 64, 200, false, false, {200}},
                      PieceCase{"64-bit with block size 0", 0, 50, false, false, {50}},
                      PieceCase{"64-bit with a disconnected output", 64, 200, false, true, {64, 64, 64, 8}},
                      PieceCase{"64-bit, disconnected output, block size 0", 0, 50, false, true, {}},
                      PieceCase{"32-bit with a disconnected output", 16, 40, true, true, {16, 16, 8}}),
    [](const ::testing::TestParamInfo<PieceCase>& info) { return "case" + std::to_string(info.index); });

// Input and output are the same arrays, cut as 4, 4 and 2 frames. A piece may write only its own
// frames: if it wrote ahead, a later piece would read samples that were already doubled and the
// result would be four times the input.
TEST(BaseProcessing, ThirtyTwoBitInPlaceAcrossPieces)
{
  Doubler plug;
  plug.ConnectAllAndCreateDelay();
  plug.SetBlockSize(4);
  std::vector<float> a(10), b(10);
  for (int s = 0; s < 10; ++s)
  {
    a[s] = static_cast<float>(s + 1);
    b[s] = static_cast<float>(100 + s);
  }
  float* chans[] = {a.data(), b.data()};
  plug.AttachInputBuffers(0, 2, chans, 10);
  plug.AttachOutputBuffers(0, 2, chans);
  plug.ProcessBuffers(0.0f, 10);
  for (int s = 0; s < 10; ++s)
  {
    EXPECT_EQ(a[s], 2.0f * (s + 1));
    EXPECT_EQ(b[s], 2.0f * (100 + s));
  }
}

// A flush call still reaches the plug-in (with 0 frames, so it can refresh its
// per-block state); pass-through and negative counts reach nothing.
TEST(BaseProcessing, NoFramesReachesThePlugInButTouchesNoSample)
{
  Doubler plug;
  plug.ConnectAllAndCreateDelay();
  plug.SetBlockSize(4);
  // One sample shared by both channels; with no frames to handle, it must not be changed.
  float x = 3.0f;
  float* chans[] = {&x, &x};
  plug.AttachInputBuffers(0, 2, chans, 0);
  plug.AttachOutputBuffers(0, 2, chans);
  plug.ProcessBuffers(0.0f, 0);
  plug.PassThroughBuffers(0.0f, 0);
  plug.PassThroughBuffers(0.0f, -5);
  plug.ProcessBuffers(0.0f, -5);
  // The single entry comes from the call with 0 frames; the one with -5 left none.
  EXPECT_EQ(plug.mPieces, std::vector<int>{0});
  EXPECT_EQ(x, 3.0f);
}

// The unfed channel must read as silence, not as leftover data. Setting the block size cleared its
// scratch buffer, and twice 0 is 0.
TEST(BaseProcessing, DisconnectedInputReadsItsScratchBuffer)
{
  Doubler plug;
  plug.ConnectAllAndCreateDelay();
  plug.SetBlockSize(4);
  plug.SetInputChannelConnections(1, 1, false);
  double in[4] = {1, 2, 3, 4}, out0[4], out1[4];
  // One array is enough for a range of two channels, because the disconnected input takes none
  // from the list.
  double* ins[] = {in};
  double* outs[] = {out0, out1};
  plug.AttachInputBuffers(0, 2, ins, 4);
  plug.AttachOutputBuffers(0, 2, outs);
  plug.ProcessBuffers(0.0, 4);
  for (int s = 0; s < 4; ++s)
  {
    EXPECT_EQ(out0[s], 2.0 * in[s]);
    EXPECT_EQ(out1[s], 0.0);
  }
}

// One pass-through setup; the expected delay follows from mLatency and mWithDelay together.
struct PassCase
{
  const char* mWhat;
  int mLatency;
  // False connects the channels without creating the delay object, and then the latency has no
  // effect on the audio.
  bool mWithDelay;
  int mBlockSize;
  bool mFloat;
  // The outputs are attached to the input arrays, so input samples must be read before they are
  // overwritten.
  bool mInPlace;
};

class BasePassThrough : public ::testing::TestWithParam<PassCase>
{};

// Two host blocks of 7 frames each: every output frame is the input from
// exactly `latency` frames earlier, zeros before the stream had that much.
TEST_P(BasePassThrough, OutputIsTheInputDelayedByTheLatency)
{
  const PassCase& c = GetParam();
  Doubler plug("2-2");
  if (c.mWithDelay)
    plug.ConnectAllAndCreateDelay();
  else
  {
    plug.SetInputChannelConnections(0, 2, true);
    plug.SetOutputChannelConnections(0, 2, true);
  }
  // Set after the delay object exists, so the change has to reach that object as well.
  plug.SetLatency(c.mLatency);
  plug.SetBlockSize(c.mBlockSize);

  const int n = 7;
  const int delay = c.mWithDelay ? c.mLatency : 0;
  // The delay has to carry its samples from one block to the next; a single block would not show
  // this.
  for (int block = 0; block < 2; ++block)
  {
    std::vector<double> in0(n), in1(n), out0(n, -9), out1(n, -9);
    std::vector<float> fin0(n), fin1(n), fout0(n, -9), fout1(n, -9);
    for (int s = 0; s < n; ++s)
    {
      // Frame number counted over the whole stream, not within the block.
      const int t = block * n + s;
      // Starts at 1 so that the first real sample differs from the silence before it.
      in0[s] = fin0[s] = static_cast<float>(t + 1);
      in1[s] = fin1[s] = static_cast<float>(-(t + 1));
    }
    if (c.mFloat)
    {
      float* ins[] = {fin0.data(), fin1.data()};
      float* outs[] = {fout0.data(), fout1.data()};
      plug.AttachInputBuffers(0, 2, ins, n);
      plug.AttachOutputBuffers(0, 2, c.mInPlace ? ins : outs);
      plug.PassThroughBuffers(0.0f, n);
    }
    else
    {
      double* ins[] = {in0.data(), in1.data()};
      double* outs[] = {out0.data(), out1.data()};
      plug.AttachInputBuffers(0, 2, ins, n);
      plug.AttachOutputBuffers(0, 2, c.mInPlace ? ins : outs);
      plug.PassThroughBuffers(0.0, n);
    }
    for (int s = 0; s < n; ++s)
    {
      const int t = block * n + s;
      // With a delay of 3, t = 2 is still 0, t = 3 gives the first sample, 1, and t = 7, the first
      // frame of the second block, gives 5, which was sent in the first block.
      const double want = t >= delay ? t - delay + 1 : 0.0;
      double got0, got1;
      if (c.mFloat)
      {
        got0 = c.mInPlace ? fin0[s] : fout0[s];
        got1 = c.mInPlace ? fin1[s] : fout1[s];
      }
      else
      {
        got0 = c.mInPlace ? in0[s] : out0[s];
        got1 = c.mInPlace ? in1[s] : out1[s];
      }
      EXPECT_EQ(got0, want) << c.mWhat << " t=" << t;
      // Where want is 0 this compares with -0.0, which equals 0.0.
      EXPECT_EQ(got1, -want) << c.mWhat << " t=" << t;
    }
  }
  EXPECT_TRUE(plug.mPieces.empty());  // never the plug-in's processing
}

// Latency 10 is longer than a 7-frame block: the first block is silent throughout, and the second
// begins with three zeros before 1, 2, 3, 4. Block sizes 2 and 3 are smaller than the host block,
// so the 32-bit rows also check that the delay continues across pieces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasePassThrough,
    ::testing::Values(PassCase{"latency 0 with a delay object", 0, true, 16, false, false},
                      PassCase{"latency 3", 3, true, 16, false, false},
                      PassCase{"latency 3, 32-bit in pieces", 3, true, 2, true, false},
                      PassCase{"latency 3, in place", 3, true, 16, false, true},
                      PassCase{"latency 3, 32-bit in place", 3, true, 3, true, true},
                      PassCase{"latency 10 spans blocks", 10, true, 16, false, false},
                      PassCase{"latency without a delay object copies", 3, false, 16, true, false}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return "case" + std::to_string(info.index); });

// The counterpart of the default processing check, this time through the delay object with latency
// 0.
TEST(BasePassThrough, OutputsWithoutAMatchingInputAreSilent)
{
  Doubler plug("1-2");
  plug.ConnectAllAndCreateDelay();
  plug.SetBlockSize(4);
  double in[4] = {1, 2, 3, 4}, out0[4] = {9, 9, 9, 9}, out1[4] = {9, 9, 9, 9};
  double* ins[] = {in};
  double* outs[] = {out0, out1};
  plug.AttachInputBuffers(0, 1, ins, 4);
  plug.AttachOutputBuffers(0, 2, outs);
  plug.PassThroughBuffers(0.0, 4);
  for (int s = 0; s < 4; ++s)
  {
    EXPECT_EQ(out0[s], in[s]);
    EXPECT_EQ(out1[s], 0.0);
  }
}

// The host is told without the mutex (it may block in its edit call, and a
// block must then still find the mutex free); the plug-in hears of the
// change under it.
TEST(Base, SetParameterFromGUITellsTheHostFirstOutsideTheMutexThenThePlugInUnderIt)
{
  FakeAdapter plug(5);
  InitEffectParams(plug);
  // The argument is normalized: 0.5 on the whole-number range 0 to 6 becomes 3. The host is given
  // the 0.5, while the plug-in reads the 3 from the parameter.
  plug.SetParameterFromGUI(1, 0.5);

  ASSERT_EQ(plug.mCalls.size(), 2u);
  EXPECT_EQ(plug.mCalls[0].mName, "Inform");
  EXPECT_EQ(plug.mCalls[0].mIdx, 1);
  EXPECT_EQ(plug.mCalls[0].mValue, 0.5);
  EXPECT_FALSE(plug.mCalls[0].mMutexHeld);
  EXPECT_EQ(plug.mInformedValues, std::vector<double>{3.0});  // set before the host hears of it
  EXPECT_EQ(plug.mCalls[1].mName, "OnParamChange");
  EXPECT_EQ(plug.mCalls[1].mIdx, 1);
  EXPECT_EQ(plug.mCalls[1].mValue, 3.0);
  // FakeAdapter probes from a second thread because the mutex is recursive; the thread that holds
  // it could enter again and would see it as free.
  EXPECT_TRUE(plug.mCalls[1].mMutexHeld);
  EXPECT_FALSE(plug.MutexHeldElsewhere());  // released afterwards
  EXPECT_EQ(plug.GetParam(1)->Value(), 3.0);
}

// Attaching null and redrawing without an editor must both do nothing.
TEST(Base, NoGraphicsObjectSkipsEveryPush)
{
  FakeAdapter plug(2);
  plug.AttachGraphics(nullptr);
  plug.RedrawParamControls();
  EXPECT_EQ(plug.GetGUI(), nullptr);
}

// An editor as the base sees it: only what IEditorLink carries, recorded in
// order. The core links no graphics, so this is all an editor can be to it.
class RecordingEditor : public IEditorLink
{
public:
  explicit RecordingEditor(std::vector<std::string>* log) : mLog(log) {}
  // The log is borrowed and written even during destruction, so it has to outlive the editor.
  ~RecordingEditor() override { mLog->push_back("deleted"); }
  void SetParameterFromPlug(int paramIdx, double value, bool normalized) override
  {
    // "n" marks a normalized value and "p" a plain one; std::to_string prints six decimals.
    mLog->push_back(std::to_string(paramIdx) + (normalized ? " n " : " p ") + std::to_string(value));
  }

private:
  std::vector<std::string>* mLog;
};

TEST(Base, AnAttachedEditorGetsNormalizedValuesThenPlainValuesOnRedrawAndIsDeletedWithThePlugIn)
{
  // Declared outside the inner scope so that it still exists when the plug-in deletes the editor.
  std::vector<std::string> log;
  {
    FakeAdapter plug(2);
    plug.GetParam(0)->InitDouble("a", 5.0, 0.0, 10.0, 0.1);
    plug.GetParam(1)->InitInt("b", 3, 0, 6);
    // Ownership passes to the plug-in on attach, so this test must not delete it.
    auto* editor = new RecordingEditor(&log);
    plug.AttachGraphics(editor);
    EXPECT_EQ(plug.GetGUI(), editor);
    // Attaching pushes the current values at once: 5 on 0 to 10 and 3 on 0 to 6 are both 0.5.
    EXPECT_EQ(log, (std::vector<std::string>{"0 n 0.500000", "1 n 0.500000"}));
    log.clear();
    plug.AttachGraphics(nullptr);  // keeps the editor
    EXPECT_EQ(plug.GetGUI(), editor);
    plug.RedrawParamControls();
    EXPECT_EQ(log, (std::vector<std::string>{"0 p 5.000000", "1 p 3.000000"}));
    log.clear();
  }
  EXPECT_EQ(log, std::vector<std::string>{"deleted"});
}

TEST(Base, BusLabels)
{
  FakeAdapter plug;
  plug.SetInputBusLabel(2, "ignored");
  plug.SetInputBusLabel(-1, "ignored");
  EXPECT_EQ(plug.NInputBusLabels(), 0);
  // Input labels grow by one at a time: an index equal to the current count appends, a lower one
  // replaces, and on the empty list above index 2 was ignored.
  plug.SetInputBusLabel(0, "Input");
  plug.SetInputBusLabel(1, "Sidechain");
  plug.SetInputBusLabel(0, "Main In");
  ASSERT_EQ(plug.NInputBusLabels(), 2);
  EXPECT_STREQ(plug.GetInputBusLabel(0), "Main In");
  EXPECT_STREQ(plug.GetInputBusLabel(1), "Sidechain");
  EXPECT_EQ(plug.GetInputBusLabel(2), nullptr);

  plug.SetOutputBusLabel(2, "Output");  // lands as the only entry
  ASSERT_EQ(plug.NOutputBusLabels(), 1);
  EXPECT_STREQ(plug.GetOutputBusLabel(0), "Output");
  plug.SetOutputBusLabel(0, "Out");
  ASSERT_EQ(plug.NOutputBusLabels(), 1);
  EXPECT_STREQ(plug.GetOutputBusLabel(0), "Out");
  plug.SetOutputBusLabel(-1, "ignored");
  EXPECT_EQ(plug.NOutputBusLabels(), 1);
}

TEST(Base, ParamGroupsAreDistinct)
{
  FakeAdapter plug;
  EXPECT_EQ(plug.AddParamGroup("Tone"), 0);
  EXPECT_EQ(plug.AddParamGroup("Level"), 1);
  // A name already present returns its existing index, so parameters can name their group
  // repeatedly without creating duplicates.
  EXPECT_EQ(plug.AddParamGroup("Tone"), 0);
  // Null adds nothing, as the count of 2 below confirms.
  EXPECT_EQ(plug.AddParamGroup(nullptr), -1);
  EXPECT_EQ(plug.NParamGroups(), 2);
  EXPECT_STREQ(plug.GetParamGroup(1), "Level");
  EXPECT_EQ(plug.GetParamGroup(2), nullptr);
}

// Names match by substring and without regard to case, so the order of the entries matters. "Olive
// Reaper" contains "live" as well but resolves to Reaper, which is tried earlier, while
// "Liveliness" has nothing else to match. Unlisted, empty and null names all give kHostUnknown.
TEST(Base, LookUpHost)
{
  const struct
  {
    const char* mName;
    EHost mHost;
  } cases[] = {
      {"Cubase", kHostCubase},
      {"REAPER", kHostReaper},
      {"Ableton LIVE 11", kHostAbletonLive},
      {"Cubase Live", kHostCubase},  // earlier entries win
      {"Olive Reaper", kHostReaper},
      {"Liveliness", kHostAbletonLive},
      {"VST3PluginTestHost", kHostVST3TestHost},
      {"Digital Performer", kHostDigitalPerformer},
      {"PreSonus Studio One", kHostStudioOne},
      {"Ardour", kHostArdour},
      {"OpenMPT", kHostOpenMPT},
      {"Renoise", kHostRenoise},
      {"My Standalone", kHostStandalone},
      {"Bitwig Studio", kHostUnknown},
      {"", kHostUnknown},
      {nullptr, kHostUnknown},
  };
  // The name is added to the message with a null check, because streaming a null C string is
  // undefined.
  for (const auto& c : cases) EXPECT_EQ(IEffectBase::LookUpHost(c.mName), c.mHost) << (c.mName ? c.mName : "(null)");

  FakeAdapter plug;
  plug.SetHost("Ardour 8.1", 0x080100);
  EXPECT_EQ(plug.GetHost(), kHostArdour);
  EXPECT_EQ(plug.GetHostVersion(), 0x080100);
}

TEST(Base, DefaultHooks)
{
  FakeAdapter plug(2);
  // Filled beforehand so that the empty string below proves the hook wrote to it.
  char name[8] = "xyz";
  EXPECT_FALSE(plug.MidiNoteName(60, name));
  EXPECT_STREQ(name, "");
  EXPECT_FALSE(plug.HostRequestingAboutBox());
  ISysEx sysEx;
  EXPECT_FALSE(plug.SendSysEx(&sysEx));
  IMidiMsg msg;
  msg.mStatus = 0x90;
  // The default handler passes the message on to SendMidiMsg, where FakeAdapter records the status
  // byte as the call's index.
  plug.ProcessMidiMsg(&msg);
  ASSERT_EQ(plug.CountCalls("SendMidiMsg"), 1);
  EXPECT_EQ(plug.mCalls.back().mIdx, 0x90);
}

TEST(Base, CompareStateAllowsFloatRounding)
{
  FakeAdapter plug(2);
  plug.GetParam(0)->InitDouble("a", 0.5, 0, 1, 0.01);
  plug.GetParam(1)->InitDouble("b", 0.25, 0, 1, 0.01);
  // The 99.0 sits before start position 1, so it must be skipped; the position counts doubles, not
  // bytes. A difference of 1e-9 is accepted as rounding, while the 1e-4 in the next array counts
  // as a real change.
  const double same[] = {99.0, 0.5, 0.25 + 1e-9};
  const double differs[] = {99.0, 0.5, 0.2501};
  EXPECT_TRUE(plug.CompareState(reinterpret_cast<const unsigned char*>(same), 1));
  EXPECT_FALSE(plug.CompareState(reinterpret_cast<const unsigned char*>(differs), 1));
  // A null state compares as different instead of being read.
  EXPECT_FALSE(plug.CompareState(nullptr, 0));
}
}  // namespace
