// The scenario driver: runs scripts that act and check like a player and a
// tester would, over the real scenes, headless, with fixed 1/60 s frames.
// The language is described in docs/driver.md.
#pragma once

#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace pm {
struct Button;
struct Toggle;
}  // namespace pm

namespace pm::app {

class Driver {
 public:
  static constexpr int kPassed = 0;
  static constexpr int kExpectFailed = 1;
  static constexpr int kScriptError = 2;

  Driver(Engine& engine, std::ostream& out, std::ostream& err);
  ~Driver();

  // Runs a script to its end or its first failure; `name` is used in messages.
  int run(std::istream& script, const std::string& name);
  // At most `frames` more frames for this driver's scripts; a command that
  // would run past them is a script error. For hosts that run scripts they
  // did not write (the fuzz target), where `wait 36000` would stall them.
  void limit_frames(long frames) { frames_left_ = frames; }

 private:
  struct Stop {
    int code;
    std::string message;
  };

  void execute(const std::vector<std::string>& t);
  std::string evaluate(const std::vector<std::string>& expr);
  // The device's commands and expressions (network, web, notifications, ads,
  // screen); false / nullopt when `t` or `expr` is not one of them.
  bool execute_device(const std::vector<std::string>& t);
  std::optional<std::string> evaluate_device(const std::vector<std::string>& expr);
  // The layout as drawn (rect, controls, layout faults); nullopt when `expr` is not one of them.
  std::optional<std::string> evaluate_layout(const std::vector<std::string>& expr);
  // The canvas follows the screen and its safe area, as a window host's does.
  void fit_canvas();
  void run_frames(long count, float dt);
  void after_step();

  GameObject& object_ref(const std::string& ref);
  Component& component_ref(const std::string& spec);
  // "[OBJECT/]TYPE.FIELD[i]": the field, its component (none for a process-wide value) and the index (-1: none).
  struct FieldRef {
    const Component* component = nullptr;
    const FieldInfo* field = nullptr;
    int index = -1;
  };
  FieldRef field_ref(const std::string& spec);
  std::string field_value(const std::string& spec);
  void pointer(const std::string& ref, bool down);
  // The driver's stand-in bodies: `touch` makes one, `untouch` ends its contact and removes it.
  void touch(const std::string& ref, const std::string& tag, bool begin);
  // The pointer goes up; `over` is the control under it (nullptr: none).
  void let_go(GameObject* over);

  [[noreturn]] void script_error(const std::string& message) { throw Stop{kScriptError, message}; }

  Engine& engine_;
  std::ostream& out_;
  std::ostream& err_;
  GameObject* held_ = nullptr;  // the control the pointer went down on
  std::weak_ptr<GameObject> held_alive_;
  std::map<std::pair<GameObject*, std::string>, std::weak_ptr<GameObject>> touchers_;
  std::unique_ptr<class LayoutProbe> probe_;  // made when a layout expression first needs it
  long frames_left_ = -1;  // -1: no limit
};

}  // namespace pm::app
