// Hostile DOS paths against a drive whose links and directories a racing thread swaps all the
// time (links out, absolute and relative, links inside, real directories and files): after
// every batch of operations nothing outside the drive's directory has changed. Bounded and
// seeded for the suite; a longer run by hand (README.md):
//   VPC_FUZZ_ITERATIONS=1000000 VPC_FUZZ_SEED=7 build-asan/tests/test_machine
//       --gtest_filter='PathConfinementFuzz.*'
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <thread>

#include "machine/pc/pc.h"
#include "tests/machine/dos_fixture.h"

namespace {

using namespace dostest;

uint64_t fromEnvironment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != 0 ? std::strtoull(text, nullptr, 10) : fallback;
}

// Every entry below `root` with its type, permission bits and content.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string value = std::to_string(st.st_mode) + ":" + std::to_string(st.st_size);
    if (S_ISREG(st.st_mode)) value += ":" + readHostFile(e.path());
    entries[fs::relative(e.path(), root).string()] = value;
  }
  return entries;
}

// Swaps what the names SWAP, A\SWAP and A\B stand for until told to stop: each name trades
// places, in one atomic exchange, with one of its stand-ins (a real directory holding files
// named as the canaries, links out, absolute and relative, to the canaries' directory and to a
// canary, a link inside, a file). Every target lies in the test's own directories, so an
// escape could only ever harm the canaries.
class LinkSwapper {
 public:
  LinkSwapper(const fs::path& top, uint32_t seed) : random_(seed) {
    const fs::path drive = top / "c", outside = top / "OUTSIDE", staging = top / "staging";
    const std::pair<fs::path, std::string> targets[] = {
        {drive / "SWAP", ".."}, {drive / "A" / "SWAP", "../.."}, {drive / "A" / "B", "../.."}};
    int n = 0;
    for (const auto& entry : targets) {
      const fs::path& target = entry.first;
      const std::string& up = entry.second;  // a plain name: clang 14 captures no bindings
      Target t{target, {}};
      auto stand = [&](auto make) {
        const fs::path p = staging / std::to_string(n++);
        make(p);
        t.standIns.push_back(p);
      };
      stand([&](const fs::path& p) {
        writeHostFile(p / "CANARY.TXT", "inside copy");
        writeHostFile(p / "DIR" / "CANARY2.TXT", "inside copy");
      });
      stand([&](const fs::path& p) { fs::create_directory_symlink(outside, p); });
      stand([&](const fs::path& p) { fs::create_directory_symlink(up + "/OUTSIDE", p); });
      stand([&](const fs::path& p) { fs::create_symlink(outside / "CANARY.TXT", p); });
      stand([&](const fs::path& p) { fs::create_directory_symlink(drive / "A", p); });
      stand([&](const fs::path& p) { writeHostFile(p, "inside"); });
      if (!fs::exists(fs::symlink_status(target))) fs::create_directory(target);
      targets_.push_back(std::move(t));
    }
    thread_ = std::thread([this] { run(); });
  }
  ~LinkSwapper() {
    stop_ = true;
    thread_.join();
  }
  uint64_t swaps() const { return swaps_; }

 private:
  struct Target {
    fs::path name;
    std::vector<fs::path> standIns;
  };
  void run() {
    while (!stop_) {
      const Target& t = targets_[random_() % targets_.size()];
      const fs::path& standIn = t.standIns[random_() % t.standIns.size()];
      if (::renameat2(AT_FDCWD, t.name.c_str(), AT_FDCWD, standIn.c_str(), RENAME_EXCHANGE) == 0) {
        ++swaps_;
      }
    }
  }

  std::mt19937 random_;
  std::vector<Target> targets_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> swaps_{0};
  std::thread thread_;
};

class PathConfinementFuzz : public ::testing::Test {
 protected:
  PathConfinementFuzz() {
    writeHostFile(top.path() / "OUTSIDE" / "CANARY.TXT", "canary");
    writeHostFile(top.path() / "OUTSIDE" / "DIR" / "CANARY2.TXT", "canary two");
    fs::create_directories(top.path() / "staging");
    writeHostFile(drive() / "FILE.TXT", "inside");
    writeHostFile(drive() / "A" / "B" / "DEEP.TXT", "deep");
    fs::create_directory_symlink(top.path() / "OUTSIDE", drive() / "OUT");
    fs::create_symlink("../OUTSIDE/CANARY.TXT", drive() / "REL.TXT");
    machine::DriveConfig c;
    c.letter = 'C';
    c.hostDirectory = drive();
    system.dos.addDrive(c);
    system.powerOn();
    m.cpu().ss = 0x8000;
    m.cpu().sp = 0xFFFE;
  }
  fs::path drive() const { return top.path() / "c"; }

  std::string hostilePath() {
    // Half the time a path that would reach a canary if a swapped name were followed.
    static const char* const kRacy[] = {"C:\\SWAP\\CANARY.TXT",
                                        "SWAP\\DIR\\CANARY2.TXT",
                                        "C:\\A\\SWAP\\CANARY.TXT",
                                        "C:\\A\\B\\CANARY.TXT",
                                        "A\\B\\DIR\\CANARY2.TXT",
                                        "C:\\SWAP\\NEW.TXT",
                                        "C:\\A\\B\\DIR\\NEW",
                                        "C:\\SWAP",
                                        "C:\\A\\SWAP",
                                        "C:\\A\\B\\DIR",
                                        "C:\\SWAP\\DIR"};
    if (random() % 2) return kRacy[random() % std::size(kRacy)];
    static const char* const kParts[] = {"SWAP", "A",        "B",           "DEEP.TXT",
                                         "..",   ".",        "...",         "CANARY.TXT",
                                         "DIR",  "OUT",      "CANARY2.TXT", "REL.TXT",
                                         "NEW",  "FILE.TXT", "*.*",         "CON",
                                         "NUL",  "OUTSIDE",  "c",           "LONGNAMEOFTHINGS.TXTS",
                                         "A B",  "NEW.TXT",  "?????"};
    static const char* const kStarts[] = {"", "\\", "C:", "C:\\", "C:..\\", "..\\..\\", "/"};
    std::string path = kStarts[random() % std::size(kStarts)];
    const int parts = 1 + int(random() % 5);
    for (int i = 0; i < parts; ++i) {
      if (i > 0) path += random() % 8 == 0 ? "/" : "\\";
      path += kParts[random() % std::size(kParts)];
    }
    return path;
  }

  Regs call(uint8_t ah, uint8_t al, const std::string& path, uint16_t cx = 0,
            const std::string& second = "") {
    Regs r;
    r.setAh(ah);
    r.setAl(al);
    r.cx = cx;
    r.bx = uint16_t(random() % 8);
    r = test::dos::pathCall(m, r, path, second);
    if (!r.carry()) ++succeeded;
    return r;
  }

  Regs handleCall(uint8_t ah, uint8_t al, uint16_t handle, uint16_t cx) {
    Regs r;
    r.setAh(ah);
    r.setAl(al);
    r.bx = handle;
    r.cx = cx;
    r.ds = kBuffer.segment;
    r.dx = kBuffer.offset;
    return m.interrupt(0x21, r);
  }

  void oneOperation() {
    const std::string path = hostilePath();
    switch (random() % 12) {
      case 0:
      case 1: {  // open, then read or write through the handle
        const Regs r = call(0x3D, uint8_t(random() % 3), path);
        if (r.carry()) return;
        m.memory().copyIn(kBuffer, "ESCAPED", 7);
        handleCall(random() % 2 ? 0x3F : 0x40, 0, r.ax, 7);
        handleCall(0x3E, 0, r.ax, 0);
        return;
      }
      case 2: {  // create and write
        const Regs r = call(0x3C, 0, path, uint16_t(random() % 2));
        if (r.carry()) return;
        m.memory().copyIn(kBuffer, "ESCAPED", 7);
        handleCall(0x40, 0, r.ax, 7);
        handleCall(0x3E, 0, r.ax, 0);
        return;
      }
      case 3:
        call(0x41, 0, path);
        return;
      case 4:
        call(0x56, 0, path, 0, hostilePath());
        return;
      case 5:
        call(0x39, 0, path);
        return;
      case 6:
        call(0x3A, 0, path);
        return;
      case 7:
        call(0x3B, 0, path);
        return;
      case 8:  // set read-only, or clear it
        call(0x43, 1, path, uint16_t(random() % 2));
        return;
      case 9:
        if (!call(0x4E, 0, path, 0x16).carry()) call(0x4F, 0, "");
        return;
      case 10:
        call(0x60, 0, path);
        return;
      default:
        call(0x43, 0, path);
        return;
    }
  }

  TempDir top;
  std::mt19937 random{uint32_t(fromEnvironment("VPC_FUZZ_SEED", 1))};
  machine::Pc system{test::virtualClock()};
  machine::Machine& m = system.machine;
  uint64_t succeeded = 0;  // path calls DOS carried out
};

TEST_F(PathConfinementFuzz, RacingLinksNeverLetAPathOutOfTheDrive) {
  const uint64_t operations = fromEnvironment("VPC_FUZZ_ITERATIONS", 4000);
  constexpr uint64_t kBatch = 100;
  const auto outsideBefore = snapshot(top.path() / "OUTSIDE");
  uint64_t escapes = 0, done = 0;
  uint64_t swaps = 0;
  {
    LinkSwapper swapper(top.path(), uint32_t(random()));
    while (done < operations) {
      for (uint64_t i = 0; i < kBatch && done < operations; ++i, ++done) oneOperation();
      // The canaries, and nothing new beside the drive.
      const bool same =
          snapshot(top.path() / "OUTSIDE") == outsideBefore &&
          std::distance(fs::directory_iterator(top.path()), fs::directory_iterator{}) == 3 &&
          std::distance(fs::directory_iterator(top.path() / "staging"), fs::directory_iterator{}) ==
              18;
      if (!same) {
        ++escapes;
        ADD_FAILURE() << "something outside the drive changed by operation " << done;
        break;
      }
    }
    swaps = swapper.swaps();
  }
  std::cout << "path confinement fuzz: " << done << " operations, " << swaps << " link swaps, "
            << succeeded << " path calls carried out, " << escapes << " escapes\n";
  EXPECT_EQ(escapes, 0u);
  EXPECT_GT(swaps, 0u);
  EXPECT_GT(succeeded, operations / 20) << "the paths must reach the drive, not only fail";
}

}  // namespace
