/*
 * Runs a scenario script line by line against the engine: run splits a line into tokens, execute
 * carries out the command or passes it to execute_device, and print and the expect commands get
 * their text from evaluate. Arguments that name things go through object_ref, component_ref and
 * field_ref, which refuse a name that fits nothing or fits more than one thing. Failed checks and
 * bad commands are thrown as Stop and caught in run, which reports the line number and returns the
 * exit code. The held control and the touch bodies outlast a single command, so the order of
 * script lines matters, and weak pointers tell whether those objects still exist.
 */
#include "app/driver.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <variant>

#include "app/layout_probe.h"
#include "app/runtime.h"
#include "audio/audio_mixer.h"
#include "engine/animator.h"
#include "audio/audio_source.h"
#include "physics/physics_world.h"
#include "engine/text_format.h"
#include "engine/tokens.h"
#include "storage/settings_store.h"
#include "ui/ui.h"

namespace pm::app {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kLongestWait = 36000;  // seconds; a longer wait is a mistake in the script

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The numbers in a text, read left to right: an optional sign, digits with an
// optional fraction (or a fraction alone), an optional exponent. A hand-written
// scan: std::regex recurses once per character and a long number overflows the
// stack. A number beyond a double's range reads as an infinity.
std::vector<double> numbers_in(const std::string& text) {
  std::vector<double> out;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* start = p;
    // start keeps the first character of the candidate while q runs ahead; p moves only once it is
    // known whether a number was found.
    const char* q = p;
    if (*q == '-' || *q == '+') ++q;
    const char* digits = q;
    while (q < end && is_digit(*q)) ++q;
    // A point belongs to the number when digits stand before it or right after it, so "5." and
    // ".5" are numbers and a lone "." is not.
    const bool whole = q > digits;
    if (q < end && *q == '.' && (whole || (q + 1 < end && is_digit(q[1])))) {
      ++q;
      while (q < end && is_digit(*q)) ++q;
    } else if (!whole) {
      // Only one character is skipped, so the scan tries again right after a stray sign: "--5"
      // fails at the first minus and then reads as -5.
      p = start + 1;  // no number starts here
      continue;
    }
    if (q < end && (*q == 'e' || *q == 'E')) {
      const char* e = q + 1;
      if (e < end && (*e == '-' || *e == '+')) ++e;
      const char* exp_digits = e;
      while (e < end && is_digit(*e)) ++e;
      // An exponent counts only when it has a digit. In "2em" the number ends after the 2, and the
      // letters are skipped as ordinary text.
      if (e > exp_digits) q = e;
    }
    // from_chars accepts a leading minus but not a leading plus, so the plus is left out.
    const char* from = *start == '+' ? start + 1 : start;
    double value = 0;
    const auto ec = std::from_chars(from, q, value, std::chars_format::general).ec;
    // Out of range: strtod tells overflow (an infinity) from underflow (0).
    if (ec == std::errc::result_out_of_range) value = std::strtod(std::string(from, q).c_str(), nullptr);
    out.push_back(value);
    // The scan goes on directly behind the number, with no separator needed: "1-2" gives 1 and -2.
    p = q;
  }
  return out;
}

// Splits "NAME[3]" into "NAME" and 3; -1 when there is no index.
bool split_index(const std::string& text, std::string& name, int& index) {
  index = -1;
  name = text;
  auto open = text.find('[');
  if (open == std::string::npos) return true;
  // The text holds at least the '[' here, so back() is defined. With ']' as the last character the
  // length computed below cannot fall under zero.
  if (text.back() != ']') return false;
  // For "NAME[3]" open is 4 and the size is 7, so one character is taken from position 5: "3".
  auto n = parse_int(std::string_view(text).substr(open + 1, text.size() - open - 2));
  if (!n || *n < 0) return false;
  name = text.substr(0, open);
  index = *n;
  return true;
}

}  // namespace

Driver::Driver(Engine& engine, std::ostream& out, std::ostream& err) : engine_(engine), out_(out), err_(err) {}

// Defined here rather than in the header because deleting probe_ needs the complete LayoutProbe,
// which the header only declares.
Driver::~Driver() = default;

int Driver::run(std::istream& script, const std::string& name) {
  std::string line;
  int line_no = 0;
  while (std::getline(script, line)) {
    ++line_no;
    // getline removes the line feed but leaves the carriage return of a script with CRLF line
    // ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    // A '#' starts a comment only as the first character after the blanks; anywhere else it is
    // left to tokenize.
    if (first == std::string::npos || line[first] == '#') continue;
    Tokens tokens = tokenize(line);
    // execute reads the first token without a check, so an empty list must not reach it.
    if (tokens.error.empty() && tokens.items.empty()) continue;  // blanks and carriage returns only
    // Everything inside this block is reported under the current line, whether the tokens, the
    // command or the check after it failed. The first failure ends the run and later lines are not
    // read.
    try {
      if (!tokens.error.empty()) script_error(tokens.error);
      execute(tokens.items);
      after_step();
    } catch (const Stop& stop) {
      err_ << name << ":" << line_no << ": " << stop.message << "\n";
      return stop.code;
    } catch (const std::exception& e) {
      // An exception from below the driver also ends the script, with the same exit code as a
      // script error.
      err_ << name << ":" << line_no << ": " << e.what() << "\n";
      return kScriptError;
    }
  }
  return kPassed;
}

// Component faults and bad queued random numbers surface at the command that caused them.
void Driver::after_step() {
  // Only the first error is reported. script_error throws, so the check of the random numbers is
  // then not reached.
  if (auto errors = engine_.take_errors(); !errors.empty()) script_error(errors.front());
  if (auto e = engine_.random().take_error(); !e.empty()) script_error("random next: " + e);
}

void Driver::run_frames(long count, float dt) {
  for (long i = 0; i < count; ++i) {
    // Zero means spent and a negative value means no limit. The check comes before the frame, so
    // after limit_frames(2) two frames run and the third is refused.
    if (frames_left_ == 0) script_error("this run's limit of frames is spent");
    if (frames_left_ > 0) --frames_left_;
    engine_.run_frame(dt);
    // Checked after each frame, not once at the end, so a fault stops the run at the frame that
    // raised it.
    after_step();
  }
}

void Driver::execute(const std::vector<std::string>& t) {
  const std::string& cmd = t[0];
  // The bounds count the arguments without the command and are inclusive. The subtraction cannot
  // wrap because t holds at least the command.
  auto want = [&](std::size_t lo, std::size_t hi) {
    if (t.size() - 1 < lo || t.size() - 1 > hi) script_error("wrong number of arguments for '" + cmd + "'");
  };

  if (cmd == "boot") {
    want(0, 0);
    // The held control is forgotten, not released, so no pointer_up reaches a control from before
    // the boot.
    held_ = nullptr;
    if (std::string e = boot(engine_); !e.empty()) script_error(e);
  } else if (cmd == "load") {
    want(1, 1);
    if (std::string e = engine_.load_scene_now(t[1]); !e.empty()) script_error(e);
  } else if (cmd == "frame") {
    want(0, 2);
    long count = 1;
    float dt = kFrame;
    if (t.size() > 1) {
      auto n = parse_int(t[1]);
      // The upper bound is 36000 * 60 = 2160000, the figure in the message. A count of 0 is valid
      // and runs no frame.
      if (!n || *n < 0 || *n > kLongestWait * 60)
        script_error("frame count '" + t[1] + "' must be a whole number from 0 to 2160000");
      count = *n;
    }
    if (t.size() > 2) {
      auto d = parse_float(t[2]);
      if (!d || !std::isfinite(*d) || *d <= 0 || *d > 10) script_error("frame time '" + t[2] + "' must be a number of seconds above 0 and at most 10");
      dt = *d;
    }
    run_frames(count, dt);
  } else if (cmd == "wait") {
    want(1, 1);
    auto s = parse_float(t[1]);
    if (!s || !std::isfinite(*s) || *s < 0 || *s > kLongestWait) script_error("wait takes seconds from 0 to 36000");
    // The wait is measured on the engine's clock, not as a number of frames. The margin of 1e-6
    // keeps a sum of frame times that falls a hair short from costing one more frame, and it makes
    // "wait 0" run none.
    double start = engine_.time();
    while (engine_.time() - start < *s - 1e-6) run_frames(1, kFrame);
  } else if (cmd == "press" || cmd == "release") {
    want(1, 1);
    pointer(t[1], cmd == "press");
  } else if (cmd == "click") {
    want(1, 1);
    // Both halves happen within one command, with no frame run between them.
    pointer(t[1], true);
    pointer(t[1], false);
  } else if (cmd == "type") {
    want(2, 2);
    GameObject& o = object_ref(t[1]);
    auto* input = o.get<TextInput>();
    if (!input) script_error("object '" + o.name() + "' is not a text input");
    input->set_typed(t[2]);
  } else if (cmd == "call") {
    want(1, 1);
    // The last dot splits off the operation: "Menu/Panel.open" gives "Menu/Panel" to component_ref
    // and "open" to the lookup of the operation.
    auto dot = t[1].rfind('.');
    if (dot == std::string::npos) script_error("call takes TYPE.OP or OBJECT/TYPE.OP");
    Component& c = component_ref(t[1].substr(0, dot));
    const OpInfo* op = c.type().op(t[1].substr(dot + 1));
    if (!op) script_error("type '" + c.type().name + "' has no operation '" + t[1].substr(dot + 1) + "'");
    engine_.guarded(t[1], [&] { op->call(c); });
  } else if (cmd == "print") {
    if (t.size() < 2) script_error("print needs an expression");
    // The tokens after the command are copied into a vector of their own, so evaluate finds the
    // kind of expression at index 0.
    out_ << evaluate({t.begin() + 1, t.end()}) << "\n";
  } else if (cmd == "expect") {
    if (t.size() < 3) script_error("expect needs an expression and a value");
    // The last token is the expected value and all between it and the command is the expression.
    // The comparison is of exact text, so a value with blanks has to arrive as one token.
    std::string got = evaluate({t.begin() + 1, t.end() - 1});
    if (got != t.back()) throw Stop{kExpectFailed, "expected " + t.back() + ", got " + got};
  } else if (cmd == "expect-near") {
    if (t.size() < 4) script_error("expect-near needs an expression, a value and a tolerance");
    auto tol = parse_float(t.back());
    if (!tol || *tol < 0) script_error("tolerance '" + t.back() + "' is not a number of 0 or more");
    const std::string& want_text = t[t.size() - 2];
    std::string got = evaluate({t.begin() + 1, t.end() - 2});
    // Only the numbers in the two texts are compared, pair by pair, whatever stands between them.
    // With a tolerance of 0.1, "1.05 2" matches a wanted "1,2", while "1.05" alone fails because
    // the counts differ.
    auto a = numbers_in(got), b = numbers_in(want_text);
    // An infinite wanted number would make the difference below infinite or not a number, so it
    // counts as a script error and not as a failed check.
    for (double v : b)
      if (!std::isfinite(v)) script_error("a number in the value is out of range");
    // A wanted value without any number fails; otherwise two texts without numbers would match
    // each other.
    bool ok = !b.empty() && a.size() == b.size();
    // The extra 1e-9 keeps rounding from failing a difference that equals the tolerance.
    for (std::size_t i = 0; ok && i < a.size(); ++i) ok = std::fabs(a[i] - b[i]) <= *tol + 1e-9;
    if (!ok) throw Stop{kExpectFailed, "expected " + want_text + ", got " + got};
  } else if (cmd == "store") {
    if (t.size() == 5 && t[1] == "set" && t[3] == "text") {
      engine_.store().set_text(t[2], t[4]);
    } else if (t.size() == 5 && t[1] == "set" && t[3] == "int") {
      auto n = parse_int(t[4]);
      if (!n) script_error("'" + t[4] + "' is not a 32-bit whole number");
      engine_.store().set_int(t[2], *n);
    } else if (t.size() == 3 && t[1] == "delete") {
      engine_.store().remove(t[2]);
    } else {
      script_error("store takes: set KEY text VALUE | set KEY int N | delete KEY");
    }
    // The change is saved within the same command; the store expression reads committed values.
    std::string error;
    if (!engine_.store().save(&error)) script_error("store: " + error);
  } else if (cmd == "random") {
    if (t.size() < 3 || t[1] != "next") script_error("random takes: next N [N ...]");
    // Numbers are queued as they are read, so those before a bad one are already queued when the
    // error stops the script.
    for (std::size_t i = 2; i < t.size(); ++i) {
      auto n = parse_int(t[i]);
      if (!n) script_error("'" + t[i] + "' is not a whole number");
      engine_.random().force(*n);
    }
  } else if (cmd == "app") {
    want(1, 1);
    if (t[1] == "pause") engine_.pause();
    else if (t[1] == "resume") engine_.resume();
    else script_error("app takes pause or resume");
  } else if (cmd == "touch" || cmd == "untouch") {
    want(2, 2);
    touch(t[1], t[2], cmd == "touch");
  } else if (execute_device(t)) {
    // the device: network, web, ads, screen
  } else {
    script_error("unknown command '" + cmd + "'");
  }
}

void Driver::touch(const std::string& ref, const std::string& tag, bool begin) {
  GameObject& target = object_ref(ref);
  // A contact is known by the target and the tag together, so one target can be touched by several
  // bodies as long as their tags differ.
  auto key = std::make_pair(&target, tag);
  auto it = touchers_.find(key);
  // The body can be gone without an untouch. Dropping its entry lets the same tag touch again, and
  // it guarantees that the lock further down does not yield null.
  if (it != touchers_.end() && it->second.expired()) {
    touchers_.erase(it);
    it = touchers_.end();
  }
  if (begin) {
    if (it != touchers_.end()) script_error("a body tagged " + tag + " already touches '" + target.name() + "'");
    GameObject* body = engine_.create_object("touch " + tag);
    // The tag is set before the contact is injected, so whatever reacts to the contact finds it in
    // place.
    body->set_tag(tag);
    // The map keeps only a weak pointer, so an entry here does not keep a removed body alive.
    touchers_[key] = body->weak_from_this();
    engine_.physics().inject_touch(target, *body);
    return;
  }
  if (it == touchers_.end()) script_error("no body tagged " + tag + " touches '" + target.name() + "'");
  // The shared pointer keeps the body alive to the end of the function, and the contact is ended
  // before the body is removed.
  auto body = it->second.lock();
  touchers_.erase(it);
  engine_.physics().end_touch(target, *body);
  engine_.remove(*body);
}

void Driver::pointer(const std::string& ref, bool down) {
  GameObject& o = object_ref(ref);
  auto* button = o.get<Button>();
  auto* toggle = o.get<Toggle>();
  if (!button && !toggle) script_error("object '" + o.name() + "' is not a control (no Button or Toggle)");
  if (!down) {
    // The pointer goes up over this control even when another one is held: after "press A",
    // "release B" sends A a pointer_up with inside false.
    let_go(&o);
    return;
  }
  // One pointer: a control still held is let go, without a click, first.
  if (held_ != &o) let_go(nullptr);
  if (!o.shown()) {
    // A touch cannot reach a hidden control: nothing happens, as on a device.
    engine_.log().write("driver: press on hidden control '" + o.name() + "' ignored");
    return;
  }
  // held_ says which control is down and held_alive_ whether it still exists. They are set
  // together, because let_go relies on the second before it uses the first.
  held_ = &o;
  held_alive_ = o.weak_from_this();
  if (button) button->pointer_down();
  else toggle->pointer_down();
}

void Driver::let_go(GameObject* over) {
  // Covers both a release with nothing held and a control that was destroyed while it was down.
  if (!held_ || held_alive_.expired()) {
    held_ = nullptr;
    return;
  }
  // held_ is emptied before pointer_up runs, so it is not left pointing at a control that its own
  // click destroys.
  GameObject* held = std::exchange(held_, nullptr);
  // A control that was hidden between press and release gets its pointer_up with inside false.
  bool inside = held == over && over->shown();
  if (auto* b = held->get<Button>()) b->pointer_up(inside);
  else if (auto* t = held->get<Toggle>()) t->pointer_up(inside);
}

GameObject& Driver::object_ref(const std::string& ref) {
  if (ref.empty()) script_error("empty reference");
  // "@TYPE" stands for the object that carries the only live component of that type; none or
  // several is an error.
  if (ref[0] == '@') {
    const TypeInfo* type = engine_.registry().find(ref.substr(1));
    if (!type) script_error("unknown component type '" + ref.substr(1) + "'");
    auto live = engine_.components_of(*type);
    if (live.size() != 1)
      script_error(live.empty() ? "no live component '" + type->name + "'"
                                : std::to_string(live.size()) + " live components '" + type->name + "'");
    return live.front()->object();
  }
  // A dot makes the text a field reference before any search by name, so an object with a dot in
  // its name cannot be reached by that name.
  if (ref.find('.') != std::string::npos) {
    FieldRef f = field_ref(ref);
    // A process-wide field named without an object has no component to follow the reference from,
    // so it is refused here.
    if (!f.field->reference || !f.component) script_error("'" + ref + "' is not a reference field");
    GameObject* target = f.field->target(f.component, f.index);
    if (!target) script_error("'" + ref + "' refers to no object");
    return *target;
  }
  // The whole text is tried as a name first, so an object whose own name contains a slash wins
  // over a path.
  auto found = engine_.find_all(ref);
  if (found.empty() && ref.find('/') != std::string::npos) {
    // A path: an object whose name is unique, then a child of each name in turn.
    const std::size_t slash = ref.find('/');
    GameObject* at = &object_ref(ref.substr(0, slash));
    // For "A/B/C" the steps are "B" (from 2 to 3) and "C" (from 4 to 5), then from is 6 and the
    // loop ends. Because of the <=, a trailing slash gives an empty last step instead of being
    // ignored.
    for (std::size_t from = slash + 1; at && from <= ref.size();) {
      const std::size_t to = std::min(ref.find('/', from), ref.size());
      const std::string step = ref.substr(from, to - from);
      // All children are looked at even after a match, so that a second one of the same name is
      // noticed. Children already marked for removal do not count.
      GameObject* next = nullptr;
      for (GameObject* c : at->children())
        if (c->name() == step && !c->removal_requested()) {
          if (next) script_error("'" + ref + "': more than one child named '" + step + "'");
          next = c;
        }
      if (!next) script_error("no object at '" + ref + "'");
      at = next;
      from = to + 1;
    }
    return *at;
  }
  if (found.size() != 1)
    script_error(found.empty() ? "no object named '" + ref + "'"
                               : std::to_string(found.size()) + " objects are named '" + ref + "'");
  return *found.front();
}

Component& Driver::component_ref(const std::string& spec) {
  // The last slash separates the type, so the object may itself be a path: "A/B/Panel" looks for
  // Panel on the object "A/B".
  auto slash = spec.rfind('/');
  std::string type_name = slash == std::string::npos ? spec : spec.substr(slash + 1);
  const TypeInfo* type = engine_.registry().find(type_name);
  if (!type) script_error("unknown component type '" + type_name + "'");
  if (slash != std::string::npos) {
    GameObject& o = object_ref(spec.substr(0, slash));
    if (Component* c = o.component_of(*type)) return *c;
    script_error("object '" + o.name() + "' has no component '" + type_name + "'");
  }
  // Without an object the type alone must settle it, so exactly one live component is required.
  auto live = engine_.components_of(*type);
  if (live.size() != 1)
    script_error(live.empty() ? "no live component '" + type_name + "'"
                              : std::to_string(live.size()) + " live components '" + type_name +
                                    "'; write OBJECT/" + type_name);
  return *live.front();
}

Driver::FieldRef Driver::field_ref(const std::string& spec) {
  // "Menu/Shop.items[2]" splits into the owner "Menu/Shop", the field "items" and the index 2.
  auto dot = spec.rfind('.');
  if (dot == std::string::npos) script_error("'" + spec + "' is not TYPE.FIELD");
  std::string owner = spec.substr(0, dot), field_name;
  FieldRef out;
  if (!split_index(spec.substr(dot + 1), field_name, out.index)) script_error("bad index in '" + spec + "'");
  auto slash = owner.rfind('/');
  const TypeInfo* type = engine_.registry().find(slash == std::string::npos ? owner : owner.substr(slash + 1));
  if (!type) script_error("unknown component type '" + owner + "'");
  out.field = type->field(field_name);
  if (!out.field) script_error("type '" + type->name + "' has no field '" + field_name + "'");
  // A process-wide value needs no live component unless one is named.
  if (!out.field->process_wide || slash != std::string::npos) out.component = &component_ref(owner);
  return out;
}

std::string Driver::field_value(const std::string& spec) {
  FieldRef f = field_ref(spec);
  // A process-wide field is read from the process state even when an object is named; naming one
  // only makes field_ref insist that the component exists.
  auto value = f.field->process_wide ? f.field->get_global(engine_.process_state(), f.index)
                                                       : f.field->get(f.component, f.index);
  if (!value) script_error("index " + std::to_string(f.index) + " is out of range for '" + spec + "'");
  return *value;
}

std::string Driver::evaluate(const std::vector<std::string>& e) {
  // The list must hold at least the kind. The commands check their token counts before calling,
  // and so do length and count before they evaluate the rest.
  const std::string& kind = e[0];
  auto want = [&](std::size_t n) {
    if (e.size() - 1 != n) script_error("wrong number of arguments for expression '" + kind + "'");
  };
  if (kind == "scene") {
    want(0);
    return engine_.active_scene();
  }
  if (kind == "text") {
    want(1);
    GameObject& o = object_ref(e[1]);
    if (auto* t = o.get<Text>()) return t->text;
    if (auto* in = o.get<TextInput>()) return in->text;
    script_error("object '" + o.name() + "' has no text");
  }
  if (kind == "shown") {
    want(1);
    return object_ref(e[1]).shown() ? "true" : "false";
  }
  if (kind == "picture") {
    want(1);
    GameObject& o = object_ref(e[1]);
    auto* image = o.get<Image>();
    if (!image) script_error("object '" + o.name() + "' has no picture");
    return image->picture;
  }
  if (kind == "tag") {
    want(1);
    return object_ref(e[1]).tag();
  }
  if (kind == "pos") {
    want(1);
    Vec3 p = object_ref(e[1]).position();
    return format_triple(p.x, p.y, p.z);
  }
  if (kind == "field") {
    want(1);
    return field_value(e[1]);
  }
  if (kind == "store") {
    want(1);
    auto v = engine_.store().committed(e[1]);
    // A missing key has a text of its own, so a script can expect it instead of stopping with an
    // error.
    if (!v) return "<absent>";
    if (auto* s = std::get_if<std::string>(&*v)) return *s;
    return std::to_string(std::get<std::int32_t>(*v));
  }
  if (kind == "length") {  // of the value of the expression that follows, in characters
    if (e.size() < 2) script_error("length needs an expression");
    std::string v = evaluate({e.begin() + 1, e.end()});
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are left out: "aé" has three bytes
    // and a length of 2.
    return std::to_string(std::count_if(v.begin(), v.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  }
  if (kind == "count") {  // occurrences of a text in the value of the expression that follows
    // An empty text would be found again at the same position, and the loop below would not end.
    if (e.size() < 3 || e[1].empty()) script_error("count needs a text and an expression");
    std::string v = evaluate({e.begin() + 2, e.end()});
    std::size_t n = 0;
    // The search resumes behind each match, so matches do not overlap: "aa" occurs twice in "aaaa"
    // and once in "aaa".
    for (auto at = v.find(e[1]); at != std::string::npos; at = v.find(e[1], at + e[1].size())) ++n;
    return std::to_string(n);
  }
  if (kind == "logged") {
    want(1);
    return std::to_string(engine_.log().count(e[1]));
  }
  if (kind == "plays") {
    if (e.size() != 2 && e.size() != 3) script_error("plays takes a sound source and, optionally, a sound");
    GameObject& o = object_ref(e[1]);
    if (!o.get<AudioSource>()) script_error("object '" + o.name() + "' has no sound source");
    // A sound named by TYPE.FIELD (gui.piko), or a clip by its own name.
    std::string clip = e.size() == 3 ? (e[2].find('.') != std::string::npos ? field_value(e[2]) : e[2]) : "";
    const auto& played = engine_.audio().played();
    std::string path = o.path();
    long n = 0;
    // Counting begins at the position noted at the scene load, so earlier sounds are left out.
    // Sources are matched by object path, and an empty clip matches every sound.
    for (std::size_t i = engine_.played_at_scene_load(); i < played.size(); ++i)
      n += played[i].source == path && (clip.empty() || played[i].clip == clip);
    return std::to_string(n);
  }
  if (kind == "playing") {
    want(1);
    GameObject& o = object_ref(e[1]);
    auto* source = o.get<AudioSource>();
    if (!source) script_error("object '" + o.name() + "' has no sound source");
    return source->is_playing() ? "true" : "false";
  }
  if (auto value = evaluate_device(e)) return *value;
  if (auto value = evaluate_layout(e)) return *value;
  if (kind == "param") {
    want(2);
    GameObject& o = object_ref(e[1]);
    auto* animator = o.get<Animator>();
    if (!animator) script_error("object '" + o.name() + "' has no animator");
    auto value = animator->parameter(e[2]);
    if (!value) script_error("the animator of '" + o.name() + "' has no parameter '" + e[2] + "'");
    return *value ? "true" : "false";
  }
  // Reached when neither the kinds above nor the device and layout expressions matched.
  // script_error does not return, so no value is needed here.
  script_error("unknown expression '" + kind + "'");
}

}  // namespace pm::app
