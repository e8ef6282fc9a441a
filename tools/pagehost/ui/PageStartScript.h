#pragma once

namespace PageHost {

// The text of page-start.js, built into the program.
extern char const kPageStartScript[];

}  // namespace PageHost
