/*
 * Makes and checks the two kinds of credential: slow salted hashes for passwords, and random
 * tokens with a fast digest. init_secrets comes before the rest.
 */
#include "server/secrets.h"

#include <sodium.h>

#include <stdexcept>

namespace pm::server {

namespace {
constexpr unsigned long long kHashOps = 2;
constexpr std::size_t kHashMemory = 19u * 1024 * 1024;
constexpr std::size_t kTokenBytes = 32;
// 32 bytes are 256 bits; at 6 bits a character that takes 43 characters without padding.
constexpr std::size_t kTokenChars = 43;
}  // namespace

void init_secrets() {
  // sodium_init returns 1 when already started, so a repeated call is harmless.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string hash_password(const std::string& password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), kHashOps, kHashMemory,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("a password hash could not be made (out of memory)");
  // The string carries its salt and costs, so changing the constants affects new hashes only and
  // older ones still verify.
  return out;
}

bool verify_password(const std::string& hash, const std::string& password) {
  // Only the Argon2id form is accepted; any other string counts as a wrong password.
  if (hash.rfind("$argon2id$", 0) != 0) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string new_token() {
  unsigned char bytes[kTokenBytes];
  randombytes_buf(bytes, sizeof bytes);
  char text[sodium_base64_ENCODED_LEN(kTokenBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // Clears the raw bytes; the caller holds the only text to hand out.
  sodium_memzero(bytes, sizeof bytes);
  return text;
}

bool looks_like_token(const std::string& text) {
  if (text.size() != kTokenChars) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Unsalted, so the same token gives the same 64 hex digits and can be looked up by them.
std::string token_digest(const std::string& token) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

}  // namespace pm::server
