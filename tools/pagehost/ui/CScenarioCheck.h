#pragma once

#include <string>

namespace PageHost {

// Checks a scenario file with the extension's own loader and services; false with
// "FILE:LINE: reason".
bool checkScenario(std::string const& path, std::string& error);

}  // namespace PageHost
