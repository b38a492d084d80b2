// Internal helpers shared by the API's files.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/api.h"

namespace pm::server {

ApiReply json_reply(int status, const nlohmann::json& body);
// The request body as a JSON object; nullopt when it is not one.
std::optional<nlohmann::json> json_object(const std::string& body);
// Whether a Content-Type is "application/json" (with or without parameters):
// requests with a body must say they send JSON, or get 415.
bool is_json(const std::string& content_type);
// A member that must be a string; nullopt when absent or of another type.
std::optional<std::string> string_member(const nlohmann::json& object, const char* key);

}  // namespace pm::server
