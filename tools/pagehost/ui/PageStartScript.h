#pragma once

namespace pagehost {

// The text of page-start.js, built into the program.
extern char const kPageStartScript[];

}  // namespace pagehost
