#pragma once
// The main part of a plug-in: its configuration, its parameters and their state, and the editor
// delegate through which an open editor reads and edits them. Hooks are grouped by the thread
// they run on; every editor-facing call is a no-op while no editor is open.
#include <functional>
#include <memory>
#include <thread>

#include "kit/plugin/EditorSeam.h"
#include "kit/plugin/IByteChunk.h"
#include "kit/plugin/IParam.h"
#include "kit/plugin/PluginConfig.h"

namespace kit {

class IGraphics;

// Why a parameter changed; passed to the hooks, which may ignore it.
enum class EParamSource { kReset, kUI, kDelegate, kPresetRecall };

class IPluginBase : public IEditorDelegate {
public:
  // Creates the editor's graphics context when the editor window opens (UI thread).
  using MakeGraphicsFunc = std::function<std::unique_ptr<IGraphics>()>;
  // Builds or re-fits the editor's controls in a graphics context (UI thread).
  using LayoutFunc = std::function<void(IGraphics*)>;

  IPluginBase(const InstanceInfo& info, const PluginConfig& config);
  ~IPluginBase() override;

  const PluginConfig& Config() const { return mConfig; }

  // --- Parameter hooks (UI thread, except OnParamChange while the audio thread applies a preset)
  // A parameter's stored value changed; read it with GetParam(paramIdx)->Value(). Must not
  // allocate, lock or touch the editor: it also runs on the audio thread.
  virtual void OnParamChange(int /*paramIdx*/) {}
  // Editor side of a change: controls that depend on the parameter follow it. UI thread only.
  virtual void RefreshEditorForParam(int /*paramIdx*/, EParamSource /*source*/) {}
  // Periodic UI-thread work, after the timer has drained the kit's queues.
  virtual void IdleUpdate() {}

  // --- View-size hooks (UI thread)
  virtual void FitEditorToParentWindow(int /*width*/, int /*height*/) {}
  virtual bool IsViewSizeSupported(int /*width*/, int /*height*/) { return true; }
  virtual void ApplyViewSize(int /*width*/, int /*height*/) {}

  // --- Parameters
  int NParams() const override { return mConfig.nParams; }
  IParam* GetParam(int paramIdx) override;
  const IParam* GetParam(int paramIdx) const;

  // Stored value → OnParamChange, for a change that the plug-in did not make itself.
  void InformParamChange(int paramIdx, EParamSource source);
  // Every parameter in index order: OnParamChange, then RefreshEditorForParam. UI thread.
  void OnParamReset(EParamSource source);
  // Shows a parameter value in the open editor, then RefreshEditorForParam. Off the UI thread it
  // does nothing at all: the editor catches up at the next idle resend.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);

  // --- State: one little-endian double per parameter in index order.
  void SerializeParams(IByteChunk& chunk) const;
  // Reads values from startPos while 8 bytes remain; each becomes its parameter's constrained
  // value, except a non-finite one, which leaves the parameter unchanged. Returns the position
  // after the last value read. Only stores: the caller runs OnParamChange.
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  // --- Editor (UI thread)
  bool HasEditor() const { return mEditorView != nullptr; }
  IEditorView* GetEditorView() const { return mEditorView; }
  // The platform shell attaches the open editor's view and detaches it before closing.
  void AttachEditorView(IEditorView* view) { mEditorView = view; }
  void DetachEditorView() { mEditorView = nullptr; }
  bool IsUIThread() const { return std::this_thread::get_id() == mUIThread; }

  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;

  // IEditorDelegate
  void BeginInformHostOfParamChangeFromUI(int /*paramIdx*/) override {}
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChangeFromUI(int /*paramIdx*/) override {}

private:
  PluginConfig mConfig;
  std::unique_ptr<IParam[]> mParams;
  IEditorView* mEditorView = nullptr;
  std::thread::id mUIThread;
};

} // namespace kit
