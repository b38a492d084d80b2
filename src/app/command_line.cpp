/*
 * Builds the parser for the whole command line, parses, and hands over to the command that was
 * chosen. The top-level app carries the options for playing, and each entry of the command table
 * becomes a subcommand whose add function returns a closure to run later. Parsing fills the option
 * storage those closures hold, so none of them may be called before the parse is done. Requests
 * for help or version arrive as exceptions and end with status 0, usage errors end with
 * kUsageError, and an exception out of a running command ends with 1.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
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

  app.footer("Every command answers --help with its own options.");

  // Checked before the parse, which would only call a mistyped command an unexpected argument.
  // Playing takes no positionals, so a first word without a dash can only be meant as a command.
  if (argc > 1 && argv[1][0] != '-' && !is_command(argv[1]))
    return usage_error(err, "purumochi", std::string("unknown command '") + argv[1] + "'");

  // The help and version exceptions derive from ParseError, so their handlers must stay ahead of
  // the general one, or --help would end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CLI11 passes help() on to a selected subcommand, so `purumochi odds --help` prints the usage
    // of odds.
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    // An argument nobody expected says more than what it left missing.
    if (!deepest(app).remaining().empty()) return usage_error(err, command_path(app), unexpected(app, argc, argv));
    return usage_error(err, command_path(app), message_of(e));
  }

  // Stays null when no command was given, which means playing.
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
