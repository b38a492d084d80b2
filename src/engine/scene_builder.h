// Builds the objects of one scene from its authored file.
//
// Scene files are data files (datafile.h):
//
//   scene saisyo                    the first statement; names the file's scene
//   object Lobby                    a top-level object
//     tag Player                    object properties: tag, active,
//     position 0 1 0                position, rotation (degrees), scale
//     component dosimo              a component by registered type name,
//       FIELD VALUE ...             followed by its fields
//     object Child                  a child object
//
// Parts and templates have been resolved before the builder sees the file
// (scene_file.h): it makes plain objects only.
//
// Building happens in two passes, so a field may refer to any object of the
// file: first every object and component is made, then properties and fields
// are applied from top to bottom. Anything unknown or malformed refuses the
// whole scene with "FILE:LINE: object 'PATH': ..." naming the key.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/datafile.h"
#include "engine/field_values.h"

namespace pm {

class Engine;

class SceneBuilder : public BuildContext {
 public:
  SceneBuilder(Engine& engine, const DataFile& file, std::string scene);

  // Fills `out` with the scene's objects (top-level and children, file order).
  bool build(std::vector<std::shared_ptr<GameObject>>& out, std::string& error);

  GameObject* find_object(std::string_view name, std::string& error) override;
  bool find_binding(std::string_view text, Binding& out, std::string& error) override;

 private:
  struct PendingComponent {
    Component* component;
    const DataNode* node;
  };
  struct PendingObject {
    GameObject* object;
    std::vector<const DataNode*> lines;
    std::vector<std::size_t> components;  // this object's, as indices into components_
  };
  bool create(const DataNode& node, GameObject* parent);
  bool apply(const PendingObject& pending);
  bool fail(const DataNode& node, const GameObject* object, const std::string& what);

  Engine& engine_;
  const DataFile& file_;
  std::string scene_;
  std::vector<std::shared_ptr<GameObject>> made_;
  std::vector<GameObject*> roots_;
  // Every object made so far by name, in the order made (a name may repeat).
  std::multimap<std::string, GameObject*, std::less<>> by_name_;
  std::vector<PendingObject> object_nodes_;
  std::vector<PendingComponent> components_;
  std::string error_;
};

}  // namespace pm
