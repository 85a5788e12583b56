// fxhost's usage text.
#pragma once

// What --help prints: the commands, their options, the image formats and
// the exit codes.
const char* HelpText();
