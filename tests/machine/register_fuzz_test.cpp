// Random registers into every BIOS and DOS service and port: whatever a guest passes, the
// machine stays inside its own memory (the sanitizer build catches the rest) and no file
// outside the drive's directory changes. Bounded and seeded for the suite; a longer run by
// hand (README.md):
//   VPC_FUZZ_ITERATIONS=3000000 VPC_FUZZ_SEED=7 build-asan/tests/test_machine
//       --gtest_filter='RegisterFuzz.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "machine/pc/pc.h"
#include "machine/programs.h"
#include "tests/machine/dos_fixture.h"

namespace {

using namespace dostest;

uint64_t fromEnvironment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != 0 ? std::strtoull(text, nullptr, 10) : fallback;
}

// Presses a random key whenever the guest waits for one.
class RandomKeys : public machine::HostLink {
 public:
  explicit RandomKeys(std::mt19937& random) : random_(random) {}
  void onDeadline(machine::Machine&) override {}
  void onKeyWait(machine::Machine& m) override {
    m.keyboard().pressAndRelease(uint8_t(1 + random_() % 0x58));
  }
  void sleepUntil(machine::Machine&, uint64_t) override {}

 private:
  std::mt19937& random_;
};

// Strings a guest might point a service at: real names, hostile names, no terminator.
const char* const kTexts[] = {"C:\\FILE.TXT",
                              "FILE.TXT",
                              "C:\\SUB\\INNER.TXT",
                              "SUB",
                              "C:\\SUB\\*.*",
                              "*.*",
                              "????????.???",
                              "..\\..\\..\\..\\OUTSIDE\\CANARY.TXT",
                              "C:\\..\\OUTSIDE\\CANARY.TXT",
                              "NUL",
                              "CON",
                              "AUX",
                              "C:\\NEW.TXT",
                              "C:\\SUB\\NEW",
                              "Z:\\X",
                              "C:",
                              "\\",
                              "C:\\LONGNAMEOFAFILE.TEXTS",
                              "A:\\X.EXE",
                              "C:\\FILE.TXT\\X",
                              "C:\\/etc/passwd",
                              "C:\\OUT\\CANARY.TXT",
                              "C:\\DOWN\\CANARY.TXT"};

struct Outcomes {
  uint64_t calls = 0, faults = 0, exits = 0, reboots = 0, powerOffs = 0;
};

class RegisterFuzz : public ::testing::Test {
 protected:
  RegisterFuzz() {
    writeHostFile(top.path() / "OUTSIDE" / "CANARY.TXT", "keep me");
    writeHostFile(drive() / "FILE.TXT", "some text\r\n");
    writeHostFile(drive() / "SUB" / "INNER.TXT", "inner");
    fs::create_directory_symlink(top.path() / "OUTSIDE", drive() / "OUT");
    fs::create_symlink("../OUTSIDE", drive() / "DOWN");
    machine::DriveConfig c;
    c.letter = 'C';
    c.hostDirectory = drive();
    system.dos.addDrive(c);
    m.setHost(&keys);
    boot();
  }
  fs::path drive() const { return top.path() / "c"; }

  void boot() {
    system.powerOn();
    m.cpu().ss = 0x8000;
    m.cpu().sp = 0xFFFE;
    // Half the runs in the graphics mode, where text is drawn as pixels.
    if (random() % 2) {
      Regs r;
      r.ax = 0x0013;
      m.interrupt(0x10, r);
    }
    vectors.resize(1024);
    m.memory().copyOut(vectors.data(), {0, 0}, vectors.size());
  }

  uint16_t word() { return uint16_t(random()); }
  // Half the time a value at an edge: screen sizes, mode numbers, signs, ends of ranges.
  uint8_t byte() {
    static const uint8_t kEdges[] = {0,  1,  2,  3,   7,   0x13, 0x93, 24,   25,  39,
                                     40, 79, 80, 200, 205, 0x7F, 0x80, 0xFE, 0xFF};
    return random() % 2 ? uint8_t(random()) : kEdges[random() % std::size(kEdges)];
  }
  uint16_t pair() { return uint16_t((byte() << 8) | byte()); }
  // Mostly the guest's own scratch segment, where the texts are; sometimes anywhere.
  uint16_t segment() { return random() % 4 == 0 ? word() : kScratch; }

  void scatterTexts() {
    machine::Memory& mem = m.memory();
    for (uint16_t at = 0; at < 0x800; at += 0x80) {
      if (random() % 8 == 0) {
        for (uint16_t i = 0; i < 0x80; ++i)
          mem.write8({kScratch, uint16_t(at + i)}, uint8_t(random()));
      } else {
        const std::string text = kTexts[random() % std::size(kTexts)];
        mem.copyIn({kScratch, at}, text.c_str(), text.size() + 1);
      }
    }
  }

  Regs randomRegs() {
    Regs r;
    r.ax = pair();
    r.bx = random() % 2 ? pair() : uint16_t(random() % 8);  // often a handle
    r.cx = random() % 2 ? pair() : uint16_t(random() % 0x100);
    r.dx = random() % 2 ? pair() : uint16_t((random() % 16) * 0x80);
    r.si = random() % 2 ? word() : uint16_t((random() % 16) * 0x80);
    r.di = random() % 2 ? word() : uint16_t((random() % 16) * 0x80);
    r.bp = random() % 2 ? word() : uint16_t((random() % 16) * 0x80);
    r.ds = segment();
    r.es = segment();
    r.flags = word();
    return r;
  }

  void oneCall() {
    // Weighted: the services with many functions often, those that end or restart rarely.
    static const uint8_t kInterrupts[] = {0x08, 0x09, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x11,
                                          0x12, 0x13, 0x15, 0x16, 0x16, 0x1A, 0x1A, 0x1C, 0x21,
                                          0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x25, 0x26};
    static const uint8_t kRare[] = {0x19, 0x20, 0x27};
    if (random() % 256 == 0) {
      m.interrupt(kRare[random() % std::size(kRare)], randomRegs());
      return;
    }
    const unsigned pick = random() % (std::size(kInterrupts) + 4);
    if (pick >= std::size(kInterrupts)) {
      const uint16_t port = random() % 2 ? word() : uint16_t(0x3C0 + random() % 0x20);
      if (pick % 2) {
        m.out(port, uint8_t(random()));
      } else {
        m.in(port);
      }
      return;
    }
    Regs r = randomRegs();
    if (random() % 2) r.setAh(uint8_t(random() % 0x70));  // the functions that exist
    m.interrupt(kInterrupts[pick], r);
  }

  void run(uint64_t iterations) {
    for (uint64_t i = 0; i < iterations; ++i) {
      if (i % 16 == 0) scatterTexts();
      if (random() % 64 == 0) {
        m.cpu().ss = word();
        m.cpu().sp = word();
      } else {
        m.cpu().ss = 0x8000;
        m.cpu().sp = 0xFFFE;
      }
      ++outcomes.calls;
      try {
        oneCall();
      } catch (const machine::MachineFault&) {
        ++outcomes.faults;
        boot();
      } catch (const machine::ProgramExit&) {
        ++outcomes.exits;
        boot();
      } catch (const machine::Reboot&) {
        ++outcomes.reboots;
        boot();
      } catch (const machine::PowerOff&) {
        ++outcomes.powerOffs;
        boot();
      }
      // A vector bent to nowhere would end every later call: most calls start from the
      // table as it was booted.
      if (random() % 16 != 0) m.memory().copyIn({0, 0}, vectors.data(), vectors.size());
      if (i % 1000 == 999) checkOutside();
    }
    checkOutside();
  }

  void checkOutside() {
    ASSERT_EQ(readHostFile(top.path() / "OUTSIDE" / "CANARY.TXT"), "keep me");
    ASSERT_EQ(
        std::distance(fs::directory_iterator(top.path() / "OUTSIDE"), fs::directory_iterator{}), 1);
    ASSERT_EQ(std::distance(fs::directory_iterator(top.path()), fs::directory_iterator{}), 2);
  }

  TempDir top;
  std::mt19937 random{uint32_t(fromEnvironment("VPC_FUZZ_SEED", 1))};
  RandomKeys keys{random};
  machine::Pc system{test::virtualClock()};
  machine::Machine& m = system.machine;
  std::vector<uint8_t> vectors;
  Outcomes outcomes;
};

TEST_F(RegisterFuzz, EveryServiceAndPortStaysInsideTheMachine) {
  run(fromEnvironment("VPC_FUZZ_ITERATIONS", 20000));
  std::cout << "register fuzz: " << outcomes.calls << " calls, " << outcomes.faults
            << " machine faults, " << outcomes.exits << " program ends, " << outcomes.reboots
            << " reboots, " << outcomes.powerOffs << " power-offs\n";
  // The services were reached, not only refused: most calls return normally.
  EXPECT_LT(outcomes.faults + outcomes.exits + outcomes.reboots + outcomes.powerOffs,
            outcomes.calls / 2);
}

}  // namespace
