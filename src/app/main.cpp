// purumochi: the game, its scenario driver and its tools, by sub-command.
#include <iostream>

#include "app/command_line.h"

int main(int argc, char** argv) { return pm::app::run_command_line(argc, argv, std::cout, std::cerr); }
