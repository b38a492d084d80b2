// Authored data files (scenes): one statement of tokens per line, nested by
// indentation. A line is a child of the nearest line above it with less
// indentation. Blank lines and lines whose first non-blank character is '#'
// are skipped. Every node remembers its line so errors point at the source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct DataNode {
  std::vector<std::string> tokens;
  int line = 0;
  std::vector<DataNode> children;

  const std::string& key() const { return tokens.front(); }
  std::size_t arg_count() const { return tokens.size() - 1; }
};

struct DataFile {
  std::string name;  // the path used in messages
  std::vector<DataNode> roots;
  std::string error;  // "FILE:LINE: ..." when the text could not be read
};

DataFile parse_data_file(std::string_view text, std::string name);

}  // namespace pm
