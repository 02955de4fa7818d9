#pragma once
// The editor of EditorFixture with the MOD view open and a log of the parameters the editor
// changed as user edits.
#include <vector>

#include "tests/editor/EditorFixture.h"

namespace orvelle::test {

struct ModViewFixture : EditorFixture {
  std::vector<int> edited;  // parameter of every user edit, in order

  void SetUp() override {
    EditorFixture::SetUp();
    // Every user edit ends in the editor's refresh hook; wrap it to see them.
    auto inner = plugin.mEditorRefreshFunc;
    plugin.mEditorRefreshFunc = [this, inner](int paramIdx) {
      if (recordEdits) edited.push_back(paramIdx);
      if (inner) inner(paramIdx);
    };
    g->DrawAll();   // the tab bar has hit areas once drawn
    Click(814, 20);  // the MOD tab
    recordEdits = true;
  }
  // An edit made the way the host or a preset would: stored, applied, sent to the editor.
  void SetFromHost(int paramIdx, double value) {
    recordEdits = false;
    renderer.Set(paramIdx, value);
    plugin.SendParameterValueFromDelegate(paramIdx, value, false);
    recordEdits = true;
  }

  bool recordEdits = false;
};

} // namespace orvelle::test
