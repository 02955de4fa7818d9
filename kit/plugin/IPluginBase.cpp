/*
 * Owns the parameter array sized from the configuration and passes changes between the editor, the
 * plug-in's hooks and the state chunk. An edit from the editor stores the value, calls
 * OnParamChange, echoes the stored value to the view, then refreshes dependent controls, in that
 * order.
 */
#include "kit/plugin/IPluginBase.h"

#include <cmath>

namespace kit {

IPluginBase::IPluginBase(const InstanceInfo& /*info*/, const PluginConfig& config)
  : mConfig(config)
  , mParams(std::make_unique<IParam[]>(static_cast<size_t>(config.nParams > 0 ? config.nParams : 0)))
  , mUIThread(std::this_thread::get_id()) {
  // A negative count allocates an empty array; the stored count is zeroed to match it.
  if (mConfig.nParams < 0) mConfig.nParams = 0;
}

IPluginBase::~IPluginBase() = default;

IParam* IPluginBase::GetParam(int paramIdx) {
  return paramIdx >= 0 && paramIdx < NParams() ? &mParams[static_cast<size_t>(paramIdx)] : nullptr;
}

const IParam* IPluginBase::GetParam(int paramIdx) const {
  return paramIdx >= 0 && paramIdx < NParams() ? &mParams[static_cast<size_t>(paramIdx)] : nullptr;
}

void IPluginBase::InformParamChange(int paramIdx, EParamSource /*source*/) {
  if (GetParam(paramIdx)) OnParamChange(paramIdx);
}

void IPluginBase::OnParamReset(EParamSource source) {
  for (int i = 0; i < NParams(); ++i) {
    InformParamChange(i, source);
    RefreshEditorForParam(i, source);
  }
}

void IPluginBase::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
  const IParam* param = GetParam(paramIdx);
  if (!param || !IsUIThread()) return;
  if (mEditorView)
    mEditorView->SetParameterValueFromDelegate(paramIdx, normalized ? value : param->ToNormalized(value));
  RefreshEditorForParam(paramIdx, EParamSource::kDelegate);
}

void IPluginBase::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
  IParam* param = GetParam(paramIdx);
  if (!param || std::isnan(normalizedValue)) return;
  param->SetNormalized(normalizedValue);
  InformParamChange(paramIdx, EParamSource::kUI);
  // The view gets the stored value, which constraining and rounding may have changed from the one
  // requested.
  if (mEditorView) mEditorView->SetParameterValueFromDelegate(paramIdx, param->GetNormalized());
  RefreshEditorForParam(paramIdx, EParamSource::kUI);
}

void IPluginBase::SerializeParams(IByteChunk& chunk) const {
  for (int i = 0; i < NParams(); ++i) chunk.PutDouble(mParams[static_cast<size_t>(i)].Value());
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
  int pos = startPos;
  for (int i = 0; i < NParams(); ++i) {
    double value = 0.0;
    const int next = chunk.GetDouble(value, pos);
    // A short chunk stops the reading; the remaining parameters keep their values, and the
    // returned position marks where reading stopped.
    if (next < 0) break;
    mParams[static_cast<size_t>(i)].Set(value);
    pos = next;
  }
  return pos;
}

} // namespace kit
