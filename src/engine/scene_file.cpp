/*
 * Reads a scene file and reduces it to plain statements for the scene builder: included parts are
 * put in place, templates are expanded and parameters are replaced by their values.
 * read_scene_file() drives the steps: it parses the text, calls expand_includes(), which recurses
 * into parts, and then expand_templates(), because a part may define templates. References can
 * pass through several rounds of substitute(), and finish_dollars() ends the work by turning `$$`
 * into `$` and refusing the references still left. The expanding functions return an error text,
 * empty on success, and the first error stops the work.
 */
#include "engine/scene_file.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "engine/tokens.h"

namespace pm {

// Scene and part names become file names, so neither dots nor slashes pass and a name cannot lead
// out of the scenes directory. The length must be 1 to 64.
bool is_scene_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

namespace {

// Limits the names on a chain of expansions still open: with 8 open, a ninth is refused. Loops are
// found by name before this check, so it stops long chains that do not repeat.
constexpr int kMaxDepth = 8;  // parts in parts, templates in templates

struct Param {
  std::string name;
  std::optional<std::string> fallback;  // none: the user must give it
};
using Values = std::map<std::string, std::string, std::less<>>;

bool is_identifier(std::string_view s) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (s.empty() || !letter(s.front())) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

bool is_object(const DataNode& node) { return node.key() == "object"; }
// A component line with another number of arguments is not matched here; the merge then treats it
// as a property line, and it is left for the builder to refuse.
bool is_component(const DataNode& node) { return node.key() == "component" && node.arg_count() == 1; }
bool uses_template(const DataNode& node) { return is_object(node) && node.arg_count() >= 3 && node.tokens[2] == "from"; }

// Walks the parameter references of a token: `$NAME` and `${NAME}`; `$$` is
// an escaped dollar sign and a `$` before anything else is itself. Calls
// `on_name(name)` for each reference and `on_text(text)` for the rest.
template <class OnText, class OnName>
bool scan_token(std::string_view token, OnText on_text, OnName on_name) {
  // on_name also receives the reference as written, for callers that put it back. A false result
  // means a malformed `${`; the callbacks may have run by then, so the caller must throw its
  // output away.
  std::size_t i = 0;
  while (i < token.size()) {
    std::size_t dollar = token.find('$', i);
    if (dollar == std::string_view::npos) {
      on_text(token.substr(i));
      return true;
    }
    on_text(token.substr(i, dollar - i));
    std::size_t at = dollar + 1;
    if (at < token.size() && token[at] == '$') {
      // Passed on still doubled, so the escape lives through any number of substitution rounds. No
      // other text piece can equal `$$`, which lets finish_dollars() recognise it.
      on_text("$$");
      i = at + 1;
    } else if (at < token.size() && token[at] == '{') {
      std::size_t close = token.find('}', at);
      if (close == std::string_view::npos || !is_identifier(token.substr(at + 1, close - at - 1))) return false;
      on_name(token.substr(at + 1, close - at - 1), token.substr(dollar, close + 1 - dollar));
      i = close + 1;
    } else {
      // Grows the name while it is still an identifier: `$boxLid` refers to `boxLid`, and
      // `${box}Lid` is needed to refer to `box`. In `$5` nothing matches, so the dollar is text
      // and scanning goes on at the `5`.
      std::size_t end = at;
      while (end < token.size() && is_identifier(token.substr(at, end + 1 - at))) ++end;
      if (end == at) {
        on_text("$");
      } else {
        on_name(token.substr(at, end - at), token.substr(dollar, end - dollar));
      }
      i = end;
    }
  }
  return true;
}

// Replaces the references to `values`; others stay for an enclosing or a
// later step (a template's own parameters inside a part).
void substitute(DataNode& node, const Values& values) {
  // The key in the first token is covered too. A value goes into its token as it is: spaces in it
  // do not split the token, and references in it are not looked up in this round.
  for (std::string& token : node.tokens) {
    if (token.find('$') == std::string::npos) continue;
    std::string out;
    bool ok = scan_token(
        token, [&](std::string_view text) { out += text; },
        [&](std::string_view name, std::string_view written) {
          auto it = values.find(name);
          out += it == values.end() ? written : std::string_view(it->second);
        });
    if (ok) token = std::move(out);  // a malformed reference is reported by the final check
  }
  for (DataNode& child : node.children) substitute(child, values);
}

std::string located(const DataFile& file, const DataNode& node, const std::string& object, const std::string& what) {
  std::string out = file.where(node) + ": ";
  if (!object.empty()) out += "object '" + object + "': ";
  return out + what;
}

// Every template has this parameter: the name of the object made from it.
constexpr std::string_view kObjectName = "name";

// NAME or NAME=DEFAULT, from tokens[from] on. A template's list starts with
// its built-in `name`.
std::string read_declarations(const DataFile& file, const DataNode& node, std::size_t from, std::vector<Param>& out) {
  const bool is_template = node.key() == "template";
  // Put in first so that reference checks and defaults know `name`. The empty fallback is not used
  // in an expansion, since plain() binds the object's name beforehand.
  if (is_template) out.push_back({std::string(kObjectName), std::string()});
  for (std::size_t i = from; i < node.tokens.size(); ++i) {
    const std::string& token = node.tokens[i];
    std::size_t eq = token.find('=');
    // Splits at the first `=`, so a default may contain more of them. `box` alone must be given by
    // the user, while `box=` has an empty default.
    Param p{token.substr(0, eq), std::nullopt};
    if (eq != std::string::npos) p.fallback = token.substr(eq + 1);
    if (!is_identifier(p.name))
      return located(file, node, "", "'" + token + "' is not a parameter (NAME or NAME=DEFAULT; letters, digits, _)");
    if (is_template && p.name == kObjectName)
      return located(file, node, "", "'name' is every template's own parameter: the object's name");
    for (const Param& q : out)
      if (q.name == p.name) return located(file, node, "", "parameter '" + p.name + "' is declared twice");
    out.push_back(std::move(p));
  }
  return "";
}

// NAME=VALUE arguments from tokens[from] on, against `params`.
std::string bind_arguments(const DataFile& file, const DataNode& node, std::size_t from, const std::vector<Param>& params,
                           const std::string& what, const std::string& object, Values& out) {
  for (std::size_t i = from; i < node.tokens.size(); ++i) {
    const std::string& token = node.tokens[i];
    std::size_t eq = token.find('=');
    if (eq == std::string::npos)
      return located(file, node, object, "'" + token + "' is not NAME=VALUE (a parameter of " + what + ")");
    std::string name = token.substr(0, eq);
    // For a template, plain() has put `name` into `out` before the call. A part may declare a
    // parameter called `name`, and there a repeat gets the 'given twice' message below.
    if (out.count(name) && name == kObjectName && what.starts_with("template"))
      return located(file, node, object, "'name' is the object's own name; it is not given");
    if (std::none_of(params.begin(), params.end(), [&](const Param& p) { return p.name == name; }))
      return located(file, node, object, what + " has no parameter '" + name + "'");
    if (!out.emplace(name, token.substr(eq + 1)).second)
      return located(file, node, object, "parameter '" + name + "' is given twice");
  }
  // A default may refer to the parameters declared before it (`box=${name}Box`).
  Values before;
  // `before` grows in order of declaration. With `name` as `Door`, the default `${name}Box`
  // becomes `DoorBox`; a reference to a parameter declared later is not replaced here.
  for (const Param& p : params) {
    if (!out.count(p.name)) {
      if (!p.fallback) return located(file, node, object, what + " needs a value for '" + p.name + "'");
      DataNode value{{*p.fallback}, node.line, node.source, {}};
      substitute(value, before);
      out.emplace(p.name, value.tokens.front());
    }
    before.emplace(p.name, out.at(p.name));
  }
  return "";
}

// A part's statements with its parameters in place. Templates of the part keep
// the references to their own parameters of the same name.
void substitute_part(std::vector<DataNode>& roots, const Values& values, const DataFile& file) {
  for (DataNode& root : roots) {
    if (root.key() != "template") {
      substitute(root, values);
      continue;
    }
    // The template's own parameters hide the part's. `name` is always among them, so `$name` in a
    // template still means the object even if the part has a `name` parameter.
    std::vector<Param> own;
    read_declarations(file, root, 2, own);  // errors are reported when the template is read
    Values outer = values;
    for (const Param& p : own) outer.erase(p.name);
    // The `template` line itself is covered, so a default there can use a parameter of the part.
    substitute(root, outer);
  }
}

// `$$` becomes `$`; any reference left names no parameter in reach.
std::string finish_dollars(const DataFile& file, DataNode& node) {
  // Must come after the last substitution: a `$$box` reduced to `$box` earlier would be taken for
  // a reference.
  for (std::string& token : node.tokens) {
    if (token.find('$') == std::string::npos) continue;
    std::string out, unknown;
    bool ok = scan_token(
        token, [&](std::string_view text) { out += text == "$$" ? std::string_view("$") : text; },
        [&](std::string_view name, std::string_view) {
          if (unknown.empty()) unknown = name;
        });
    if (!ok) return located(file, node, "", "'" + token + "': '${' without a parameter name and '}'");
    if (!unknown.empty())
      return located(file, node, "", "'$" + unknown + "' is not a parameter here (write $$ for a dollar sign)");
    token = std::move(out);
  }
  for (DataNode& child : node.children)
    if (std::string e = finish_dollars(file, child); !e.empty()) return e;
  return "";
}

// Every reference in a template's lines must be one of its parameters (the
// part's have been put in already), so a typo shows even in an unused one.
std::string check_references(const DataFile& file, const DataNode& node, const std::vector<Param>& params,
                             const std::string& template_name) {
  for (const std::string& token : node.tokens) {
    std::string unknown;
    bool ok = scan_token(
        token, [](std::string_view) {},
        [&](std::string_view name, std::string_view) {
          bool known = std::any_of(params.begin(), params.end(), [&](const Param& p) { return p.name == name; });
          if (!known && unknown.empty()) unknown = name;
        });
    if (!ok) return located(file, node, "", "'" + token + "': '${' without a parameter name and '}'");
    if (!unknown.empty())
      return located(file, node, "", "template '" + template_name + "' has no parameter '" + unknown + "'");
  }
  for (const DataNode& child : node.children)
    if (std::string e = check_references(file, child, params, template_name); !e.empty()) return e;
  return "";
}

// Makes plain objects from the statements of one file. run() collects the templates and then sends
// the objects through plain(), which copies a template's lines and calls merge() for the object's
// own. `chain_` holds the templates being expanded, and `error_` carries a message out of
// only_child(). Good for a single run, since templates_ points into data local to run().
class TemplateExpander {
 public:
  explicit TemplateExpander(DataFile& file) : file_(file) {}

  std::string run() {
    // Template entries point into this local vector, so it must stay unchanged until the expansion
    // is done. file_.roots is refilled as statements are finished, so after an error it may hold
    // only part of the scene.
    std::vector<DataNode> roots = std::move(file_.roots);
    file_.roots.clear();
    // Templates first, so an object may use one defined further down.
    for (const DataNode& node : roots) {
      if (node.key() != "template") continue;
      if (node.arg_count() < 1) return located(file_, node, "", "'template' takes a name, then its parameters");
      Template t{&node, {}};
      if (std::string e = read_declarations(file_, node, 2, t.params); !e.empty()) return e;
      for (const DataNode& child : node.children)
        if (std::string e = check_references(file_, child, t.params, node.tokens[1]); !e.empty()) return e;
      if (!templates_.emplace(node.tokens[1], std::move(t)).second)
        return located(file_, node, "", "template '" + node.tokens[1] + "' is defined twice");
    }
    for (const DataNode& node : roots) {
      if (node.key() == "template") continue;
      DataNode out;
      if (is_object(node)) {
        if (std::string e = plain(node, "", out); !e.empty()) return e;
      } else {
        out = node;
      }
      file_.roots.push_back(std::move(out));
    }
    for (DataNode& root : file_.roots)
      if (std::string e = finish_dollars(file_, root); !e.empty()) return e;
    return "";
  }

 private:
  struct Template {
    const DataNode* node;
    std::vector<Param> params;
  };

  // `node` (an object statement under `parent`) as an object without templates.
  std::string plain(const DataNode& node, const std::string& parent, DataNode& out) {
    std::string path = node.arg_count() >= 1 ? (parent.empty() ? "" : parent + "/") + node.tokens[1] : parent;
    // Keeps `object NAME` and drops `from TEMPLATE` with its arguments. min() covers a bare
    // `object`, which has one token.
    out.tokens = {node.tokens.begin(), node.tokens.begin() + std::min<std::ptrdiff_t>(2, node.tokens.size())};
    out.line = node.line;
    out.source = node.source;
    out.children.clear();
    if (!uses_template(node)) {
      out.tokens = node.tokens;  // the builder judges a malformed statement
      for (const DataNode& child : node.children) {
        DataNode c;
        if (!is_object(child)) c = child;
        else if (std::string e = plain(child, path, c); !e.empty()) return e;
        out.children.push_back(std::move(c));
      }
      return "";
    }
    const std::string& name = node.tokens[3];
    auto it = templates_.find(name);
    if (it == templates_.end()) return located(file_, node, parent, "no template named '" + name + "'");
    // Looks only at expansions still open, so two sibling objects may use the same template.
    if (std::find(chain_.begin(), chain_.end(), name) != chain_.end())
      return located(file_, node, parent, "template '" + name + "' uses itself");
    if (static_cast<int>(chain_.size()) >= kMaxDepth)
      return located(file_, node, parent, "templates are nested too deeply");
    Values values{{std::string(kObjectName), node.tokens[1]}};
    if (std::string e = bind_arguments(file_, node, 4, it->second.params, "template '" + name + "'", path, values);
        !e.empty())
      return e;
    chain_.push_back(name);
    // Works on copies, as other objects may use the template again. A copy keeps the line and
    // source of the definition, so a later error points at the template's text.
    for (const DataNode& line : it->second.node->children) {
      DataNode copy = line;
      substitute(copy, values);
      DataNode c;
      if (!is_object(copy)) c = std::move(copy);
      else if (std::string e = plain(copy, path, c); !e.empty()) return e;
      out.children.push_back(std::move(c));
    }
    // Closed before the merge, because the object's own lines are not inside the template: an
    // object made from `Crate` may itself hold a child made from `Crate`.
    chain_.pop_back();
    return merge(out, node.children, path);
  }

  // Lays an object's own lines over what its template gave it.
  std::string merge(DataNode& target, const std::vector<DataNode>& own, const std::string& path) {
    lay_properties(target, own);
    for (const DataNode& line : own) {
      if (!is_object(line) && !is_component(line)) continue;
      // `object Lid` changes the template's `Lid` if there is one. `object Lid from Other` is
      // added as a further child through plain().
      if (is_object(line) && !uses_template(line) && line.arg_count() == 1) {
        if (DataNode* child = only_child(target, line, "object", path); child) {
          if (std::string e = merge(*child, line.children, path + "/" + line.tokens[1]); !e.empty()) return e;
          continue;
        }
        // A null result has two meanings: with error_ empty there is no match, and the line is
        // added below.
        if (!error_.empty()) return std::move(error_);
      } else if (is_component(line)) {
        if (DataNode* component = only_child(target, line, "component", path); component) {
          merge_fields(*component, line.children);
          continue;
        }
        if (!error_.empty()) return std::move(error_);
      }
      DataNode c;
      if (!is_object(line)) c = line;
      else if (std::string e = plain(line, path, c); !e.empty()) return e;
      target.children.push_back(std::move(c));
    }
    return "";
  }

  // The object's own properties replace the template's of the same key, in
  // their place; the others go before the first component or child.
  static void lay_properties(DataNode& target, const std::vector<DataNode>& own) {
    // Template lines `tag Box`, `position 0 0 0`, `component dosimo` with own lines `position 1 0
    // 0` and `active false` give `tag Box`, `position 1 0 0`, `active false`, `component dosimo`:
    // position is replaced in place, while active is fresh and goes in before the component.
    auto property = [](const DataNode& line) { return !is_object(line) && !is_component(line); };
    std::set<std::string> keys, in_template, placed;
    for (const DataNode& line : own)
      if (property(line)) keys.insert(line.key());
    if (keys.empty()) return;
    for (const DataNode& line : target.children)
      if (property(line) && keys.count(line.key())) in_template.insert(line.key());
    std::vector<DataNode> laid;
    auto put_own = [&](auto wanted) {
      // Copies all own lines with the key, so a property the object writes twice still reaches the
      // builder, which refuses it.
      for (const DataNode& line : own)
        if (property(line) && wanted(line.key())) laid.push_back(line);
    };
    auto fresh = [&](const std::string& key) { return !in_template.count(key); };
    bool fresh_put = false;
    for (DataNode& line : target.children) {
      if (!fresh_put && !property(line)) {
        put_own(fresh);
        fresh_put = true;
      }
      if (property(line) && keys.count(line.key())) {
        const std::string key = line.key();
        // Only the first template line of a key is swapped for the object's; later ones of that
        // key are dropped.
        if (placed.insert(key).second) put_own([&](const std::string& k) { return k == key; });
        continue;
      }
      laid.push_back(std::move(line));
    }
    if (!fresh_put) put_own(fresh);
    target.children = std::move(laid);
  }

  // The one line of `target` with the same key and name as `line`; nullptr
  // when there is none, or (with error_ set) when there are several.
  DataNode* only_child(DataNode& target, const DataNode& line, const std::string& what, const std::string& path) {
    DataNode* found = nullptr;
    int count = 0;
    for (DataNode& child : target.children)
      if (child.key() == line.key() && child.arg_count() >= 1 && child.tokens[1] == line.tokens[1]) {
        if (!found) found = &child;
        ++count;
      }
    if (count > 1) {
      error_ = located(file_, line, path,
                       "the template gives " + std::to_string(count) + " " + what + "s '" + line.tokens[1] +
                           "', so this line cannot tell which one it changes");
      return nullptr;
    }
    return found;
  }

  // A field the object gives replaces every line of that field the template
  // gives, in the place of the first; new fields follow the template's.
  static void merge_fields(DataNode& component, const std::vector<DataNode>& own) {
    // With template fields `a`, `b`, `a` and one own `a`, both old lines go and the new one lands
    // at index 0, giving `a`, `b`. A key the template lacks finds end(), so its lines are
    // appended.
    std::set<std::string> done;
    for (const DataNode& field : own) {
      const std::string& key = field.key();
      // All own lines of a key are inserted together at its first appearance, which keeps several
      // lines of a repeatable field in order.
      if (!done.insert(key).second) continue;
      std::vector<DataNode> lines;
      for (const DataNode& f : own)
        if (f.key() == key) lines.push_back(f);
      auto& fields = component.children;
      auto first = std::find_if(fields.begin(), fields.end(), [&](const DataNode& f) { return f.key() == key; });
      std::size_t at = static_cast<std::size_t>(first - fields.begin());
      std::erase_if(fields, [&](const DataNode& f) { return f.key() == key; });
      fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(std::min(at, fields.size())),
                    std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
  }

  DataFile& file_;
  std::map<std::string, Template, std::less<>> templates_;
  std::vector<std::string> chain_;
  std::string error_;
};

bool read_text(const std::filesystem::path& path, std::string& out) {
  // Binary mode passes the bytes on without converting line ends. An empty file gives an empty
  // text and true.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// Replaces every top-level `include NAME ARGS` of `file` with the statements
// of scenes/NAME.part, its parameters in place, recursively.
std::string expand_includes(DataFile& file, const std::filesystem::path& scenes, std::vector<std::string>& chain) {
  for (std::size_t i = 0; i < file.roots.size();) {
    const DataNode& node = file.roots[i];
    if (node.key() != "include") {
      ++i;
      continue;
    }
    std::string at = file.where(node) + ": ";
    if (node.arg_count() < 1 || !node.children.empty())
      return at + "'include' takes a part name, then NAME=VALUE parameters, and nothing nested";
    const std::string name = node.tokens[1];
    if (!is_scene_name(name)) return at + "'" + name + "' is not a part name";
    if (std::find(chain.begin(), chain.end(), name) != chain.end()) return at + "part '" + name + "' includes itself";
    if (static_cast<int>(chain.size()) >= kMaxDepth) return at + "parts are nested too deeply";
    std::string text;
    std::filesystem::path path = scenes / (name + ".part");
    if (!read_text(path, text)) return at + "no part '" + name + "' (" + path.string() + " cannot be read)";
    DataFile part = parse_data_file(text, "scenes/" + name + ".part");
    if (!part.error.empty()) return part.error;
    std::vector<Param> params;
    if (!part.roots.empty() && part.roots.front().key() == "parameters") {
      const DataNode& head = part.roots.front();
      if (!head.children.empty()) return part.where(head.children.front()) + ": nothing is nested under 'parameters'";
      if (std::string e = read_declarations(part, head, 1, params); !e.empty()) return e;
      part.roots.erase(part.roots.begin());
    }
    for (const DataNode& root : part.roots)
      if (root.key() == "parameters") return part.where(root) + ": 'parameters' must be the part's first statement";
    Values values;
    if (std::string e = bind_arguments(file, node, 2, params, "part '" + name + "'", "", values); !e.empty()) return e;
    // Done before the part's own includes are expanded, so `include shelf width=$width` passes on
    // the value, and the inner part does not see this part's parameters.
    substitute_part(part.roots, values, part);
    // On the chain only while its own includes are expanded, so a part may be included twice side
    // by side but not within itself.
    chain.push_back(name);
    std::string e = expand_includes(part, scenes, chain);
    chain.pop_back();
    if (!e.empty()) return e;
    // Read before the part is moved away. The index then steps over the new statements, whose
    // includes are already expanded: a part of 2 at index 1 continues at 3, and an empty part
    // continues at the same index.
    std::size_t count = part.roots.size();
    file.splice(i, std::move(part));
    i += count;
  }
  return "";
}

void write_node(const DataNode& node, int depth, std::string& out) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  for (std::size_t i = 0; i < node.tokens.size(); ++i) {
    if (i) out += ' ';
    out += quote_token(node.tokens[i], i == 0 && node.tokens[i].starts_with('#'));
  }
  out += '\n';
  for (const DataNode& child : node.children) write_node(child, depth + 1, out);
}

}  // namespace

// After an error the file may be left partly expanded, so the caller must not go on with it.
std::string expand_templates(DataFile& file) { return TemplateExpander(file).run(); }

// `out` is set only at the end, so a failed read leaves it as it was. Whether the file really
// declares scene `name` is left for SceneBuilder::build() to check.
bool read_scene_file(const std::filesystem::path& scenes_dir, const std::string& name, DataFile& out,
                     std::string& error) {
  if (!is_scene_name(name)) {
    error = "'" + name + "' is not a scene name";
    return false;
  }
  std::filesystem::path path = scenes_dir / (name + ".scene");
  std::string text;
  if (!read_text(path, text)) {
    error = "no scene '" + name + "' (" + path.string() + " cannot be read)";
    return false;
  }
  DataFile file = parse_data_file(text, "scenes/" + name + ".scene");
  if (!file.error.empty()) {
    error = file.error;
    return false;
  }
  std::vector<std::string> chain;
  if (std::string e = expand_includes(file, scenes_dir, chain); !e.empty()) {
    error = e;
    return false;
  }
  if (std::string e = expand_templates(file); !e.empty()) {
    error = e;
    return false;
  }
  out = std::move(file);
  return true;
}

std::string write_data_file(const DataFile& file) {
  std::string out;
  for (const DataNode& root : file.roots) write_node(root, 0, out);
  return out;
}

}  // namespace pm
