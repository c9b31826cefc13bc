// The LV2 face of a plug-in object: fixed ports (audio in, audio out, one
// control input per parameter, see LV2PortLayout), run() driving the base's
// buffer machinery, and the state interface carrying the same bytes as the
// VST 3 state (the parameter chunk and a 32-bit bypass word) as one chunk.
//
// Threads: Run() is the host's audio thread; Instantiate, Activate,
// Deactivate and the state calls are its main thread. Run() never waits: it
// only tries the base's mutex, and applies the control ports and reads the
// shared values only with it; without it the ports wait for the next run and
// the plug-in runs on its last values (IEffectBase::RunsOnLastValues). A
// restore applies the whole state in one section under the mutex, and the
// state calls call the host and allocate outside it, so a restore never
// lands half inside a run and a run never waits behind the host.
// mLastPort belongs to Run, and to the restore only inside its section.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>

#include "framework/IEffectBase.h"
#include "framework/IEffectStructs.h"
#include "framework/lv2/LV2PortLayout.h"
#include "util/heapbuf.h"

class IEffectLV2 : public IEffectBase
{
public:
  // Scratch length when the host announces no block length; longer runs are
  // worked through in pieces of this length.
  static constexpr int kDefaultBlockLength = 4096;
  // An announced maximum above this is held to it (pieces cover the rest).
  static constexpr int kMaxBlockLength = 65536;

  // The same arguments as the VST 3 adapter's, so one plug-in class builds on
  // either; the format has no sidechain bus here, so the count must be 0.
  IEffectLV2(IEffectInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
             const char* effectName, const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
             int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int nSidechainChannels);
  ~IEffectLV2() override;

  // The host's instantiate. stateKey is the URI of the state property (the
  // plug-in's URI and "#state"). False, with the reason in *pWhy, for a rate
  // that is not a positive finite number, a block length option below 1, a
  // sidechain or a failed allocation.
  bool Instantiate(double sampleRate, const char* stateKey, const LV2_Feature* const* features,
                   const char** pWhy = nullptr);
  void ConnectPort(uint32_t port, void* data);
  void Activate();
  // Reads the control ports, then processes nFrames frames. A missing audio
  // connection silences the outputs that are connected.
  void Run(uint32_t nFrames);
  void Deactivate();

  // The state interface. A restore sets the parameters exactly; a control
  // port that says otherwise at the next run wins. A state without the
  // property restores the parameters' defaults. Without the host's urid:map
  // both refuse (LV2_STATE_ERR_NO_FEATURE); a property of another type or
  // size changes nothing (LV2_STATE_ERR_BAD_TYPE / LV2_STATE_ERR_UNKNOWN).
  LV2_State_Status SaveState(LV2_State_Store_Function store, LV2_State_Handle handle);
  LV2_State_Status RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);
  // The state chunk as SaveState stores it: parameter chunk, bypass word.
  bool WriteStateChunk(ByteChunk* pChunk);
  // Size of that chunk; 0 when it cannot be made.
  int StateChunkSize();

  const LV2PortLayout& Layout() const { return mLayout; }
  bool HasURIDMap() const { return mMap != nullptr; }

  // Where the editor's edits go. An LV2 plug-in cannot write its own input
  // ports, so the DSP instance has none; the UI's copy of the object hands
  // them to the host's write function (LV2EditorUI).
  class EditSink
  {
  public:
    virtual void BeginEdit(int paramIdx) = 0;
    virtual void PerformEdit(int paramIdx, double plainValue) = 0;
    virtual void EndEdit(int paramIdx) = 0;

  protected:
    ~EditSink() = default;
  };
  void SetEditSink(EditSink* sink) { mEditSink = sink; }

  // IEffectBase hooks: to the edit sink, when there is one.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfProgramChange() override {}
  int GetSamplePos() override { return 0; }
  double GetTempo() override { return 0.0; }
  void GetTimeSig(int* pNum, int* pDenom) override;
  void GetTime(ITimeInfo* pTimeInfo) override;
  void ResizeGraphics(int, int) override {}
  bool SendMidiMsg(IMidiMsg*) override { return false; }

private:
  void ApplyControlPorts();
  // Takes each parameter's value as what its port said last, so that the
  // first run applies only the ports the host set to something else.
  void TakeParamsAsPortValues();
  void SilenceOutputs(uint32_t nFrames);
  // The parameter chunk of every parameter's default value.
  bool WriteDefaultsChunk(ByteChunk* pChunk);
  int ReadBlockLength(const LV2_Feature* const* features, const char** pWhy);

  LV2PortLayout mLayout;
  TypedBuf<float*> mAudioIn;
  TypedBuf<float*> mAudioOut;
  TypedBuf<const float*> mControls;
  TypedBuf<float> mLastPort;
  int mSidechainChannels;
  EditSink* mEditSink = nullptr;
  LV2_URID_Map* mMap = nullptr;
  LV2_URID mStateKey = 0;
  LV2_URID mChunkType = 0;
};
