// What vornapc writes on the host (snap, text, dump, the recording, the default C:) under a
// full disk and under signals at random moments: the old file or a whole new one, never a
// short one, and a status and message of its own for a write that failed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frontend_process.h"
#include "gif_reader.h"
#include "host/capture.h"
#include "host/host_files.h"
#include "host/png.h"
#include "host/script_runner.h"
#include "tests/support/small_tmpfs.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_frontend::ChildProcess;
using test_frontend::vornapcPath;

constexpr auto kRunTimeout = std::chrono::seconds(60);

// Files vornapc left half made beside its outputs: hidden names with ".vornapc-" in them.
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".vornapc-") != std::string::npos) found.push_back(name);
  }
  return found;
}

// Runs vornapc headless in `dir` with the file-size limit `limit` (0: none).
struct RunResult {
  int status = -1;
  std::string output;
};
RunResult runVornapc(const test::TempDir& dir, std::vector<std::string> args, rlim_t limit = 0,
                     const std::vector<std::string>& environment = {}) {
  args.insert(args.begin(), {vornapcPath().string(), "--frontend", "headless"});
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  if (limit != 0) {
    // The child inherits the limit; ours is put back at once (the hard limit stays as it was).
    rlimit lower = before;
    lower.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ChildProcess child(args, environment, -1, (dir / "output.txt").string(), dir.path().string());
  setrlimit(RLIMIT_FSIZE, &before);
  RunResult r;
  r.status = child.waitFor(kRunTimeout).value_or(-1);
  r.output = dir.read("output.txt");
  fs::remove(dir / "output.txt");
  return r;
}

bool isWholeDump(const std::string& bytes) {
  return bytes.size() == host::kDumpSize && bytes.starts_with("VPCDUMP1");
}
bool isWholePng(const std::string& bytes) {
  return host::decodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
      .has_value();
}
bool isWholeText(const std::string& text) {
  return std::count(text.begin(), text.end(), '\n') == 25;
}

TEST(HostOutputs, AWriteThatFailsKeepsTheOldFileAndEndsWithItsOwnStatus) {
  test::TempDir dir;
  fs::create_directories(dir / "c");
  dir.write("d.bin", "old dump");
  dir.write("s.vpc", "dump d.bin\ntext t.txt\n");
  // The dump is 68,780 bytes: past a 20,000-byte limit the write fails with EFBIG (vornapc
  // ignores SIGXFSZ, which would otherwise end it).
  const RunResult r =
      runVornapc(dir, {"--drive", "C=" + (dir / "c").string(), "--script", "s.vpc"}, 20000);
  EXPECT_EQ(r.status, host::kExitHostOutput);
  EXPECT_NE(r.output.find("s.vpc:1: cannot write d.bin: File too large"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("the machine stopped"), std::string::npos) << r.output;
  EXPECT_EQ(dir.read("d.bin"), "old dump");
  EXPECT_FALSE(fs::exists(dir / "t.txt")) << "the script stops at the failed output";
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(HostOutputs, AFailedRecordingStopsAloneAndTheRunEndsWithItsOwnStatus) {
  test::TempDir dir;
  fs::create_directories(dir / "c");
  dir.write("tubes.gif", "old recording");
  dir.write("s.vpc", "wait 8s\ntext t.txt\n");
  const RunResult r = runVornapc(dir,
                                 {"--drive", "C=" + (dir / "c").string(), "--script", "s.vpc",
                                  "--run", "A:\\DEMO", "--record", "tubes.gif"},
                                 4000);
  EXPECT_EQ(r.status, host::kExitHostOutput) << r.output;
  EXPECT_NE(r.output.find("--record: cannot write tubes.gif: File too large; the recording stops"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("the machine stopped"), std::string::npos) << r.output;
  EXPECT_TRUE(isWholeText(dir.read("t.txt"))) << "the machine went on after the recording failed";
  EXPECT_EQ(dir.read("tubes.gif"), "old recording");
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(HostOutputs, TheDefaultDriveIsMadeWholeOrNotAtAll) {
  test::TempDir dir;
  dir.write("s.vpc", "idle\ntext t.txt\n");
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + dir.path().string()};
  const fs::path c = dir / "vornapc" / "c";
  // The greeting is longer than 100 bytes: it cannot be written, so no drive is made.
  RunResult r = runVornapc(dir, {"--script", "s.vpc"}, 100, env);
  EXPECT_EQ(r.status, host::kExitHostOutput);
  EXPECT_NE(
      r.output.find("cannot create drive C: at " + c.string() + ": AUTOEXEC.BAT: File too large"),
      std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(c));
  EXPECT_TRUE(leftovers(dir / "vornapc").empty());

  // The next run makes it, and boots with its greeting.
  r = runVornapc(dir, {"--script", "s.vpc"}, 0, env);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(dir.read("t.txt").find("Welcome to a small PC"), std::string::npos);
  EXPECT_TRUE(leftovers(dir / "vornapc").empty());
}

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A really full disk (ENOSPC, which may show only at the sync).
TEST(HostOutputs, AFullDiskKeepsTheOldFileAndMakesNoHalfDrive) {
  test::TempDir mountPoint;
  test::onSmallTmpfs(mountPoint.path(), "256k", [](const fs::path& mountPoint, std::string& why) {
    test::TempDir dir;  // the script and the messages, outside the full disk
    std::ofstream(mountPoint / "d.bin") << "old dump";
    fs::create_directories(mountPoint / "c");
    {
      std::ofstream filler(mountPoint / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler << block << std::flush) {
      }
    }
    dir.write("s.vpc", "dump " + (mountPoint / "d.bin").string() + "\n");
    RunResult r =
        runVornapc(dir, {"--drive", "C=" + (mountPoint / "c").string(), "--script", "s.vpc"});
    if (r.status != host::kExitHostOutput ||
        r.output.find("d.bin: No space left on device") == std::string::npos) {
      why = "dump: status " + std::to_string(r.status) + ": " + r.output;
      return false;
    }
    if (fileText(mountPoint / "d.bin") != "old dump") {
      why = "the old dump is gone";
      return false;
    }
    r = runVornapc(dir, {"--script", "s.vpc"}, 0, {"XDG_DATA_HOME=" + mountPoint.string()});
    if (r.status != host::kExitHostOutput ||
        r.output.find("cannot create drive C: at") == std::string::npos) {
      why = "drive: status " + std::to_string(r.status) + ": " + r.output;
      return false;
    }
    if (fs::exists(mountPoint / "vornapc" / "c") || !leftovers(mountPoint).empty() ||
        !leftovers(mountPoint / "vornapc").empty()) {
      why = "something half made was left";
      return false;
    }
    return true;
  });
}

TEST(HostOutputs, ALinkIsWrittenThroughAndAStreamAsItIs) {
  test::TempDir dir;
  dir.write("real.txt", "old");
  fs::create_symlink("real.txt", dir / "link.txt");
  host::writeHostFile(dir / "link.txt", std::string_view("new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(dir.read("real.txt"), "new");
  // A file replaced keeps its permissions.
  fs::permissions(dir / "real.txt", fs::perms(0600));
  host::writeHostFile(dir / "real.txt", std::string_view("newer"));
  EXPECT_EQ(fs::status(dir / "real.txt").permissions(), fs::perms(0600));
  EXPECT_THROW(host::writeHostFile(dir / "no" / "such.txt", std::string_view("x")),
               host::HostOutputError);
  // A stream has nothing to replace: it gets the bytes (text /dev/stdout in a pipeline).
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  host::writeHostFile("/proc/self/fd/" + std::to_string(ends[1]), std::string_view("piped"));
  close(ends[1]);
  char got[16] = {};
  EXPECT_EQ(read(ends[0], got, sizeof got), 5);
  EXPECT_STREQ(got, "piped");
  close(ends[0]);
}

// Outputs written again and again while signals come at random moments; SIGKILL, which
// nothing can catch, shows that the files are replaced whole.
TEST(HostOutputs, SignalsAtRandomMomentsLeaveTheOldFileOrAWholeNewOne) {
  const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL};
  const unsigned seed = std::random_device{}();
  std::cout << "signal moments seed " << seed << "\n";
  std::mt19937 random(seed);
  struct Trial {
    std::unique_ptr<test::TempDir> dir;
    std::unique_ptr<ChildProcess> child;
    int sig = 0;
    std::chrono::milliseconds after{};
  };
  std::vector<Trial> trials;
  std::string script;
  for (int i = 0; i < 400; ++i) script += "dump d.bin\nsnap s.png\ntext t.txt\nwait 1t\n";
  for (int i = 0; i < 10; ++i) {
    Trial t;
    t.dir = std::make_unique<test::TempDir>();
    t.sig = kSignals[size_t(i) % std::size(kSignals)];
    t.after = std::chrono::milliseconds(random() % 400);
    const test::TempDir& dir = *t.dir;
    fs::create_directories(dir / "c");
    for (const char* name : {"d.bin", "s.png", "t.txt"}) dir.write(name, "old");
    dir.write("s.vpc", script);
    t.child = std::make_unique<ChildProcess>(
        std::vector<std::string>{vornapcPath().string(), "--frontend", "headless", "--drive",
                                 "C=" + (dir / "c").string(), "--script", "s.vpc", "--run",
                                 "A:\\DEMO"},
        std::vector<std::string>{}, -1, (dir / "output.txt").string(), dir.path().string());
    trials.push_back(std::move(t));
  }
  // From the first outputs on, so that the signals fall inside the runs; each at its own moment
  // after that, not after the trials before it (their waits would add up past a short run).
  for (Trial& t : trials) {
    ASSERT_TRUE(test_frontend::eventually([&] { return t.dir->read("d.bin") != "old"; },
                                          std::chrono::seconds(20)));
  }
  const auto begun = std::chrono::steady_clock::now();
  std::vector<Trial*> byMoment;
  for (Trial& t : trials) byMoment.push_back(&t);
  std::sort(byMoment.begin(), byMoment.end(),
            [](const Trial* a, const Trial* b) { return a->after < b->after; });
  for (Trial* t : byMoment) {
    std::this_thread::sleep_until(begun + t->after);
    kill(t->child->pid(), t->sig);
  }
  for (Trial& t : trials) {
    const test::TempDir& dir = *t.dir;
    const std::optional<int> status = t.child->waitFor(kRunTimeout);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + t.sig) << dir.read("output.txt");
    const std::string dump = dir.read("d.bin"), png = dir.read("s.png"), text = dir.read("t.txt");
    EXPECT_TRUE(dump == "old" || isWholeDump(dump)) << "signal " << t.sig << ": " << dump.size();
    EXPECT_TRUE(png == "old" || isWholePng(png)) << "signal " << t.sig << ": " << png.size();
    EXPECT_TRUE(text == "old" || isWholeText(text)) << "signal " << t.sig;
    // Caught signals end the run between commands: nothing is left half made.
    if (t.sig != SIGKILL) {
      EXPECT_TRUE(leftovers(dir.path()).empty()) << "signal " << t.sig;
    }
  }
}

TEST(HostOutputs, ASignalEndsAHeadlessRecordingWithAWholeGif) {
  const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  const unsigned seed = std::random_device{}();
  std::cout << "signal moments seed " << seed << "\n";
  std::mt19937 random(seed);
  for (int sig : kSignals) {
    test::TempDir dir;
    fs::create_directories(dir / "c");
    dir.write("s.vpc", "wait 4294967295s\n");
    ChildProcess child(
        {vornapcPath().string(), "--frontend", "headless", "--drive", "C=" + (dir / "c").string(),
         "--script", "s.vpc", "--run", "A:\\DEMO", "--record", "tubes.gif"},
        {}, -1, (dir / "output.txt").string(), dir.path().string());
    // The recording has begun (its file is there beside the target, being written).
    ASSERT_TRUE(test_frontend::eventually([&] { return !leftovers(dir.path()).empty(); },
                                          std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
    kill(child.pid(), sig);
    const std::optional<int> status = child.waitFor(kRunTimeout);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + sig) << dir.read("output.txt");
    const test_gif::ReadGif gif = test_gif::readGif((dir / "tubes.gif").string());
    EXPECT_TRUE(gif.ok) << "signal " << sig;
    EXPECT_EQ(gif.width, 320);
    EXPECT_TRUE(leftovers(dir.path()).empty());
  }
}

// Under the real clock the run sleeps through a long wait: the signal ends the sleep.
TEST(HostOutputs, ASignalEndsARealClockHeadlessRunInItsSleep) {
  test::TempDir dir;
  fs::create_directories(dir / "c");
  dir.write("s.vpc", "text t.txt\nwait 3600s\n");
  ChildProcess child({vornapcPath().string(), "--frontend", "headless", "--clock", "real",
                      "--drive", "C=" + (dir / "c").string(), "--script", "s.vpc"},
                     {}, -1, (dir / "output.txt").string(), dir.path().string());
  ASSERT_TRUE(test_frontend::eventually([&] { return fs::exists(dir / "t.txt"); },
                                        std::chrono::seconds(20)));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(child.pid(), SIGTERM);
  EXPECT_EQ(child.waitFor(std::chrono::seconds(10)), 128 + SIGTERM) << dir.read("output.txt");
}

}  // namespace
