// Whether the windows of this process can be seen at all: a service's
// window station shows none, and neither does Wine's null graphics driver,
// which the test prefixes use.
#pragma once

#include <optional>
#include <string>

// Why no window of this process can be seen, after "edit needs a display:";
// none when windows are shown (on Windows, or Wine with a display driver).
std::optional<std::string> MissingDisplay();
