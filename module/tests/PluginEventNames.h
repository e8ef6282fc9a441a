#pragma once

#include <set>
#include <string>
#include <vector>

// The events a plugin fires, read from its sources: a plugin object exposes its events to no
// enumeration, only to the callbacks that pages add by name.
//
// An event is fired through getCustomNotificationInvoker(name). The name is found when it is
// a string literal there, a constant defined with a literal in the plugin's sources, or a
// parameter of the enclosing function whose every caller passes a literal or such a constant.
// Anything else is reported, so that no event goes unseen.
namespace jsreference {

struct SSourceFile {
  std::string path;
  std::string text;
};

struct SFiredEvents {
  std::set<std::string> names;
  std::vector<std::string> problems;  // "path:line: ..."
};

SFiredEvents findFiredEvents(std::vector<SSourceFile> const& sources);

// The sources (.cpp, .h) of a plugin folder, its tests left out.
std::vector<SSourceFile> readPluginSources(std::string const& folder);

// The folders below `pluginsDirectory` whose sources spell `mimeType` as a string literal.
std::vector<std::string> foldersRegistering(std::string const& pluginsDirectory,
                                            std::string const& mimeType);

}  // namespace jsreference
