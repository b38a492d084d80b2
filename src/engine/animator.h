// An authored animation: bool and trigger parameters, a graph of states and
// the transitions between them. A state keys the local position and rotation
// of objects beneath the animator's object over time, and fires events that
// call operations by name. The graph is written in the scene file (see
// docs/scenes.md for its lines).
//
// Public API that game code relies on (the rest is the implementer's):
//   set_bool / set_trigger / reset_trigger  — an unknown name is logged once, never thrown
//   parameter(name) -> optional<bool>       — a trigger reads true while set
//   state() -> the current state's name
//
// Each frame step, in this order: the current state's time advances (a
// looped state wraps), its keys are applied at the new time, the events whose
// time was passed fire, then the transitions are checked in file order, the
// state's own before those from `any`. A taken transition clears the triggers
// it names and enters its target at time 0; up to kMaxChain transitions may
// follow one another in a frame, so zero-length states pass straight through.
//
// A trigger is a bool that the transition taking it clears; set_bool works on
// either kind.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/field_values.h"
#include "engine/registry.h"

namespace pm {

struct Animator;

// The kinds of line under `component Animator`.
enum class AnimatorLine { boolean, trigger, state, key, event, go };

// One kind of line as authored: the field a scene line adds to. Parsing hands
// the line to its animator, which checks it against what is declared so far.
struct AnimatorLines {
  Animator* owner;
  AnimatorLine kind;
  std::vector<std::string> lines;  // each accepted line's arguments, as written
};
template <>
struct FieldTraits<AnimatorLines> {
  static constexpr bool reference = false;
  static constexpr bool repeatable = true;
};
std::string parse_field(Args args, AnimatorLines& out, BuildContext& ctx);
std::optional<std::string> format_field(const AnimatorLines& v, int index);

struct Animator : Component {
  static constexpr const char* kTypeName = "Animator";
  static void describe(TypeBuilder<Animator>& t);
  static constexpr int kMaxChain = 8;     // transitions taken one after another in a frame
  static constexpr int kMaxLaps = 8;      // laps of a looped state whose events fire in a frame

  void set_bool(std::string_view name, bool value);
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  std::optional<bool> parameter(std::string_view name) const;
  // Empty until the entry state is entered at the component's start.
  const std::string& state() const { return current_name_; }
  // Seconds since the current state was entered (wrapped for a looped state).
  double state_time() const { return time_; }

  // Adds one authored line; returns why it is refused, or "". States and
  // parameters must be declared before a line names them.
  std::string add_line(AnimatorLine kind, Args args, BuildContext& ctx);

  void start() override;
  void update(float dt) override;

 private:
  struct Parameter {
    std::string name;
    bool trigger = false;
    bool value = false;
  };
  struct Key {
    double time;
    Vec3 value;
  };
  struct Track {
    Ref<GameObject> object;
    bool rotation = false;
    std::vector<Key> keys;  // by time; equal times in file order
  };
  struct Event {
    double time;
    Binding binding;
  };
  struct Condition {
    enum class Kind { set, unset, ended } kind;
    int parameter = -1;
  };
  struct Transition {
    int from;  // kAny for `any`
    int to;
    std::vector<Condition> conditions;
  };
  struct State {
    std::string name;
    std::optional<double> length;  // none: the state never ends
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<Event> events;  // by time; equal times in file order
  };
  static constexpr int kAny = -1;

  std::string add_parameter(Args args, bool trigger);
  std::string add_state(Args args);
  std::string add_key(Args args, BuildContext& ctx);
  std::string add_event(Args args, BuildContext& ctx);
  std::string add_transition(Args args);
  int state_index(std::string_view name) const;
  int parameter_index(std::string_view name) const;
  Parameter* known(std::string_view name);

  void enter(int state);
  void apply_keys() const;
  // Fires the current state's events with a time in (after, upto].
  void fire(double after, double upto) const;
  bool holds(const Transition& t) const;
  const Transition* next_transition() const;

  AnimatorLines bools_{this, AnimatorLine::boolean, {}};
  AnimatorLines triggers_{this, AnimatorLine::trigger, {}};
  AnimatorLines state_lines_{this, AnimatorLine::state, {}};
  AnimatorLines keys_{this, AnimatorLine::key, {}};
  AnimatorLines events_{this, AnimatorLine::event, {}};
  AnimatorLines gos_{this, AnimatorLine::go, {}};

  std::vector<Parameter> parameters_;
  std::vector<State> states_;  // the first is the entry state
  std::vector<Transition> transitions_;
  int current_ = -1;
  std::string current_name_;
  double time_ = 0;
  bool lap_ended_ = false;  // a looped state completed a lap in this frame step
  bool lap_due_ = false;    // a lap has begun whose time-0 events have not fired
  bool chain_logged_ = false;
  std::set<std::string, std::less<>> unknown_logged_;
};

void register_animation_types(Registry& registry);

}  // namespace pm
