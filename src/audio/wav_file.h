// Rendered sound to a WAV file (32-bit float, interleaved), for listening to
// and measuring what the game plays.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace pm {

// False, with `error` set, when the file cannot be written whole.
bool write_wav(const std::filesystem::path& path, std::span<const float> interleaved, int channels, int rate,
               std::string& error);

}  // namespace pm
