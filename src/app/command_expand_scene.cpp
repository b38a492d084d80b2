// `purumochi expand-scene SCENE`: a scene file as the builder sees it.
#include <CLI/CLI.hpp>
#include <memory>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/session.h"

namespace pm::app {

CommandRun add_expand_scene_command(CLI::App& cmd) {
  auto options = std::make_shared<EngineOptions>();
  auto scene = std::make_shared<std::string>();
  cmd.add_option("SCENE", *scene, "the scene to print")->required();
  add_resources_option(cmd, *options);
  return [options, scene](std::ostream& out, std::ostream& err) {
    return expand_scene(options->runtime.resources, *scene, out, err);
  };
}

}  // namespace pm::app
