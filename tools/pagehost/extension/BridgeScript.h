#pragma once

namespace pagehost {

// The text of bridge.js, built into the extension.
extern char const kBridgeScript[];

}  // namespace pagehost
