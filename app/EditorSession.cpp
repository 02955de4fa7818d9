/*
 * Opens the plug-in's editor and pushes every current parameter value to its controls; closing
 * detaches the view before the graphics are destroyed.
 */
#include "app/EditorSession.h"

namespace orvelle {

std::unique_ptr<kit::IGraphics> OpenEditor(kit::IPlugAPP& plugin) {
  if (!plugin.mMakeGraphicsFunc)
    return nullptr;
  std::unique_ptr<kit::IGraphics> graphics = plugin.mMakeGraphicsFunc();
  if (!graphics)
    return nullptr;
  // The view is attached before the layout runs.
  plugin.AttachEditorView(graphics.get());
  if (plugin.mLayoutFunc)
    plugin.mLayoutFunc(graphics.get());
  for (int i = 0; i < plugin.NParams(); ++i)
    plugin.SendParameterValueFromDelegate(i, plugin.GetParam(i)->Value(), false);
  return graphics;
}

void CloseEditor(kit::IPlugAPP& plugin, std::unique_ptr<kit::IGraphics>& graphics) {
  plugin.DetachEditorView();
  graphics.reset();
}

} // namespace orvelle
