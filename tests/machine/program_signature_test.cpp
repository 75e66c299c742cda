// DOS executables that vornapc knows by the signature in their data group, whatever their
// file is called; any other MZ file is refused with DOS's "invalid format".
#include "machine/program_signature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "machine/programs.h"
#include "tests/machine/dos_fixture.h"

namespace {

using namespace dostest;

constexpr FarPtr kTail{kScratch, 0x0500};
constexpr FarPtr kBlock{kScratch, 0x0600};

// A small-model MZ file as the DOS build writes it: a 32-byte header, `codeBytes` of code,
// then at the next paragraph the data group starting with `data`.
std::vector<uint8_t> executable(size_t codeBytes, const std::vector<uint8_t>& data) {
  // Made at its whole size at once: GCC 12 at -O3 reads a false overrun into growing it.
  const size_t dataAt = 32 + (codeBytes + 15) / 16 * 16;
  std::vector<uint8_t> file(dataAt + data.size(), 0x90);
  std::fill(file.begin(), file.begin() + 32, uint8_t(0));
  std::copy(data.begin(), data.end(), file.begin() + std::ptrdiff_t(dataAt));
  file[0] = 'M';
  file[1] = 'Z';
  file[8] = 2;  // header paragraphs
  const size_t size = file.size();
  file[2] = uint8_t(size % 512);
  file[3] = uint8_t(size % 512 >> 8);
  file[4] = uint8_t((size + 511) / 512);
  file[5] = uint8_t((size + 511) / 512 >> 8);
  return file;
}

std::vector<uint8_t> signatureOf(const char* name) {
  const machine::ProgramSignature s = machine::programSignature(name);
  std::vector<uint8_t> bytes(sizeof s + 4, 'd');
  std::memcpy(bytes.data(), &s, sizeof s);
  return bytes;
}

TEST(ProgramSignature, NamesTheProgramOnlyWhereTheDataGroupStartsWithinTheImage) {
  std::vector<uint8_t> shifted = signatureOf("DEMO");
  shifted.insert(shifted.begin(), 4, 0);  // not at a paragraph boundary
  std::vector<uint8_t> pastImage = executable(100, signatureOf("DEMO"));
  pastImage[4] = 1;  // one page: the signature lies beyond the image the header describes
  pastImage[2] = 0x90;
  std::vector<uint8_t> cut = executable(100, signatureOf("DEMO"));
  cut.resize(cut.size() - 18);  // the file ends inside the signature
  std::vector<uint8_t> badLastPage = executable(100, signatureOf("DEMO"));
  badLastPage[3] = 2;  // 512 or more bytes in the last page
  std::vector<uint8_t> noPages = executable(100, signatureOf("DEMO"));
  noPages[4] = noPages[5] = 0;
  std::vector<uint8_t> badName = signatureOf("DE MO");
  std::vector<uint8_t> zm = executable(0, signatureOf("INSTALL"));
  zm[0] = 'Z';
  zm[1] = 'M';
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"after the code", executable(1234, signatureOf("SETVORNA")), "SETVORNA"},
      {"after a large code segment", executable(0xFFF0, signatureOf("VORNA")), "VORNA"},
      {"ZM", zm, "INSTALL"},
      {"no signature", executable(100, {'d', 'a', 't', 'a'}), std::nullopt},
      {"not at a paragraph", executable(100, shifted), std::nullopt},
      {"past the image", pastImage, std::nullopt},
      {"cut short", cut, std::nullopt},
      {"bad last page", badLastPage, std::nullopt},
      {"no pages", noPages, std::nullopt},
      {"a blank in the name", executable(100, badName), std::nullopt},
      {"a bare header", {'M', 'Z', 0, 0}, std::nullopt},
      {"an image file", machine::programImageFile("DEMO"), "DEMO"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(machine::programNameInImage(c.file), c.name) << c.what;
  }
}

TEST(ProgramSignature, ADosExecutableRunsItsTwinWhateverItIsCalled) {
  DosMachine pc;
  std::vector<std::string> ran;
  pc.m.programs().add(
      {"SETVORNA", 0x40, [&](machine::ProgramLaunch& l) { ran.push_back(l.path); }});
  const std::vector<uint8_t> file = executable(0x3000, signatureOf("SETVORNA"));
  writeHostFile(pc.cDir.path() / "RENAMED.EXE", std::string(file.begin(), file.end()));
  const std::vector<uint8_t> other = executable(0x3000, signatureOf("NOSUCH"));
  writeHostFile(pc.cDir.path() / "OTHER.EXE", std::string(other.begin(), other.end()));
  const std::vector<uint8_t> plain = executable(0x3000, {'d', 'a', 't', 'a'});
  writeHostFile(pc.cDir.path() / "PLAIN.EXE", std::string(plain.begin(), plain.end()));

  struct Case {
    const char* path;
    uint16_t error;
  };
  for (const Case c :
       {Case{"C:\\RENAMED.EXE", 0}, Case{"C:\\OTHER.EXE", 0x0B}, Case{"C:\\PLAIN.EXE", 0x0B}}) {
    pc.put(kName, c.path);
    Regs r;
    r.ax = 0x4B00;
    r.ds = kName.segment;
    r.dx = kName.offset;
    r.es = kBlock.segment;
    r.bx = kBlock.offset;
    pc.m.memory().write16(kBlock, 0);
    pc.m.memory().writeFar(kBlock.plus(2), kTail);
    pc.m.memory().write8(kTail, 0);
    pc.m.memory().write8(kTail.plus(1), 0x0D);
    const Regs out = pc.dos(r);
    EXPECT_EQ(out.carry() ? out.ax : 0, c.error) << c.path;
  }
  EXPECT_EQ(ran, std::vector<std::string>{"C:\\RENAMED.EXE"});
}

}  // namespace
