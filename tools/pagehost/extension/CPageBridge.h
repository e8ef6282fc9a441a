#pragma once

namespace PageHost {

class CPageContext;

// Gives the document the host functions and runs the bridge script in it (its element faces,
// navigator entries and the trampolines). False when the script did not run.
bool installBridge(CPageContext* page);

}  // namespace PageHost
