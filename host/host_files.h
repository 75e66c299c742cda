#pragma once
// Whole host files in and out, for the files scripts write.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace host {

// Throws std::runtime_error naming the file and the reason.
void writeHostFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);
void writeHostFile(const std::filesystem::path& file, std::string_view text);
std::vector<uint8_t> readHostFile(const std::filesystem::path& file);

}  // namespace host
