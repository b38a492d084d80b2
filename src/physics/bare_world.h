// A bare Bullet world built from the scene as it stands: the same shapes,
// bodies, masses and hinges the engine's world makes from the scene's
// components, with none of the glue around them (no reading the scene before
// a step, no writing back, no contact events). The machine benchmark steps it
// beside the engine to measure what the glue costs.
#pragma once

#include <memory>

namespace pm {

class Engine;

class BareWorld {
 public:
  explicit BareWorld(Engine& engine);
  ~BareWorld();
  BareWorld(const BareWorld&) = delete;
  BareWorld& operator=(const BareWorld&) = delete;

  // Kinematic bodies take their objects' places now (the claw as code moved it).
  void follow_kinematic();
  // One fixed step, as the engine's world takes it.
  void step();
  int bodies() const;
  int awake() const;  // dynamic bodies not at rest

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pm
