// Writes a small-model DOS executable (MZ) from the ELF image ld.lld links with
// dos/runtime/dos.ld: the code (.text, CS:0000), at the next paragraph the far constants
// (.far), then at the next paragraph the data group's initial bytes (.data), with room for .bss and
// .stack given as the minimum allocation, SS:SP at the data group's top, and one relocation for
// each word .mzreloc names (the data group's segment, fixed up by DOS at load). Prints the sizes,
// and writes them to SIZES when given. Usage: mzwrite IN.elf OUT.EXE [SIZES]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Thrown by the readers and by writeMz for input or output that cannot be used; main prints the
// message, removes the output file and returns 1.
struct Failure {
  std::string message;
};

// Builds the word byte by byte, lowest first, so the result does not depend on the host's byte
// order: 34 12 00 00 gives 0x1234. The length check comes first because operator[] has none.
uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) throw Failure{"the ELF file is cut short"};
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
uint16_t read16(const std::vector<uint8_t>& b, size_t at) {
  if (at + 2 > b.size()) throw Failure{"the ELF file is cut short"};
  return uint16_t(b[at] | b[at + 1] << 8);
}

// The fields of an ELF section header that are read here. The name starts as a decimal offset and
// becomes text in readElf's second pass.
struct Section {
  std::string name;
  uint32_t type = 0, addr = 0, offset = 0, size = 0, link = 0, entsize = 0;
};

// A section of this type takes room in memory but has no bytes in the file.
constexpr uint32_t kNoBits = 8;
constexpr uint32_t kSymTab = 2;

// The whole file in memory with its section table. Sections hold offsets into bytes, so contents()
// and symbol() need both members from the same file; a pointer from find() lasts only as long as
// the sections vector is left alone.
struct Elf {
  std::vector<uint8_t> bytes;
  std::vector<Section> sections;
  uint32_t entry = 0;

  const Section* find(const std::string& name) const {
    for (const Section& s : sections)
      if (s.name == name) return &s;
    return nullptr;
  }
  std::vector<uint8_t> contents(const Section& s) const {
    // A section without file bytes gives an empty vector even when its size is not zero, so size
    // and contents(s).size() may differ.
    if (s.type == kNoBits) return {};
    // Added in 64 bits: two 32-bit values could wrap round and pass the check.
    if (uint64_t{s.offset} + s.size > bytes.size())
      throw Failure{"section " + s.name + " lies past the file's end"};
    return {bytes.begin() + s.offset, bytes.begin() + s.offset + s.size};
  }
  // Returns a symbol's value, or nothing when there is no symbol table or no such name. The symbol
  // table's link is the index of the section holding its names, checked before it is used.
  std::optional<uint32_t> symbol(const std::string& name) const {
    const Section* symtab = nullptr;
    for (const Section& s : sections)
      if (s.type == kSymTab) symtab = &s;
    if (!symtab || symtab->link >= sections.size()) return std::nullopt;
    const Section& strtab = sections[symtab->link];
    // A 32-bit symbol entry is 16 bytes: the name's offset in the string table comes first, the
    // value 4 bytes in.
    for (uint32_t at = symtab->offset; at + 16 <= symtab->offset + symtab->size; at += 16) {
      const uint32_t nameAt = strtab.offset + read32(bytes, at);
      if (nameAt >= bytes.size()) continue;
      // The bound is what remains of the file, so a name without a terminator is not read past the
      // end.
      if (std::strncmp(reinterpret_cast<const char*>(&bytes[nameAt]), name.c_str(),
                       bytes.size() - nameAt) == 0)
        return read32(bytes, at + 4);
    }
    return std::nullopt;
  }
};

// Checks the ELF header, then fills the section table in two passes: the section that holds the
// names can stand anywhere in the table, so names are looked up only once every header is read.
Elf readElf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path};
  Elf elf;
  elf.bytes.assign(std::istreambuf_iterator<char>(in), {});
  const auto& b = elf.bytes;
  // The size is tested first, since the magic and bytes 4 (32-bit) and 5 (little-endian) are read
  // without read16's check.
  if (b.size() < 52 ||
      std::memcmp(b.data(),
                  "\x7f"
                  "ELF",
                  4) != 0 ||
      b[4] != 1 || b[5] != 1)
    throw Failure{path + " is not a little-endian 32-bit ELF file"};
  if (read16(b, 18) != 3) throw Failure{path + " is not an i386 ELF file"};
  elf.entry = read32(b, 24);
  const uint32_t shoff = read32(b, 32);
  const uint16_t shentsize = read16(b, 46), shnum = read16(b, 48), shstrndx = read16(b, 50);
  // The fields read below lie within 40 bytes; longer entries are fine, as the loop steps by
  // shentsize. An empty table fails here too, because no index is below 0.
  if (shentsize < 40 || shstrndx >= shnum) throw Failure{path + " has no usable section table"};
  for (uint16_t i = 0; i < shnum; ++i) {
    const size_t at = shoff + size_t{i} * shentsize;
    Section s;
    s.name = std::to_string(read32(b, at));  // the name's offset for now
    s.type = read32(b, at + 4);
    s.addr = read32(b, at + 12);
    s.offset = read32(b, at + 16);
    s.size = read32(b, at + 20);
    s.link = read32(b, at + 24);
    s.entsize = read32(b, at + 36);
    elf.sections.push_back(s);
  }
  const Section& names = elf.sections[shstrndx];
  for (Section& s : elf.sections) {
    // Turns the offset kept as text back into a number. The loop also replaces the name of the
    // section that names refers to, but only its offset is used.
    const size_t at = names.offset + std::stoul(s.name);
    if (at >= b.size()) throw Failure{path + ": a section name lies past the file's end"};
    s.name = std::string(reinterpret_cast<const char*>(&b[at]),
                         strnlen(reinterpret_cast<const char*>(&b[at]), b.size() - at));
  }
  return elf;
}

// Stores the low 16 bits, low byte first, and drops the rest. There is no bounds check: the caller
// must have sized out to hold both bytes.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = uint8_t(value);
  out[at + 1] = uint8_t(value >> 8);
}

std::string withCommas(uint32_t n) {
  const std::string digits = std::to_string(n);
  std::string s;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one at i = 1 (six
    // left) and i = 4 (three left), giving 1,234,567. The test of i keeps 123 from starting with
    // one.
    if (i != 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

// Reads and checks everything before it opens the output, then builds the file in memory and
// writes it in one go. Problems leave as exceptions; the return value is 0.
int writeMz(const std::string& inPath, const std::string& outPath, const std::string& sizesPath) {
  const Elf elf = readElf(inPath);
  const Section* text = elf.find(".text");
  const Section* data = elf.find(".data");
  const Section* bss = elf.find(".bss");
  const Section* stack = elf.find(".stack");
  if (!text || !stack) throw Failure{inPath + " has no .text or no .stack: not linked with dos.ld"};

  const Section* far = elf.find(".far");
  const std::vector<uint8_t> code = elf.contents(*text);
  const std::vector<uint8_t> farBytes = far ? elf.contents(*far) : std::vector<uint8_t>{};
  const std::vector<uint8_t> initial = data ? elf.contents(*data) : std::vector<uint8_t>{};
  // Sizes are rounded up to 16-byte paragraphs, as a segment can start only on one: 100 bytes of
  // code take 7 paragraphs, 20 bytes of far constants 2 more, so the data group starts at
  // paragraph 9, byte 144.
  const uint32_t farParagraph = (uint32_t(code.size()) + 15) / 16;
  const uint32_t dataParagraph = farParagraph + (uint32_t(farBytes.size()) + 15) / 16;
  // The stack's address counts from the data group's start, so its end is both the group's size
  // and the first SP.
  const uint32_t groupTop = stack->addr + stack->size;
  if (code.size() > 0x10000) throw Failure{"the code does not fit one 64 KB segment"};
  if (groupTop > 0x10000) throw Failure{"the data group does not fit 64 KB"};
  // The linked code relies on the linker's paragraph and the file is laid out by the one computed
  // here; if they differed, the program would look for its data in the wrong place.
  if (const auto para = elf.symbol("__data_para"); !para || *para != dataParagraph)
    throw Failure{"the linker put the data group elsewhere than at paragraph " +
                  std::to_string(dataParagraph)};

  std::vector<uint32_t> fixups;
  if (const Section* relocs = elf.find(".mzreloc")) {
    const std::vector<uint8_t> r = elf.contents(*relocs);
    for (size_t at = 0; at + 4 <= r.size(); at += 4) {
      const uint32_t offset = read32(r, at);
      // The whole 16-bit word must lie in the code: with 100 bytes, 98 is the last offset
      // accepted.
      if (offset + 2 > code.size()) throw Failure{"a relocation lies outside the code"};
      fixups.push_back(offset);
    }
  }

  // The header's size is stored in paragraphs, so the fixed 0x1C bytes and 4 for each relocation
  // are rounded up: one relocation fits in 32 bytes, two need 48.
  const uint32_t headerBytes = (0x1C + uint32_t(fixups.size()) * 4 + 15) / 16 * 16;
  const uint32_t imageBytes = dataParagraph * 16 + uint32_t(initial.size());
  const uint32_t fileBytes = headerBytes + imageBytes;
  // What the group needs beyond the bytes in the file; DOS must allocate it after the image.
  const uint32_t extraBytes = groupTop - uint32_t(initial.size());
  std::vector<uint8_t> out(fileBytes, 0);
  out[0] = 'M';
  out[1] = 'Z';
  // The bytes used in the last 512-byte page, then the number of pages, the last one included:
  // 1000 bytes give 488 and 2. A remainder of 0 means the last page is full.
  put16(out, 0x02, fileBytes % 512);
  put16(out, 0x04, (fileBytes + 511) / 512);
  put16(out, 0x06, uint32_t(fixups.size()));
  put16(out, 0x08, headerBytes / 16);
  put16(out, 0x0A, (extraBytes + 15) / 16);  // bss and stack
  put16(out, 0x0C, 0xFFFF);                  // and all memory DOS has, as usual
  put16(out, 0x0E, dataParagraph);           // SS, relocated by DOS
  put16(out, 0x10, groupTop & 0xFFFF);       // SP: 0 for a group of 64 KB
  put16(out, 0x14, elf.entry);
  put16(out, 0x16, 0);
  // The relocation table follows the fixed header directly, which is where the loop below writes
  // it.
  put16(out, 0x18, 0x1C);
  for (size_t i = 0; i < fixups.size(); ++i) {
    put16(out, 0x1C + i * 4, fixups[i]);
    // The segment half is 0, as the code starts the load image and offsets count from there.
    put16(out, 0x1C + i * 4 + 2, 0);
  }
  // The gaps that rounding leaves between the parts keep the zeros out was filled with.
  std::copy(code.begin(), code.end(), out.begin() + headerBytes);
  std::copy(farBytes.begin(), farBytes.end(), out.begin() + headerBytes + farParagraph * 16);
  std::copy(initial.begin(), initial.end(), out.begin() + headerBytes + dataParagraph * 16);

  std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  // Closing flushes the stream, so a write that fails only then still shows in the test below.
  file.close();
  if (!file) throw Failure{"cannot write " + outPath};

  const uint32_t bssBytes = bss ? bss->size : 0;
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
  // name.
  std::string name = outPath.substr(outPath.find_last_of('/') + 1);
  char line[256];
  std::snprintf(line, sizeof line,
                "%s: code %s bytes, far constants %s bytes, data group %s bytes (constants and "
                "data %s, bss %s, stack %s), file %s bytes\n",
                name.c_str(), withCommas(uint32_t(code.size())).c_str(),
                withCommas(uint32_t(farBytes.size())).c_str(), withCommas(groupTop).c_str(),
                withCommas(uint32_t(initial.size())).c_str(), withCommas(bssBytes).c_str(),
                withCommas(stack->size).c_str(), withCommas(fileBytes).c_str());
  std::fputs(line, stdout);
  if (!sizesPath.empty()) {
    std::ofstream sizes(sizesPath, std::ios::trunc);
    sizes << line;
    if (!sizes) throw Failure{"cannot write " + sizesPath};
  }
  return 0;
}

}  // namespace

// Returns 0 for success or help, 1 for a failed conversion and 2 for wrong arguments.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::puts(
        "usage: mzwrite IN.elf OUT.EXE [SIZES]\n"
        "Writes a DOS executable from an ELF image linked with dos/runtime/dos.ld.");
    return 0;
  }
  if (argc != 3 && argc != 4) {
    std::fputs("usage: mzwrite IN.elf OUT.EXE [SIZES]\n", stderr);
    return 2;
  }
  try {
    return writeMz(argv[1], argv[2], argc == 4 ? argv[3] : "");
  } catch (const Failure& f) {
    std::fprintf(stderr, "mzwrite: %s\n", f.message.c_str());
    // Done even when the failure came before the output was opened, so an OUT.EXE from an earlier
    // run does not pass for the result of this one.
    std::remove(argv[2]);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mzwrite: %s: %s\n", argv[1], e.what());
    std::remove(argv[2]);
    return 1;
  }
}
