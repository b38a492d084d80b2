// The sub-commands, in the order `purumochi --help` lists them. A new command
// is a command_NAME.cpp with its add function, and one line here.
#include "app/command_line.h"

namespace pm::app {

// These are declared here because the table is what needs them; add_play_command is in
// command_line.h instead, as playing has no entry. Each signature must match Command::add.
CommandRun add_demo_command(CLI::App& cmd);
CommandRun add_drive_command(CLI::App& cmd);
CommandRun add_screenshot_command(CLI::App& cmd);
CommandRun add_check_scenes_command(CLI::App& cmd);
CommandRun add_expand_scene_command(CLI::App& cmd);
CommandRun add_autoplay_command(CLI::App& cmd);
CommandRun add_odds_command(CLI::App& cmd);
CommandRun add_replay_command(CLI::App& cmd);
CommandRun add_date_server_command(CLI::App& cmd);
CommandRun add_notifications_command(CLI::App& cmd);
CommandRun add_sounds_command(CLI::App& cmd);

// The table is built on the first call and lives until exit, so the returned reference stays
// valid. run_command_line() calls every entry's add function on each run, whichever command was
// typed, so an add function should only register options and leave the work to the function it
// returns. The entries' order, not that of the declarations above, decides the help. The name
// "help" is taken: run_command_line() rewrites it before looking here.
const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"demo", "the short headless session: lobby, every machine, back", add_demo_command},
      {"drive", "run scenario scripts (standard input when none)", add_drive_command},
      {"screenshot", "draw SCENE offscreen, after an optional script, into a PNG file", add_screenshot_command},
      {"check-scenes", "build every authored scene and report errors", add_check_scenes_command},
      {"expand-scene", "print SCENE as the builder sees it: parts and templates resolved", add_expand_scene_command},
      {"autoplay", "play K real plays on machine N headless and print each play and the totals",
       add_autoplay_command},
      {"replay", "re-simulate the visits in a replay FILE headless and check every play's end state",
       add_replay_command},
      {"odds", "the measured odds of every machine: N natural plays each, win rates with their 95% intervals",
       add_odds_command},
      {"date-server", "serve the date endpoint on 127.0.0.1 until interrupted", add_date_server_command},
      {"notifications", "list the reminders scheduled in the data directory, or show the due ones", add_notifications_command},
      {"sounds", "render every clip and the mixes of a play to WAV in DIR and print their levels", add_sounds_command},
  };
  return table;
}

}  // namespace pm::app
