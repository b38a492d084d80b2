// Passwords and session tokens. Passwords are kept only as Argon2id hashes
// with OWASP's parameters (19 MiB, 2 passes, 1 lane); tokens are 256 random
// bits handed to the client once and stored only as their SHA-256.
#pragma once

#include <cstddef>
#include <string>

namespace pm::server {

inline constexpr std::size_t kMinPasswordBytes = 8;
inline constexpr std::size_t kMaxPasswordBytes = 1024;

// Throws std::runtime_error if libsodium cannot start.
void init_secrets();

// libsodium's "$argon2id$..." string; throws std::runtime_error when out of memory.
std::string hash_password(const std::string& password);
// False for a wrong password and for a hash that is not Argon2id.
bool verify_password(const std::string& hash, const std::string& password);

// A new token: 32 random bytes, URL-safe base64 without padding (43 characters).
std::string new_token();
// Whether `text` has a token's form; anything else is refused before the database.
bool looks_like_token(const std::string& text);
// The SHA-256 of a token, hex: the form sessions are stored and looked up in.
std::string token_digest(const std::string& token);

}  // namespace pm::server
