#pragma once
// Directories, deleting, renaming and attributes.
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/dos/core.h"
#include "machine/dos/files.h"

namespace machine::dos {

namespace attribute {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kVolume = 0x08;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
}  // namespace attribute

// The attributes DOS reports for a host entry; every file counts as not yet backed up.
uint8_t attributesOf(const HostEntry& entry);

uint16_t makeDirectory(DosCore& core, std::string_view path);
uint16_t removeDirectory(DosCore& core, std::string_view path);
uint16_t changeDirectory(DosCore& core, std::string_view path);
// The current directory of drive (0 = default, 1 = A:) without drive or leading backslash.
Outcome currentDirectory(DosCore& core, uint8_t drive, std::string& text);
uint16_t deleteFile(DosCore& core, std::string_view path);
uint16_t renameFile(DosCore& core, std::string_view from, std::string_view to);
Outcome getAttributes(DosCore& core, std::string_view path);
uint16_t setAttributes(DosCore& core, std::string_view path, uint16_t attributes);

}  // namespace machine::dos
