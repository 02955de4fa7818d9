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
  // The host's or a preset's value is no edit of the editor's.
  void SetFromHost(int paramIdx, double value) {
    recordEdits = false;
    EditorFixture::SetFromHost(paramIdx, value);
    recordEdits = true;
  }

  bool recordEdits = false;
};

} // namespace orvelle::test
