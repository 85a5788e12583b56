// fxhost's usage texts.
#pragma once

#include <optional>
#include <string>

#include "cli/options.h"

// What --help prints: with no topic the commands, their options, the image
// formats and the exit codes; with one, that command's own help.
std::string HelpText(std::optional<Command> topic);
