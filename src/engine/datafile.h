// Authored data files (scenes): one statement of tokens per line, nested by
// indentation. A line is a child of the nearest line above it with less
// indentation. Blank lines and lines whose first non-blank character is '#'
// are skipped (carriage returns count as blanks). Every node remembers its line so errors point at the source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct DataNode {
  std::vector<std::string> tokens;
  int line = 0;
  int source = 0;  // index into DataFile::sources: the file this line came from
  std::vector<DataNode> children;

  const std::string& key() const { return tokens.front(); }
  std::size_t arg_count() const { return tokens.size() - 1; }
};

struct DataFile {
  std::string name;  // the path used in messages
  std::vector<DataNode> roots;
  std::string error;  // "FILE:LINE: ..." when the text could not be read
  // The files whose lines make up this one: `name` first, then any spliced in.
  std::vector<std::string> sources;

  // "FILE:LINE" of a node, for messages.
  std::string where(const DataNode& node) const;
  // Puts the roots of `part` in place of roots[at], keeping each line's file.
  void splice(std::size_t at, DataFile part);
};

DataFile parse_data_file(std::string_view text, std::string name);

}  // namespace pm
