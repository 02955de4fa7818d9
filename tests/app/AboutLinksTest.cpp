// The about overlay's links as the application opens them: a click hands the address to
// xdg-open as one argument of its own, never through a shell. A fake xdg-open first on PATH
// records the arguments it was started with.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "editor/ProductInfo.h"
#include "editor/controls/OrvelleAboutDialog.h"
#include "kit/platform/OpenUrl.h"
#include "tests/editor/EditorFixture.h"

namespace orvelle::test {
namespace {

namespace fs = std::filesystem;

struct AboutLinks : EditorFixture {
  fs::path dir;
  std::string savedPath;

  void SetUp() override {
    EditorFixture::SetUp();
    const char* base = std::getenv("ORVELLE_TEST_TMP");
    dir = fs::path(base ? base : "/tmp") / ("fake-xdg-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "xdg-open";
    // One line with the argument count, then one line per argument.
    std::ofstream(script) << "#!/bin/sh\n"
                             "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$0.tmp\"\n"
                             "mv \"$0.tmp\" \"$0.args\"\n";
    fs::permissions(script, fs::perms::owner_all);
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);
    g->SetOpenURLFunc(kit::OpenUrl);
    Click(870, 20);  // the gear
    g->DrawIfDirty();
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
    EditorFixture::TearDown();
  }

  // What the fake recorded for one click, waiting a bounded time for it to run.
  std::string RecordedAfterClick(float x, float y) {
    const fs::path record = dir / "xdg-open.args";
    fs::remove(record);
    Click(x, y);
    for (int waited = 0; waited < 5000 && !fs::exists(record); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(AboutLinks, WebSiteAndSupportOpenThroughXdgOpenAsOneArgument) {
  const kit::IRECT web = plugin.mAboutDialog->WebsiteRect();
  const kit::IRECT mail = plugin.mAboutDialog->SupportRect();
  EXPECT_EQ(RecordedAfterClick(web.L + 10, web.MH()), std::string("1\n") + kProductInfo.website + "\n");
  EXPECT_EQ(RecordedAfterClick(mail.L + 10, mail.MH()), std::string("1\nmailto:") + kProductInfo.support + "\n");
  EXPECT_FALSE(plugin.mAboutDialog->IsHidden()) << "a link keeps the overlay open";
}

} // namespace
} // namespace orvelle::test
