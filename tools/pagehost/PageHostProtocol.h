#pragma once

// What the UI program and the web process extension say to each other.
namespace PageHost {

// Initialisation user data of the extension: a dictionary (a{ss}) with these keys.
constexpr char kSettingModules[] = "modules";    // the plugin libraries' paths, one per line
constexpr char kSettingScenario[] = "scenario";  // the scenario file, empty for the default car

// Extension to UI, once per page: (bss) loaded, error text, the MIME descriptions.
constexpr char kMessageStarted[] = "pagehost.started";
// Extension to UI: (s) a line for the transcript (scenario steps).
constexpr char kMessageLog[] = "pagehost.log";
// UI to extension: shut the plugins down; the reply carries (i) NP_Shutdown's result.
constexpr char kMessageShutdown[] = "pagehost.shutdown";

// The script message handler of the page's console, errors and verdict.
constexpr char kScriptHandler[] = "pagehost";

}  // namespace PageHost
