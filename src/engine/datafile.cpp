/*
 * Turns indented text into a tree of nodes, one per line that holds tokens, and can replace a
 * top-level node with the roots of another file. A node records its line and the index of its
 * source file, so that a message can still name the right place after files are joined. Parsing
 * stops at the first bad line and returns the error with the nodes read so far.
 */
#include "engine/datafile.h"

#include "engine/tokens.h"

namespace pm {

DataFile parse_data_file(std::string_view text, std::string name) {
  DataFile file;
  file.name = std::move(name);
  file.sources.push_back(file.name);
  // The chain of open nodes with their indentation, outermost first.
  struct Open {
    int indent;
    DataNode* node;
  };
  std::vector<Open> open;
  int line_no = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    int indent = 0;
    while (indent < static_cast<int>(line.size()) && (line[indent] == ' ' || line[indent] == '\t')) ++indent;
    std::string_view body = line.substr(indent);
    // Carriage returns are blanks here as they are to the tokens: "\r#" is a comment.
    const std::size_t first = body.find_first_not_of(" \t\r");
    Tokens tokens = first == std::string_view::npos || body[first] == '#' ? Tokens{} : tokenize(body, true);
    if (!tokens.error.empty()) {
      file.error = file.name + ":" + std::to_string(line_no) + ": " + tokens.error;
      return file;
    }
    if (tokens.items.empty()) {  // blank (carriage returns count as blanks) or a comment
      if (end == text.size()) break;
      continue;
    }
    while (!open.empty() && open.back().indent >= indent) open.pop_back();
    // With indents 0, 2, 4, 2 the fourth line closes the third and second and becomes a child of
    // the first. Growing this vector may move its elements, but no pointer in open refers to them
    // any more: the earlier siblings were popped above.
    std::vector<DataNode>& siblings = open.empty() ? file.roots : open.back().node->children;
    siblings.push_back(DataNode{std::move(tokens.items), line_no, 0, {}});
    open.push_back({indent, &siblings.back()});
    if (end == text.size()) break;
  }
  return file;
}

namespace {
void shift_sources(DataNode& node, int by) {
  node.source += by;
  for (DataNode& child : node.children) shift_sources(child, by);
}
}  // namespace

std::string DataFile::where(const DataNode& node) const {
  const std::string& file = node.source >= 0 && static_cast<std::size_t>(node.source) < sources.size()
                                ? sources[static_cast<std::size_t>(node.source)]
                                : name;
  return file + ":" + std::to_string(node.line);
}

void DataFile::splice(std::size_t at, DataFile part) {
  // Indexes in part start at 0, so with two sources here its source 0 becomes 2; the offset is
  // taken before the list grows.
  int offset = static_cast<int>(sources.size());
  for (auto& s : part.sources) sources.push_back(std::move(s));
  for (DataNode& node : part.roots) shift_sources(node, offset);
  roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(at));
  roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(part.roots.begin()),
               std::make_move_iterator(part.roots.end()));
}

}  // namespace pm
