// The host-independent core of a plug-in object: parameters, presets, channel
// records and buffers, the mutex that keeps parameter changes away from a
// running block, and the editor, known only through IEditorLink. Also here: the EAPI and
// EHost enumerations and the ChannelIO, InChannel and OutChannel structs.
// Definitions: IEffectBase.cpp, IEffectBaseBuffers.cpp (buffers) and
// IEffectBaseState.cpp (chunk, presets).
//
// Threads: the main thread changes parameters (editor, state restore) under
// the mutex, in sections that allocate nothing and call no host function.
// The adapters' block calls only try the mutex: a block that gets it applies
// the host's changes and reads the shared values under it; one that does not
// (the main thread is inside such a section) runs on the values the plug-in
// read in its last block, RunsOnLastValues() true, and the adapter keeps the
// host's changes for the next block.
#pragma once

#include "framework/ChannelDelayLine.h"
#include "framework/Containers.h"
#include "framework/IEditorLink.h"
#include "framework/IMidiMsg.h"
#include "framework/IParam.h"
#include "framework/IPreset.h"
#include "framework/ISysEx.h"
#include "framework/ITimeInfo.h"
#include "util/heapbuf.h"
#include "util/mutex.h"
#include "util/ptrlist.h"
#include "util/stringbuf.h"

enum EAPI
{
  kAPIVST2 = 0,
  kAPIVST3 = 1,
  kAPIAU = 2,
  kAPIRTAS = 3,
  kAPIAAX = 4,
  kAPISA = 5,
  kAPILV2 = 6,
  kAPICLAP = 7,
};

enum EHost
{
  kHostUninit = -1,
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostProTools = 2,
  kHostCubase = 3,
  kHostNuendo = 4,
  kHostSonar = 5,
  kHostVegas = 6,
  kHostFL = 7,
  kHostSamplitude = 8,
  kHostAbletonLive = 9,
  kHostTracktion = 10,
  kHostNTracks = 11,
  kHostMelodyneStudio = 12,
  kHostVSTScanner = 13,
  kHostAULab = 14,
  kHostForte = 15,
  kHostChainer = 16,
  kHostAudition = 17,
  kHostOrion = 18,
  kHostBias = 19,
  kHostSAWStudio = 20,
  kHostLogic = 21,
  kHostGarageBand = 22,
  kHostDigitalPerformer = 23,
  kHostStandalone = 24,
  kHostAudioMulch = 25,
  kHostStudioOne = 26,
  kHostVST3TestHost = 27,
  kHostArdour = 28,
  kHostRenoise = 29,
  kHostOpenMPT = 30,
};

// One legal pair of input and output channel counts.
struct ChannelIO
{
  int mIn = 0;
  int mOut = 0;
  ChannelIO(int nIn, int nOut) : mIn(nIn), mOut(nOut) {}
};

struct InChannel
{
  bool mConnected = false;
  double** mSrc = nullptr;       // this channel's slot in the input data
  TypedBuf<double> mScratchBuf;  // one block long
  // What the host attached last (at most one is set); processing walks them
  // in pieces of at most one block.
  double* mHost64 = nullptr;
  float* mHost32 = nullptr;
};

struct OutChannel
{
  bool mConnected = false;
  double** mDest = nullptr;      // this channel's slot in the output data
  float* mFDest = nullptr;       // the host's 32-bit array, none until attached
  TypedBuf<double> mScratchBuf;  // one block long
  double* mHost64 = nullptr;     // the host's 64-bit array, none until attached
};

class IEffectBase
{
public:
  // channelIOStr: space-separated "inputs-outputs" items such as "1-1 2-2".
  IEffectBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
              const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency, bool plugDoesMidi,
              bool plugDoesChunks, bool plugIsInst, EAPI plugAPI);

  // Virtual hooks, in this order. Hooks marked "adapter" are the host
  // adapter's to implement; the plug-in overrides Reset, OnParamChange and
  // ProcessDoubleReplacing.
  virtual ~IEffectBase();
  virtual void Reset();
  virtual void OnParamChange(int paramIdx);
  // Copies input i to output i where there is an input i, zeroes the rest.
  virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames);
  virtual void OnGUIOpen() {}
  virtual void OnGUIClose() {}
  virtual void OnIdle() {}
  virtual void OnActivate(bool active);
  virtual void ProcessMidiMsg(IMidiMsg* pMsg);
  virtual void ProcessSysEx(ISysEx* /*pSysEx*/) {}
  virtual bool MidiNoteName(int noteNumber, char* text);
  virtual bool SerializeState(ByteChunk* pChunk);
  virtual int UnserializeState(ByteChunk* pChunk, int startPos);
  // incomingState holds doubles; parameter i is compared with double number
  // startPos + i, both converted to float.
  virtual bool CompareState(const unsigned char* incomingState, int startPos);
  virtual void OnWindowResize() {}
  virtual bool HostRequestingAboutBox() { return false; }
  virtual void OnHostIdentified() {}
  virtual void PopupHostContextMenuForParam(int /*paramIdx*/, int /*x*/, int /*y*/) {}
  // Sets the parameter, tells the host (without the mutex: the host may
  // block), then the plug-in (under the mutex).
  virtual void SetParameterFromGUI(int paramIdx, double normalizedValue);
  virtual void BeginInformHostOfParamChange(int paramIdx) = 0;                     // adapter
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) = 0;  // adapter
  virtual void EndInformHostOfParamChange(int paramIdx) = 0;                       // adapter
  virtual void InformHostOfProgramChange() = 0;                                    // adapter
  virtual bool IsRenderingOffline() { return false; }
  virtual int GetSamplePos() = 0;                       // adapter
  virtual double GetTempo() = 0;                        // adapter
  virtual void GetTimeSig(int* pNum, int* pDenom) = 0;  // adapter
  virtual void GetTime(ITimeInfo* pTimeInfo) = 0;       // adapter
  virtual EHost GetHost() { return mHost; }
  virtual EAPI GetAPI() { return mAPI; }
  virtual void ResizeGraphics(int w, int h) = 0;  // adapter
  virtual void HostSpecificInit() {}
  // Pushes every parameter's normalized value, prepares drawing and takes
  // ownership; a null argument changes nothing.
  virtual void AttachGraphics(IEditorLink* pGraphics);
  virtual void SetLatency(int samples);
  virtual bool SendMidiMsg(IMidiMsg* pMsg) = 0;  // adapter
  virtual bool SendSysEx(ISysEx* /*pSysEx*/) { return false; }
  // Pushes every plain value to the editor; takes no lock.
  virtual void RedrawParamControls();
  virtual void DirtyPTCompareState() {}
  virtual void PresetsChangedByHost() {}
  virtual void SetBlockSize(int blockSize);
  // Called on the main thread when the host sets up processing, before its
  // first block, and again at each later set-up: the plug-in makes what only
  // processing needs. False when it could not (memory ran out); the binding
  // then refuses the set-up.
  virtual bool PrepareProcessing() { return true; }

  // Parameters
  int NParams() const { return mParams.GetSize(); }
  IParam* GetParam(int idx) const { return mParams.Get(idx); }  // null when out of range

  // Channels. A negative count in LegalIO matches any count.
  int NInChannels() const { return mInChannels.GetSize(); }
  int NOutChannels() const { return mOutChannels.GetSize(); }
  int NChannelIO() const { return mChannelIO.GetSize(); }
  const ChannelIO* GetChannelIO(int idx) const { return mChannelIO.Get(idx); }
  bool LegalIO(int nIn, int nOut) const;
  bool IsInChannelConnected(int chIdx) const;
  bool IsOutChannelConnected(int chIdx) const;
  void SetInputChannelConnections(int idx, int n, bool connected);
  void SetOutputChannelConnections(int idx, int n, bool connected);

  // Buffers. One host array is consumed per connected channel in
  // [idx, idx + n); 32-bit input is converted when the block is processed.
  void AttachInputBuffers(int idx, int n, double** ppData, int nFrames);
  void AttachInputBuffers(int idx, int n, float** ppData, int nFrames);
  void AttachOutputBuffers(int idx, int n, double** ppData);
  void AttachOutputBuffers(int idx, int n, float** ppData);
  // The tag names the host's sample type: pass 0.0 for 64-bit or 0.0f for
  // 32-bit. Each channel converts as it was last attached. A block longer
  // than the block size is processed in pieces of at most the block size, so
  // the scratch buffers are never overrun.
  void ProcessBuffers(double sampleTypeTag, int nFrames);
  void ProcessBuffers(float sampleTypeTag, int nFrames);
  void PassThroughBuffers(double sampleTypeTag, int nFrames);
  void PassThroughBuffers(float sampleTypeTag, int nFrames);
  void ZeroScratchBuffers();

  // Host identity
  void SetHost(const char* host, int version);
  static EHost LookUpHost(const char* host);
  int GetHostVersion() const { return mHostVersion; }

  // Bus labels: inputs take only indices 0 (main) and 1 (auxiliary).
  void SetInputBusLabel(int idx, const char* label);
  void SetOutputBusLabel(int idx, const char* label);
  int NInputBusLabels() const { return mInputBusLabels.GetSize(); }
  int NOutputBusLabels() const { return mOutputBusLabels.GetSize(); }
  const char* GetInputBusLabel(int idx) const;   // null when there is none
  const char* GetOutputBusLabel(int idx) const;  // null when there is none

  // Distinct parameter-group names (the texts are not owned). Returns the
  // group's index, the existing one when the text is already listed, or -1
  // when the list could not grow.
  int AddParamGroup(const char* name);
  int NParamGroups() const { return mParamGroups.GetSize(); }
  const char* GetParamGroup(int idx) const { return mParamGroups.Get(idx); }  // null when out of range

  // State and presets
  bool SerializeParams(ByteChunk* pChunk);
  int UnserializeParams(ByteChunk* pChunk, int startPos);
  void MakeDefaultPreset(const char* name = nullptr, int nPresets = 1);
  bool RestorePreset(int idx);
  const char* GetPresetName(int idx) const;  // "" when out of range
  int NPresets() const { return mPresets.GetSize(); }
  IPreset* GetPreset(int idx) const { return mPresets.Get(idx); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }

  // Identity and processing setup
  const char* GetEffectName() const { return mEffectName; }
  const char* GetProductName() const { return mProductName; }
  const char* GetMfrName() const { return mMfrName; }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  int GetEffectVersion() const { return mVersion; }
  bool DoesStateChunks() const { return mStateChunks; }
  bool IsInst() const { return mIsInst; }
  bool DoesMIDI() const { return mDoesMIDI; }
  bool IsBypassed() const { return mIsBypassed; }
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }
  int GetTailSize() const { return mTailSize; }
  RecursiveMutex& GetMutex() { return mMutex; }
  // Audio thread: true while a block runs without the mutex, so the plug-in
  // must not read what the main thread writes under it and processes with
  // what it read last.
  bool RunsOnLastValues() const { return mRunsOnLastValues; }
  // The attached editor, or null.
  IEditorLink* GetGUI() const { return mGraphics; }

  IEffectBase(const IEffectBase&) = delete;
  IEffectBase& operator=(const IEffectBase&) = delete;

protected:
  static constexpr int kMaxNameLen = 128;

  // The base's own copy of inputs to outputs, never the plug-in's override.
  void CopyInputsToOutputs(double** inputs, double** outputs, int nFrames);
  // What every format binding's constructor does first: connects every
  // channel and, when there is an input, creates the pass-through delay at
  // the latency.
  void ConnectChannelsAndMakeDelay();

  PtrList<ChannelIO> mChannelIO{true};
  RecursiveMutex mMutex;
  bool mRunsOnLastValues = false;  // written and read by the audio thread only
  char mEffectName[kMaxNameLen];
  char mProductName[kMaxNameLen];
  char mMfrName[kMaxNameLen];
  int mUniqueID;
  int mMfrID;
  int mVersion;
  EAPI mAPI;
  EHost mHost = kHostUninit;
  int mHostVersion = 0;
  bool mStateChunks;
  bool mIsInst;
  bool mDoesMIDI;
  bool mIsBypassed = false;
  int mCurrentPresetIdx = 0;
  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mLatency;
  int mTailSize = 0;
  ChannelDelayLine* mDelay = nullptr;  // owned; created by the adapter
  PtrList<const char> mParamGroups{false};
  IEditorLink* mGraphics = nullptr;  // owned
  PtrList<IParam> mParams{true};
  PtrList<IPreset> mPresets{true};
  TypedBuf<double*> mInData;
  TypedBuf<double*> mOutData;
  PtrList<InChannel> mInChannels{true};
  PtrList<OutChannel> mOutChannels{true};
  PtrList<StringBuf> mInputBusLabels{true};
  PtrList<StringBuf> mOutputBusLabels{true};

private:
  // Shared by ProcessBuffers and PassThroughBuffers.
  void RunBlock(bool passThrough, int nFrames);
  bool NeedsScratch() const;
  void PointSlotsAt(int offset, int nFrames);
  void WriteFloatOutputs(int offset, int nFrames);
  void ZeroHostOutputs(int nFrames);
};
