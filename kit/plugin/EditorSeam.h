#pragma once
// The two interfaces through which the plug-in and an open editor talk. Both run on the UI
// thread only. The plug-in holds an IEditorView* that is null while no editor is open, so
// every editor-facing call is a no-op until then.

namespace kit {

class IParam;
struct IMidiMsg;

// What the editor's controls need of the plug-in.
class IEditorDelegate {
public:
  virtual ~IEditorDelegate() = default;

  virtual int NParams() const = 0;
  virtual IParam* GetParam(int paramIdx) = 0;

  // A control set a parameter: store it, OnParamChange, update the other controls bound to it,
  // then RefreshEditorForParam. Begin/End bracket a gesture (a drag).
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) = 0;
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;

  // A note from the on-screen or computer keyboard, for the audio thread's MIDI ring.
  virtual void SendMidiMsgFromUI(const IMidiMsg& msg) = 0;
};

// What the plug-in needs of an open editor.
class IEditorView {
public:
  virtual ~IEditorView() = default;

  // Updates every control bound to paramIdx to the normalised value (no action, no host call).
  virtual void SetParameterValueFromDelegate(int paramIdx, double normalizedValue) = 0;
  // A MIDI message arrived from the audio thread (lights the on-screen keyboard).
  virtual void OnMidiMsgFromDelegate(const IMidiMsg& msg) = 0;
  // Draw the editor's design size (width × height) at scale; resizePlatformWindow also asks
  // the platform to resize the window to match.
  virtual void ResizeEditor(int width, int height, float scale, bool resizePlatformWindow) = 0;
};

} // namespace kit
