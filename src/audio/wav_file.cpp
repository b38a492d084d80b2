/*
 * Writes float samples as a WAV file: a 44-byte header, then the data, with every number split by
 * shifts into low byte first, whatever the host's byte order.
 */
#include "audio/wav_file.h"

#include <bit>
#include <cstdint>
#include <fstream>

namespace pm {

namespace {
void put32(std::ofstream& f, std::uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  f.write(b, 4);
}
void put16(std::ofstream& f, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  f.write(b, 2);
}
}  // namespace

bool write_wav(const std::filesystem::path& path, std::span<const float> interleaved, int channels, int rate,
               std::string& error) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    error = "cannot write " + path.string();
    return false;
  }
  const auto data_bytes = static_cast<std::uint32_t>(interleaved.size() * sizeof(float));
  const auto ch = static_cast<std::uint16_t>(channels);
  f.write("RIFF", 4);
  // The 36 counts the header bytes after this field: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's name and size.
  put32(f, 36 + data_bytes);
  f.write("WAVEfmt ", 8);
  put32(f, 16);
  put16(f, 3);  // IEEE float
  put16(f, ch);
  put32(f, static_cast<std::uint32_t>(rate));
  put32(f, static_cast<std::uint32_t>(rate) * ch * 4);
  put16(f, static_cast<std::uint16_t>(ch * 4));
  put16(f, 32);
  f.write("data", 4);
  put32(f, data_bytes);
  for (float v : interleaved) put32(f, std::bit_cast<std::uint32_t>(v));
  // Closing flushes what is still buffered, so the check below catches a late failure as well as
  // any earlier one, which the stream remembers.
  f.close();
  if (!f) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace pm
