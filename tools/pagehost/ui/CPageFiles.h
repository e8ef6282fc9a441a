#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace pagehost {

// A page from a file and the files it may read, served to the engine under the scheme
// "pagehost": pagehost://app/PATH is the file PATH below the root directory (the page's own
// directory unless --root names one above it). The page's scripts are of one origin, so their
// errors keep file and line, but no other file of the system is reachable: a path with a ".."
// segment or an encoded "/", or one that leads through a link out of the root, is refused
// (and named on standard output), as is anything not a regular file.
class CPageFiles {
 public:
  // The page as the engine loads it: a file (a path or a file: URI, with its query and
  // fragment) becomes its pagehost: URI below `root` (empty: the page's directory); any other
  // URI stays as it is. False with the reason when the page lies outside the root.
  bool open(std::string const& page, std::string const& root, std::string& uri, std::string& error);
  // Serves the root's files to the context's views (once a page from a file was opened).
  void serve(WebKitWebContext* context);
  // The local file behind a pagehost: URI (for the transcript), or the URI as it is.
  std::string fileOf(std::string const& uri) const;

 private:
  static void request(WebKitURISchemeRequest* request, gpointer self);
  // A descriptor of the regular file a request's path names below the root, with its
  // resolved path; -1 with the reason, `refused` when the path was refused rather than not
  // found.
  int openBelowRoot(char const* path, std::string& file, std::string& reason, bool& refused) const;

  std::string mRoot;  // resolved, no trailing "/"; empty: no page from a file
};

}  // namespace pagehost
