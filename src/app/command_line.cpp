#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <exception>
#include <string>

namespace pm::app {

namespace {

constexpr const char* kVersion = "purumochi " PURUMOCHI_VERSION;

// "purumochi" or "purumochi COMMAND": the deepest command the parse reached.
std::string command_path(const CLI::App& app) {
  std::string path = app.get_name();
  // Called without arguments, get_subcommands() gives the subcommands the parse selected, not all
  // that were declared, so before a parse the path is just the app's name.
  for (const CLI::App* at = &app; !at->get_subcommands().empty();) {
    at = at->get_subcommands().front();
    path += " " + at->get_name();
  }
  return path;
}

// CLI11 starts its messages with a capital, as sentences; ours continue a prefix.
std::string message_of(const CLI::ParseError& e) {
  std::string m = e.what();
  // A capital is lowered only when a small letter follows, so a message that opens with an
  // argument's name, such as "SCENE is required", keeps it as the usage spells it. The casts
  // matter because the <cctype> functions are undefined for negative char values.
  if (m.size() > 1 && std::isupper(static_cast<unsigned char>(m[0])) &&
      std::islower(static_cast<unsigned char>(m[1])))
    m[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(m[0])));
  return m;
}

const CLI::App& deepest(const CLI::App& app) {
  const CLI::App* at = &app;
  while (!at->get_subcommands().empty()) at = at->get_subcommands().front();
  return *at;
}

// CLI11 lists the arguments it did not expect backwards; name the first one as typed.
std::string unexpected(const CLI::App& app, int argc, const char* const* argv) {
  const std::vector<std::string> left = deepest(app).remaining();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string name = arg.substr(0, arg.find('='));
    // An argument such as --foo=3 counts as left over whether the parser kept it whole or only as
    // --foo.
    if (std::find(left.begin(), left.end(), arg) == left.end() && std::find(left.begin(), left.end(), name) == left.end())
      continue;
    if (name.starts_with("-")) return "unknown option " + name;
    return "unexpected argument '" + arg + "'";
  }
  return "unexpected arguments";
}

int usage_error(std::ostream& err, const std::string& command, const std::string& message) {
  err << command << ": " << message << "\n" << "see '" << command << " --help'\n";
  return kUsageError;
}

bool is_command(const std::string& word) {
  for (const Command& c : commands())
    if (word == c.name) return true;
  return false;
}

std::size_t columns(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;  // code points, not bytes
  return n;
}

// A line too long for the terminal breaks at blanks; the pieces line up under
// the line's text (an option's description, after its name and the gap).
std::string wrap_help(const std::string& help, std::size_t width = 80) {
  std::string out;
  std::size_t from = 0;
  while (from <= help.size()) {
    std::size_t end = help.find('\n', from);
    if (end == std::string::npos) end = help.size();
    std::string line = help.substr(from, end - from);
    from = end + 1;
    while (columns(line) > width) {
      std::size_t indent = line.find_first_not_of(' ');
      if (const std::size_t gap = line.find("  ", indent); gap != std::string::npos) {
        const std::size_t text = line.find_first_not_of(' ', gap);
        if (text != std::string::npos && text < width / 2) indent = text;
      }
      // The last blank that keeps the line within the width, past the indent.
      std::size_t cut = std::string::npos;
      for (std::size_t i = indent + 1, cols = columns(line.substr(0, i)); i < line.size() && cols <= width; ++i) {
        if (line[i] == ' ' && line[i - 1] != ' ') cut = i;
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++cols;
      }
      if (cut == std::string::npos) break;  // one word longer than the line
      out += line.substr(0, cut) + "\n";
      const std::size_t rest = line.find_first_not_of(' ', cut);
      line = std::string(indent, ' ') + (rest == std::string::npos ? "" : line.substr(rest));
    }
    out += line;
    if (end < help.size()) out += "\n";
    if (end == help.size()) break;
  }
  return out;
}

}  // namespace

int run_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app("A crane game: five prize machines, a collection book and a daily bonus.\n"
               "Without a command it plays in a window (the headless demo where there is no display).",
               "purumochi");
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", kVersion, "print the version and exit");
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.require_subcommand(0, 1);
  CommandRun play = add_play_command(app);

  struct Chosen {
    CLI::App* app;
    CommandRun run;
  };
  std::vector<Chosen> subcommands;
  for (const Command& c : commands()) {
    CLI::App* sub = app.add_subcommand(c.name, c.summary);
    sub->group("Commands");
    sub->set_version_flag("--version", kVersion, "print the version and exit");
    subcommands.push_back({sub, c.add(*sub)});
  }

  app.footer("Every command answers --help with its own options ('purumochi help COMMAND' too).");

  // `purumochi help [COMMAND]` is `purumochi [COMMAND] --help`.
  std::vector<const char*> args(argv, argv + argc);
  if (argc > 1 && std::string_view(argv[1]) == "help") {
    if (argc > 3) return usage_error(err, "purumochi help", std::string("unexpected argument '") + argv[3] + "'");
    if (argc == 3 && !is_command(argv[2]))
      return usage_error(err, "purumochi help", std::string("unknown command '") + argv[2] + "'");
    args = {argv[0]};
    if (argc == 3) args.push_back(argv[2]);
    args.push_back("--help");
  }
  argc = static_cast<int>(args.size());
  argv = args.data();

  if (argc > 1 && argv[1][0] != '-' && !is_command(argv[1]))
    return usage_error(err, "purumochi", std::string("unknown command '") + argv[1] + "'");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << wrap_help(app.help());
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << wrap_help(app.help("", CLI::AppFormatMode::All));
    return 0;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    // An argument nobody expected says more than what it left missing.
    if (!deepest(app).remaining().empty()) return usage_error(err, command_path(app), unexpected(app, argc, argv));
    return usage_error(err, command_path(app), message_of(e));
  }

  const Chosen* chosen = nullptr;
  for (const Chosen& c : subcommands)
    if (c.app->parsed()) chosen = &c;
  const std::string name = chosen ? "purumochi " + chosen->app->get_name() : "purumochi";
  // Playing's options go before any command, so they must not ride along with one.
  if (chosen)
    for (const CLI::Option* o : app.get_options())
      if (o->count() > 0)
        return usage_error(err, name, o->get_name() + " belongs to playing in a window, not to " +
                                          chosen->app->get_name());

  try {
    return (chosen ? chosen->run : play)(out, err);
  } catch (const std::exception& e) {
    err << name << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace pm::app
