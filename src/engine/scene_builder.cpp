/*
 * Turns the parsed statements of one scene into live objects, or gives one error that says where
 * the file is wrong. build() checks the `scene` statement, has create() make the objects and
 * components recursively, then has apply() set properties and fields, and last lets the components
 * check the finished scene. create() records what it makes in shared lists that apply(),
 * find_object() and find_binding() read, so the first pass must be over before a name is resolved.
 * The lists are not cleared, so a builder serves one build.
 */
#include "engine/scene_builder.h"

#include <set>

#include "engine/engine.h"
#include "engine/registry.h"

namespace pm {

// Both arguments are held by reference and the lists point at the file's nodes, so the file must
// not change while the scene is built.
SceneBuilder::SceneBuilder(Engine& engine, const DataFile& file, std::string scene)
    : engine_(engine), file_(file), scene_(std::move(scene)) {}

// Returns false in every case, so a caller can write `return fail(...)`. Pass nullptr when the
// line belongs to no object.
bool SceneBuilder::fail(const DataNode& node, const GameObject* object, const std::string& what) {
  error_ = file_.where(node) + ": ";
  if (object) error_ += "object '" + object->path() + "': ";
  error_ += what;
  return false;
}

bool SceneBuilder::build(std::vector<std::shared_ptr<GameObject>>& out, std::string& error) {
  bool ok = true;
  if (file_.roots.empty() || file_.roots.front().key() != "scene") {
    int line = file_.roots.empty() ? 1 : file_.roots.front().line;
    error = file_.name + ":" + std::to_string(line) + ": the file must begin with 'scene " + scene_ + "'";
    return false;
  }
  const DataNode& head = file_.roots.front();
  if (!head.children.empty()) {
    error = file_.where(head.children.front()) +
            ": nothing is nested under 'scene'; objects start at the left margin";
    return false;
  }
  if (head.arg_count() != 1 || head.tokens[1] != scene_) {
    error = file_.where(head) + ": the file declares scene '" +
            (head.arg_count() ? head.tokens[1] : std::string()) + "' but is loaded as '" + scene_ + "'";
    return false;
  }
  // Starts at 1 because the `scene` statement has been checked above. `ok` ends both loops at the
  // first error, the only one reported.
  for (std::size_t i = 1; ok && i < file_.roots.size(); ++i) {
    const DataNode& node = file_.roots[i];
    if (node.key() != "object") ok = fail(node, nullptr, "unknown statement '" + node.key() + "' (expected 'object')");
    else ok = create(node, nullptr);
  }
  for (std::size_t i = 0; ok && i < object_nodes_.size(); ++i) ok = apply(object_nodes_[i]);
  if (!ok) {
    error = error_;
    return false;
  }
  // This lookup takes the first object of the name in file order and does not refuse repeated
  // names as find_object() does. It reads made_, so the checks must run before made_ is moved to
  // `out`.
  BuiltScene built{scene_, [this](std::string_view name) -> GameObject* {
                     for (auto& o : made_)
                       if (o->name() == name) return o.get();
                     return nullptr;
                   }};
  for (auto& o : made_)
    for (auto& c : o->components())
      if (std::string e = c->check_scene(built); !e.empty()) {
        error = file_.name + ": object '" + o->path() + "': component '" + c->type().name + "': " + e;
        return false;
      }
  out = std::move(made_);
  return true;
}

bool SceneBuilder::create(const DataNode& node, GameObject* parent) {
  if (node.arg_count() != 1) return fail(node, parent, "'object' takes one name, or NAME from TEMPLATE");
  std::vector<const DataNode*> lines;
  for (const DataNode& child : node.children) lines.push_back(&child);
  // Entered before its children are made, so made_ lists a parent ahead of its children. It also
  // keeps the object alive while raw pointers to it are stored elsewhere.
  made_.push_back(std::make_shared<GameObject>(engine_, node.tokens[1], engine_.next_serial()));
  GameObject* object = made_.back().get();
  by_name_.emplace(node.tokens[1], object);
  if (parent) object->set_parent(parent, false);
  else roots_.push_back(object);
  const std::size_t at = object_nodes_.size();  // an index: children's entries may move the vector
  object_nodes_.push_back({object, lines, {}});
  for (const DataNode* child : lines) {
    if (child->key() == "object") {
      if (!create(*child, object)) return false;
    } else if (child->key() == "component") {
      if (child->arg_count() != 1) return fail(*child, object, "'component' takes one type name");
      const TypeInfo* type = engine_.registry().find(child->tokens[1]);
      if (!type) return fail(*child, object, "unknown component type '" + child->tokens[1] + "'");
      object_nodes_[at].components.push_back(components_.size());
      components_.push_back({object->add_component(type->create(), *type), child});
    }
  }
  return true;
}

bool SceneBuilder::apply(const PendingObject& pending) {
  GameObject& object = *pending.object;
  std::set<std::string> properties;
  for (std::size_t i = 0; i < pending.lines.size(); ++i) {
    const DataNode& child = *pending.lines[i];
    const std::string& key = child.key();
    Args args(child.tokens.data() + 1, child.arg_count());
    std::string e;
    if (key == "object" || key == "component") continue;
    if (!child.children.empty())
      return fail(child.children.front(), &object, "property '" + key + "' takes no nested lines");
    // insert() reports false for a key already there, so `tag A` followed by `tag B` is refused
    // instead of the last one winning.
    if (!properties.insert(key).second) return fail(child, &object, "property '" + key + "' is set twice");
    if (key == "tag") {
      std::string tag;
      e = parse_field(args, tag, *this);
      if (e.empty()) object.set_tag(tag);
    } else if (key == "active") {
      bool active = true;
      e = parse_field(args, active, *this);
      if (e.empty()) object.set_active(active);
    } else if (key == "position" || key == "rotation" || key == "scale") {
      Vec3 v;
      e = parse_field(args, v, *this);
      if (e.empty()) {
        if (key == "position") object.set_local_position(v);
        else if (key == "rotation") object.set_local_angles(v);
        else object.set_local_scale(v);
      }
    } else {
      return fail(child, &object, "unknown property '" + key + "'");
    }
    if (!e.empty()) return fail(child, &object, "'" + key + "': " + e);
  }
  // Fields of this object's components, in file order.
  for (std::size_t index : pending.components) {
    const PendingComponent& pc = components_[index];
    const TypeInfo& type = pc.component->type();
    std::set<std::string> seen;
    for (const DataNode& field_node : pc.node->children) {
      const std::string& key = field_node.key();
      std::string where = "component '" + type.name + "': ";
      const FieldInfo* field = type.field(key);
      if (!field) return fail(field_node, &object, where + "unknown field '" + key + "'");
      if (!field->authored)
        return fail(field_node, &object, where + "field '" + key + "' is the component's own state, not authored");
      // A repeatable field skips the insert through the short circuit, so its set() runs once for
      // each line.
      if (!field->repeatable && !seen.insert(key).second)
        return fail(field_node, &object, where + "field '" + key + "' is set twice");
      if (!field_node.children.empty())
        return fail(field_node.children.front(), &object, where + "field '" + key + "' takes no nested lines");
      Args args(field_node.tokens.data() + 1, field_node.arg_count());
      // The builder passes itself as the context, which is how a field's setter can reach
      // find_object() and find_binding().
      if (std::string e = field->set(*pc.component, args, *this); !e.empty())
        return fail(field_node, &object, where + "field '" + key + "': " + e);
    }
  }
  return true;
}

GameObject* SceneBuilder::find_object(std::string_view name, std::string& error) {
  // For `Lobby/Door` the first round takes `Lobby` from the top-level objects, and the second,
  // from start 6, takes `Door` among its children. Among siblings of one name the first wins. The
  // loop bound is `<=` so that an ending slash still gives an empty part to look up.
  if (name.find('/') != std::string_view::npos) {
    GameObject* at = nullptr;
    std::size_t start = 0;
    while (start <= name.size()) {
      std::size_t slash = name.find('/', start);
      std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
      const std::vector<GameObject*>& pool = at ? at->children() : roots_;
      GameObject* next = nullptr;
      for (GameObject* o : pool)
        if (o->name() == part) {
          next = o;
          break;
        }
      // A path may also start at any object whose name is unique in the file.
      if (!next && !at) {
        std::string unused;
        // `part` has no slash, so this call goes straight to the lookup by name and cannot recurse
        // again. Its message is dropped in favour of the one with the whole path.
        next = find_object(part, unused);
      }
      if (!next) {
        error = "no object at path '" + std::string(name) + "'";
        return nullptr;
      }
      at = next;
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    return at;
  }
  GameObject* found = nullptr;
  int count = 0;
  // With no match, `found` stays null and is returned with the error set. With several, `found` is
  // the one made last and serves as the example in the message.
  for (auto [it, end] = by_name_.equal_range(name); it != end; ++it) {
    found = it->second;
    ++count;
  }
  if (count == 0) error = "no object named '" + std::string(name) + "' in this scene";
  if (count > 1) {
    error = std::to_string(count) + " objects are named '" + std::string(name) + "'; write its path, e.g. '" +
            found->path() + "'";
    return nullptr;
  }
  return found;
}

bool SceneBuilder::find_binding(std::string_view text, Binding& out, std::string& error) {
  // In `Lobby/Door/dosimo.open` the last slash ends the object path `Lobby/Door`, and the first
  // dot of the rest splits type `dosimo` from operation `open`. An empty type or operation is
  // refused.
  std::size_t slash = text.rfind('/');
  std::string_view object_part = slash == std::string_view::npos ? std::string_view() : text.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? text : text.substr(slash + 1);
  std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) {
    error = std::string("'").append(text).append("' is not TYPE.OPERATION or OBJECT/TYPE.OPERATION");
    return false;
  }
  std::string type_name(rest.substr(0, dot)), op_name(rest.substr(dot + 1));
  const TypeInfo* type = engine_.registry().find(type_name);
  if (!type) {
    error = "unknown component type '" + type_name + "'";
    return false;
  }
  const OpInfo* op = type->op(op_name);
  if (!op) {
    error = "type '" + type_name + "' has no operation '" + op_name + "'";
    return false;
  }
  Component* target = nullptr;
  if (!object_part.empty()) {
    GameObject* o = find_object(object_part, error);
    if (!o) return false;
    target = o->component_of(*type);
    if (!target) {
      error = "object '" + o->name() + "' has no component '" + type_name + "'";
      return false;
    }
  } else {
    int count = 0;
    // With no object given, the type must occur exactly once in the whole scene, or the target
    // would be ambiguous.
    for (const PendingComponent& pc : components_)
      if (&pc.component->type() == type) {
        target = pc.component;
        ++count;
      }
    if (count != 1) {
      error = count == 0 ? "no component '" + type_name + "' in this scene"
                         : std::to_string(count) + " components '" + type_name + "' in this scene; write OBJECT/" +
                               std::string(rest);
      return false;
    }
  }
  // `out` is touched only here, after the checks, so a failed lookup leaves it as it was.
  out.target.reset(target);
  out.op = op;
  out.text = std::string(text);
  return true;
}

}  // namespace pm
