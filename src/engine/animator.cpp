/*
 * Builds a state graph from authored lines and plays it. Each line passes through parse_field to
 * add_line, whose helpers check it and store it in parameters_, states_ or transitions_; these
 * refer to one another by index, so a name must be declared before it is used. start() enters the
 * first state, and update() then moves time_, poses the keyed objects, fires the events passed and
 * follows transitions through enter(). Setting a parameter only stores a value, which the next
 * check of the transitions reads.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/text_format.h"

namespace pm {

namespace {
// Frame times are floats: a key, an event or a state's end counts as reached
// within this much, so that 36 steps of 1/60 s reach 0.6 s.
constexpr double kSlack = 1e-5;

std::string joined(Args args) {
  std::string out;
  for (const std::string& a : args) {
    if (!out.empty()) out += ' ';
    out += a;
  }
  return out;
}

// A time within a state: a number from 0 up to the state's length, if it has one.
std::string read_time(const std::string& text, std::optional<double> length, double& out, BuildContext& ctx) {
  float v = 0;
  if (std::string e = parse_field(Args(&text, 1), v, ctx); !e.empty()) return e;
  if (v < 0) return "time " + text + " is before the state begins";
  // With a length of 0.6, a time of 0.600005 is still accepted; a state without a length sets no
  // upper limit.
  if (length && v > *length + kSlack) return "time " + text + " is past the state's length";
  out = v;
  return "";
}
}  // namespace

// `out` is one of the animator's own six members, so its owner and kind lead the line back to the
// right helper, and add_line appends the text to that same member.
std::string parse_field(Args args, AnimatorLines& out, BuildContext& ctx) { return out.owner->add_line(out.kind, args, ctx); }

std::optional<std::string> format_field(const AnimatorLines& v, int index) { return format_sequence(v.lines, index); }

void Animator::describe(TypeBuilder<Animator>& t) {
  t.field("bool", &Animator::bools_)
      .field("trigger", &Animator::triggers_)
      .field("state", &Animator::state_lines_)
      .field("key", &Animator::keys_)
      .field("event", &Animator::events_)
      .field("go", &Animator::gos_)
      .state("current", &Animator::current_name_);
}

void register_animation_types(Registry& registry) { registry.add<Animator>(); }

// ---------------------------------------------------------------- authored lines

std::string Animator::add_line(AnimatorLine kind, Args args, BuildContext& ctx) {
  // An empty text means accepted. The helpers finish their checks before they store anything, so a
  // refused line leaves the graph and the kept lines unchanged.
  std::string e;
  AnimatorLines* lines = nullptr;
  switch (kind) {
    case AnimatorLine::boolean:
      lines = &bools_;
      e = add_parameter(args, false);
      break;
    case AnimatorLine::trigger:
      lines = &triggers_;
      e = add_parameter(args, true);
      break;
    case AnimatorLine::state:
      lines = &state_lines_;
      e = add_state(args);
      break;
    case AnimatorLine::key:
      lines = &keys_;
      e = add_key(args, ctx);
      break;
    case AnimatorLine::event:
      lines = &events_;
      e = add_event(args, ctx);
      break;
    case AnimatorLine::go:
      lines = &gos_;
      e = add_transition(args);
      break;
  }
  // Kept as written, for the driver to read back.
  if (e.empty() && lines) lines->lines.push_back(joined(args));
  return e;
}

std::string Animator::add_parameter(Args args, bool trigger) {
  const char* usage = trigger ? "expects: trigger NAME" : "expects: bool NAME [true|false]";
  if (args.empty() || args.size() > (trigger ? 1u : 2u)) return usage;
  const std::string& name = args[0];
  // Transition conditions read 'end' as the state's end and a leading '!' as negation, so a
  // parameter named that way could not be tested.
  if (name == "end" || name.starts_with('!')) return "'" + name + "' cannot name a parameter";
  if (parameter_index(name) >= 0) return "parameter '" + name + "' is declared twice";
  Parameter p{name, trigger, false};
  if (args.size() == 2) {
    if (args[1] == "true") p.value = true;
    else if (args[1] != "false") return "'" + args[1] + "' is neither true nor false";
  }
  parameters_.push_back(std::move(p));  // the initial value: parameters start from it at awake
  return "";
}

std::string Animator::add_state(Args args) {
  if (args.empty() || args.size() > 3) return "expects: state NAME [LENGTH [loop]]";
  const std::string& name = args[0];
  // 'any' as the source in a go line stands for every state.
  if (name == "any") return "'any' cannot name a state";
  if (state_index(name) >= 0) return "state '" + name + "' is declared twice";
  State s;
  s.name = name;
  if (args.size() >= 2) {
    if (args[1] == "loop") return "a looped state needs a length: state NAME LENGTH loop";
    auto v = parse_float(args[1]);
    // A length of 0 is allowed: such a state has ended as soon as it is entered, so an 'end'
    // transition leaves it in the same frame.
    if (!v || !std::isfinite(*v) || *v < 0) return "length '" + args[1] + "' is not a number of seconds of 0 or more";
    s.length = *v;
  }
  if (args.size() == 3) {
    if (args[2] != "loop") return "'" + args[2] + "' after the length is not 'loop'";
    // The length is present here, since three arguments include it. A loop of length 0 could not
    // wrap: update() divides by the length to find the time within the lap.
    if (*s.length <= 0) return "a looped state needs a length above 0";
    s.loop = true;
  }
  states_.push_back(std::move(s));
  return "";
}

std::string Animator::add_key(Args args, BuildContext& ctx) {
  if (args.size() != 7) return "expects: key STATE OBJECT TIME position|rotation X Y Z";
  int si = state_index(args[0]);
  if (si < 0) return "no state '" + args[0] + "' declared above";
  State& s = states_[static_cast<std::size_t>(si)];
  std::string error;
  GameObject* o = ctx.find_object(args[1], error);
  if (!o) return error;
  // The walk starts at the parent, so the animator's own object is refused as well.
  bool beneath = false;
  for (GameObject* p = o->parent(); p && !beneath; p = p->parent()) beneath = p == &object();
  if (!beneath) return "object '" + o->path() + "' is not beneath the animator's object '" + object().path() + "'";
  Key key{};
  if (std::string e = read_time(args[2], s.length, key.time, ctx); !e.empty()) return e;
  if (args[3] != "position" && args[3] != "rotation") return "'" + args[3] + "' is neither position nor rotation";
  bool rotation = args[3] == "rotation";
  // The value is parsed before a track is looked up or made, so a bad number leaves no empty track
  // behind.
  if (std::string e = parse_field(args.subspan(4, 3), key.value, ctx); !e.empty()) return e;
  // Position and rotation of one object are separate tracks, each with its own key times.
  auto track = std::find_if(s.tracks.begin(), s.tracks.end(),
                            [&](const Track& t) { return t.object.get() == o && t.rotation == rotation; });
  if (track == s.tracks.end()) track = s.tracks.insert(s.tracks.end(), Track{Ref<GameObject>(o), rotation, {}});
  // upper_bound places a key after those of equal time: adding 0.5 to 0, 0.5, 1 puts it third.
  // apply_keys() needs this order for its own search.
  auto at = std::upper_bound(track->keys.begin(), track->keys.end(), key.time,
                             [](double t, const Key& k) { return t < k.time; });
  track->keys.insert(at, key);
  return "";
}

std::string Animator::add_event(Args args, BuildContext& ctx) {
  if (args.size() != 3) return "expects: event STATE TIME TYPE.OP (or OBJECT/TYPE.OP)";
  int si = state_index(args[0]);
  if (si < 0) return "no state '" + args[0] + "' declared above";
  State& s = states_[static_cast<std::size_t>(si)];
  Event ev{};
  if (std::string e = read_time(args[1], s.length, ev.time, ctx); !e.empty()) return e;
  std::string error;
  // The operation is looked up while the scene is built, so a wrong name refuses the line instead
  // of failing during play.
  if (!ctx.find_binding(args[2], ev.binding, error)) return error;
  auto at = std::upper_bound(s.events.begin(), s.events.end(), ev.time,
                             [](double t, const Event& e) { return t < e.time; });
  s.events.insert(at, std::move(ev));
  return "";
}

std::string Animator::add_transition(Args args) {
  if (args.size() < 3) return "expects: go FROM TO CONDITION... (a parameter, !BOOL or end)";
  Transition t{};
  // kAny has the same value, -1, that state_index() returns for an unknown name, so 'any' has to
  // be handled before the lookup.
  if (args[0] == "any") t.from = kAny;
  else if ((t.from = state_index(args[0])) < 0) return "no state '" + args[0] + "' declared above";
  if ((t.to = state_index(args[1])) < 0) return "no state '" + args[1] + "' declared above";
  for (const std::string& c : args.subspan(2)) {
    // 'end' on a state without a length is refused here. For `any` the source is not known yet, so
    // holds() tests the length during play.
    if (c == "end") {
      if (t.from != kAny && !states_[static_cast<std::size_t>(t.from)].length)
        return "state '" + args[0] + "' has no length, so 'end' never holds";
      t.conditions.push_back({Condition::Kind::ended, -1});
      continue;
    }
    bool negated = c.starts_with('!');
    std::string_view name = std::string_view(c).substr(negated ? 1 : 0);
    int pi = parameter_index(name);
    if (pi < 0) return "no parameter '" + std::string(name) + "' declared above";
    // Taking a transition clears only the triggers it requires as set, so a negated trigger has no
    // meaning here.
    if (negated && parameters_[static_cast<std::size_t>(pi)].trigger)
      return "'" + c + "': a trigger is only tested as set";
    t.conditions.push_back({negated ? Condition::Kind::unset : Condition::Kind::set, pi});
  }
  transitions_.push_back(std::move(t));
  return "";
}

// The index stays valid because states are only ever appended. Names are unique, so the first
// match is the only one.
int Animator::state_index(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

int Animator::parameter_index(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------- parameters

Animator::Parameter* Animator::known(std::string_view name) {
  int i = parameter_index(name);
  if (i >= 0) return &parameters_[static_cast<std::size_t>(i)];
  // insert() reports true only for a name not seen before, which limits the log to one line per
  // name even if game code asks every frame.
  if (unknown_logged_.insert(std::string(name)).second)
    engine().log().write("animator of '" + object().path() + "': no parameter '" + std::string(name) + "'");
  return nullptr;
}

void Animator::set_bool(std::string_view name, bool value) {
  if (Parameter* p = known(name)) p->value = value;
}

void Animator::set_trigger(std::string_view name) { set_bool(name, true); }

void Animator::reset_trigger(std::string_view name) { set_bool(name, false); }

// Unlike the setters, a query for an unknown name logs nothing.
std::optional<bool> Animator::parameter(std::string_view name) const {
  int i = parameter_index(name);
  if (i < 0) return std::nullopt;
  return parameters_[static_cast<std::size_t>(i)].value;
}

// ---------------------------------------------------------------- playing

void Animator::start() {
  // Without states current_ stays -1, and update() returns at once.
  if (!states_.empty()) enter(0);
}

void Animator::enter(int state) {
  current_ = state;
  current_name_ = states_[static_cast<std::size_t>(state)].name;
  time_ = 0;
  // Clearing the lap flags keeps a lap finished in the previous state from satisfying 'end' in
  // this one.
  lap_ended_ = lap_due_ = false;
  apply_keys();
  // The lower bound of -1 lets events at time 0 through. They run before the next transition
  // check, so a parameter they set can already decide it.
  fire(-1, 0);
}

void Animator::update(float dt) {
  if (current_ < 0) return;
  const State& s = states_[static_cast<std::size_t>(current_)];
  struct Span {
    double after, upto;
  };
  std::vector<Span> spans;  // stretches of state time passed in this step, in order
  // After a wrap the new lap's time-0 events are still due: `from` is then
  // before 0. They fire once the lap is under way, so a transition taken at
  // the end of a lap leaves before the next lap's first events.
  double from = lap_due_ ? -1 : time_, t = time_ + dt;
  lap_due_ = false;
  lap_ended_ = false;
  if (s.length && s.loop) {
    const double length = *s.length;
    int laps = 0;
    // With length 1, time 0.9 and a step of 1.3, t is 2.2: the spans are 0.9 to 1 and -1 to 1, and
    // t ends at 0.2 for the last span, -1 to 0.2.
    for (; t + kSlack >= length && laps < kMaxLaps; ++laps) {
      spans.push_back({from, length});
      // The slack can wrap a t slightly below the length, which would otherwise give a negative
      // time.
      t = std::max(0.0, t - length);
      from = -1;
    }
    // A step longer than kMaxLaps laps skips the rest unfired.
    if (t + kSlack >= length) t = std::fmod(t, length);
    // A remainder within the slack of the end counts as the start of a lap.
    if (t + kSlack >= length) t = 0;
    lap_ended_ = laps > 0;
    lap_due_ = from < 0 && t <= kSlack;
  } else if (s.length) {
    // Time rests at the end, so 'end' goes on holding in later frames while the final span is
    // empty and fires nothing again.
    t = std::min(t, *s.length);
  }
  if (!lap_due_) spans.push_back({from, t});
  time_ = t;
  apply_keys();
  // Time and pose are already those of the end of the step, so an operation sees them even when
  // its event belongs to an earlier lap.
  for (const Span& span : spans) fire(span.after, span.upto);

  for (int taken = 0;; ++taken) {
    const Transition* go = next_transition();
    if (!go) break;
    // Reached when a ninth transition is ready in one frame. It is not taken, and its triggers
    // stay set for the next frame.
    if (taken == kMaxChain) {
      if (!chain_logged_)
        engine().log().write("animator of '" + object().path() + "': more than " + std::to_string(kMaxChain) +
                             " transitions in one frame; the rest wait for the next");
      chain_logged_ = true;
      break;
    }
    // Triggers are cleared before enter(), so one set again by the target's time-0 events
    // survives.
    for (const Condition& c : go->conditions)
      if (c.kind == Condition::Kind::set && parameters_[static_cast<std::size_t>(c.parameter)].trigger)
        parameters_[static_cast<std::size_t>(c.parameter)].value = false;
    enter(go->to);
  }
}

void Animator::apply_keys() const {
  for (const Track& track : states_[static_cast<std::size_t>(current_)].tracks) {
    GameObject* o = track.object.get();
    if (!o || track.keys.empty()) continue;
    const std::vector<Key>& keys = track.keys;
    Vec3 v = keys.front().value;
    // Outside the keyed range the nearest key's value is held.
    if (time_ >= keys.back().time) {
      v = keys.back().value;
    } else if (time_ > keys.front().time) {
      // Time lies strictly between the first and last key here, so both neighbours exist, and
      // b.time is above a.time, which keeps the division valid.
      auto next = std::upper_bound(keys.begin(), keys.end(), time_, [](double t, const Key& k) { return t < k.time; });
      const Key& a = *(next - 1);
      const Key& b = *next;
      // Keys of 0 at 0 s and 10 at 0.5 s give u = 0.4 and a value of 4 at 0.2 s. Angles are
      // blended the same way, so 350 to 10 passes through 180.
      auto u = static_cast<float>((time_ - a.time) / (b.time - a.time));
      v = a.value + (b.value - a.value) * u;
    }
    if (track.rotation) o->set_local_angles(v);
    else o->set_local_position(v);
  }
}

void Animator::fire(double after, double upto) const {
  // Indexing, not iterators: an event's operation runs arbitrary game code.
  const std::vector<Event>& events = states_[static_cast<std::size_t>(current_)].events;
  // The slack is on both bounds so that an event fires once: at time 0.6, a step ending at
  // 0.599995 fires it and the next step, starting there, does not.
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].time > after + kSlack && events[i].time <= upto + kSlack) events[i].binding();
}

bool Animator::holds(const Transition& t) const {
  const State& s = states_[static_cast<std::size_t>(current_)];
  for (const Condition& c : t.conditions) {
    bool ok = false;
    switch (c.kind) {
      case Condition::Kind::set:
        ok = parameters_[static_cast<std::size_t>(c.parameter)].value;
        break;
      case Condition::Kind::unset:
        ok = !parameters_[static_cast<std::size_t>(c.parameter)].value;
        break;
      case Condition::Kind::ended:
        // A looped state ends only in a step that completes a lap, while any other state with a
        // length stays ended once its time is reached.
        ok = s.length && (s.loop ? lap_ended_ : time_ + kSlack >= *s.length);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

const Animator::Transition* Animator::next_transition() const {
  for (const Transition& t : transitions_)
    if (t.from == current_ && holds(t)) return &t;
  // Skipping the current state as target keeps an `any` transition on a bool from entering its
  // state again each frame while the bool is true.
  for (const Transition& t : transitions_)
    if (t.from == kAny && t.to != current_ && holds(t)) return &t;
  return nullptr;
}

}  // namespace pm
