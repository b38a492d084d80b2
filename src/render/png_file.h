// Writing a picture as a PNG file, to look at pictures and screenshots.
#pragma once

#include <filesystem>
#include <string>

#include "render/picture.h"

namespace pm {

// Writes `picture` to `path` as an 8-bit RGBA PNG. False with `error` set
// (when given) if the picture is empty or malformed or the file cannot be written.
bool write_png(const Picture& picture, const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace pm
