// The CLAP face of a plug-in object: the clap_plugin_t a host holds, its
// audio ports (one main input and output of the plug-in's channels, 32 or
// 64 bits, an in-place pair), its parameters as plain values (the plug-in's
// own, with their indices as ids, then the host's bypass), their time-stamped
// events applied at their frame in the block, the state (the same bytes as
// the VST 3 and LV2 states: the parameter chunk and a 32-bit bypass word),
// and the editor's edits sent back to the host as output events.
//
// Threads, as CLAP names them: init, activate, deactivate, the parameter
// queries, the state and the editor are the host's main thread; process,
// start/stop_processing and reset its audio thread; flush is the audio
// thread while active, else the main thread. process never waits: it only
// tries the base's mutex. With it, the block applies the kept and the new
// events and reads the shared values under it; without it (the main thread
// restores a state or applies an edit) the block keeps the last value of
// each parameter for the next block and runs on its last values
// (IEffectBase::RunsOnLastValues). The main thread holds the mutex only to
// copy or apply values, never while it calls the host or a stream.
// The editor's edits cross from the main thread to whichever thread next
// processes or flushes through ClapEditQueue.
#pragma once

#include <clap/plugin.h>

#include <atomic>
#include <cstdint>

#include "framework/IEffectBase.h"
#include "framework/IEffectStructs.h"
#include "framework/ParamText.h"
#include "framework/clap/ClapEditQueue.h"
#include "util/heapbuf.h"

struct clap_host_params;
struct clap_host_log;
struct clap_host_timer_support;
struct clap_host_gui;
struct clap_audio_port_info;
struct clap_param_info;
struct clap_istream;
struct clap_ostream;
class ClapEditor;

class IEffectCLAP : public IEffectBase
{
public:
  // Id of the host's bypass parameter, the VST 3 build's ('bpas').
  static constexpr uint32_t kBypassParamID = 0x62706173;
  // Size of a state: the parameter chunk (NParams doubles) and the bypass word.
  int StateSize() const { return NParams() * static_cast<int>(sizeof(double)) + static_cast<int>(sizeof(int32_t)); }

  // The same arguments as the other bindings' adapters, so one plug-in class
  // builds on any; the format has no sidechain port here, so the count must
  // be 0 (init refuses another).
  IEffectCLAP(IEffectInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
              const char* effectName, const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
              int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int nSidechainChannels);
  ~IEffectCLAP() override;

  // The object as the host sees it; the factory fills in the descriptor and
  // the host before handing it out.
  const clap_plugin_t* ClapPlugin() const { return &mClapPlugin; }
  static IEffectCLAP* FromClap(const clap_plugin_t* plugin);
  void SetHost(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
  const clap_host_t* Host() const { return mHost; }

  // What value_to_text and text_to_value show and read, one entry per
  // parameter (not owned; must outlive the object). Without it, numbers.
  void SetParamTexts(const ParamTexts* texts) { mParamTexts = texts; }

  // clap_plugin_t
  bool Init();
  bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
  void Deactivate();
  bool StartProcessing() { return true; }
  void StopProcessing() {}
  void ResetProcessing();
  clap_process_status Process(const clap_process_t* process);
  const void* GetExtension(const char* id);
  void OnMainThread() {}

  // clap.audio-ports
  uint32_t AudioPortCount(bool isInput) const;
  bool AudioPortInfo(uint32_t index, bool isInput, clap_audio_port_info* info) const;

  // clap.params. Values are plain; the host's bypass is 0 or 1.
  uint32_t ParamCount() const;
  bool ParamInfo(uint32_t index, clap_param_info* info) const;
  bool ParamValue(uint32_t id, double* value) const;
  bool ParamValueToText(uint32_t id, double value, char* display, uint32_t size) const;
  bool ParamTextToValue(uint32_t id, const char* display, double* value) const;
  void Flush(const clap_input_events_t* in, const clap_output_events_t* out);

  // clap.state: the whole state or nothing. A load refuses, changing
  // nothing, a stream that ends early, runs longer, fails, or carries a
  // value that is not a finite number or a bypass word other than 0 and 1.
  bool SaveState(const clap_ostream* stream);
  bool LoadState(const clap_istream* stream);
  // The state bytes as SaveState writes them (StateSize() bytes).
  bool WriteStateBytes(unsigned char* bytes, int size);
  bool ApplyStateBytes(const unsigned char* bytes, int size);

  // clap.latency
  uint32_t LatencySamples() const { return static_cast<uint32_t>(GetLatency()); }

  // The host's extensions the binding uses (null when the host has none).
  const clap_host_timer_support* HostTimers() const { return mHostTimers; }
  const clap_host_gui* HostGui() const { return mHostGui; }
  // Writes to the host's log, or to stderr without one.
  void Log(bool error, const char* message) const;

  // The host's bypass, as the state stores it.
  bool HostBypassed() const { return mHostBypass.load(std::memory_order_relaxed); }

  // IEffectBase hooks: the editor's edits, queued for the host.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfProgramChange() override {}
  int GetSamplePos() override { return static_cast<int>(mSamplePos); }
  double GetTempo() override { return mTempo; }
  void GetTimeSig(int* pNum, int* pDenom) override;
  void GetTime(ITimeInfo* pTimeInfo) override;
  void ResizeGraphics(int, int) override {}
  bool SendMidiMsg(IMidiMsg*) override { return false; }

  // The editor's CLAP side (clap.gui, clap.timer-support), made by Init for
  // an object with an editor; null otherwise.
  ClapEditor* Editor() const { return mEditor; }

private:
  bool IsPlugParamID(uint32_t id) const { return id < static_cast<uint32_t>(NParams()); }
  bool HasBypassParam() const { return !IsInst(); }
  // Main thread: tells the host its values changed (a restore).
  void RescanHostValues() const;
  // Asks the host for a flush or a process call that carries queued edits.
  void RequestFlush() const;

  // Applying the host's events. With the mutex held: one value, plain.
  void ApplyValue(uint32_t id, double value);
  // Without it: the value is kept (the last per parameter wins) for the
  // first block that gets the mutex.
  void KeepValue(uint32_t id, double value);
  void ApplyKeptValues();
  int KeptSlot(uint32_t id) const;
  // A parameter-value event from the host: its id and value, or false for
  // another event or one that is not a finite value.
  static bool ReadValueEvent(const clap_event_header_t* event, uint32_t* id, double* value);
  // Applies or keeps every value event in `in`.
  void TakeEvents(const clap_input_events_t* in, bool ownsMutex);
  // Sends the queued edits to the host's list.
  void SendEdits(const clap_output_events_t* out);

  // Processing: the buses checked and frames [start, end) run through the
  // base, as processed or passed through.
  bool CheckBuses(const clap_process_t* process, bool* use64) const;
  void RunFrames(const clap_process_t* process, bool use64, uint32_t start, uint32_t end, bool ownsMutex);
  void SilenceOutputs(const clap_process_t* process) const;
  void ReadTransport(const clap_event_transport_t* transport);

  clap_plugin_t mClapPlugin{};
  const clap_host_t* mHost = nullptr;
  const clap_host_params* mHostParams = nullptr;
  const clap_host_log* mHostLog = nullptr;
  const clap_host_timer_support* mHostTimers = nullptr;
  const clap_host_gui* mHostGui = nullptr;
  const ParamTexts* mParamTexts = nullptr;
  int mSidechainChannels;
  // Between activate and deactivate; written by the main thread, read by
  // flush on either thread.
  std::atomic<bool> mActive{false};
  ClapEditor* mEditor = nullptr;  // owned; main thread

  // The host's bypass: what the state stores and get_value answers; the
  // processing side reads mIsBypassed (under the mutex) into mBlockBypassed.
  std::atomic<bool> mHostBypass{false};
  bool mBlockBypassed = false;  // audio thread

  // Audio thread: the kept values, one slot per plug-in parameter and one
  // for the bypass, and whether each holds one. Sized at construction.
  TypedBuf<double> mKeptValues;
  TypedBuf<unsigned char> mKeptFlags;
  bool mHasKept = false;
  // Audio thread: the host's channel arrays moved to a piece's first frame.
  TypedBuf<float*> mPiece32In, mPiece32Out;
  TypedBuf<double*> mPiece64In, mPiece64Out;

  // The transport of the last block (audio thread).
  int64_t mSamplePos = 0;
  double mTempo = 120.0;
  int mTimeSigNum = 4, mTimeSigDenom = 4;
  bool mPlaying = false;

  ClapEditQueue mEdits;
};
