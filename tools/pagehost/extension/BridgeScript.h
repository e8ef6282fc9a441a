#pragma once

namespace PageHost {

// The text of bridge.js, built into the extension.
extern char const kBridgeScript[];

}  // namespace PageHost
