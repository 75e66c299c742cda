// The setup's pictures at its key waits, pixel for pixel: a change to the fonts, the panels or
// the dialogs' geometry shows up here as a picture to review (VPC_REWRITE_GOLDEN=1 rewrites).
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/setup/setup_run.h"

namespace {

struct Picture {
  const char* snap;
  const char* fixture;
};

TEST(SetupGolden, MainMenuDialogsAndParametersMenu) {
  test::SetupRun run;
  run.writeC("VORNA/GO.BAT", "VORNA 3\r\n");
  ASSERT_EQ(run.run(std::string(test::kToMainMenuAtOnce) +
                    "snap main.png\n"
                    "key Down 2\nkey Enter\nidle\nsnap screen_saver.png\n"
                    "key Enter\nidle\nsnap minutes.png\n"
                    "key Esc\nidle\nkey Up 2\nkey Enter\nidle\nsnap parameters.png\n"
                    "key Esc\nidle\nkey Esc\nidle\nexpect-mode 3\nquit\n"),
            0);
  const Picture pictures[] = {{"main.png", "setup/main_menu.png"},
                              {"screen_saver.png", "setup/screen_saver.png"},
                              {"minutes.png", "setup/minutes.png"},
                              {"parameters.png", "setup/parameters.png"}};
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.fixture);
    test::expectGolden(run.dir / p.snap, p.fixture);
  }
}

}  // namespace
