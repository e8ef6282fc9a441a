/*
 * Turns a local page into a URI of a custom WebKit scheme and answers the engine's requests under
 * that scheme from one directory tree. Opening a page settles the resolved root directory, the one
 * piece of state, which serving, name translation and request handling then read. So a page must
 * be opened before serving is set up; with an empty root nothing is registered. A request goes
 * from URI check to decoding, link resolution, a second check against the root and an open
 * descriptor, and ends as a mapped file or a GError.
 */
#include "tools/pagehost/ui/CPageFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PageHost {
namespace {

char const kScheme[] = "pagehost";
char const kBase[] = "pagehost://app";

// The real path of `path` (links followed), or empty with errno set.
std::string realPath(std::string const& path) {
  char* real = realpath(path.c_str(), nullptr);
  // Building the string and freeing the buffer may change errno, and callers pass it to strerror
  // after an empty result.
  int const failure = errno;
  std::string const result = real != nullptr ? real : "";
  free(real);
  errno = failure;
  return result;
}

// Whether `uri` is pagehost://app/ or below it: a file of the root.
bool isFileUri(char const* uri) {
  return g_str_has_prefix(uri, kBase) && uri[sizeof(kBase) - 1] == '/';
}

// Both paths must be resolved already, as this compares text. The character after the prefix
// decides: with root /srv/app, /srv/app/x is below and /srv/apple is not. The root counts as below
// itself.
bool isBelow(std::string const& file, std::string const& root) {
  if (root == "/") return file[0] == '/';
  return file.compare(0, root.size(), root) == 0 &&
         (file.size() == root.size() || file[root.size()] == '/');
}

bool hasParentSegment(std::string const& path) {
  size_t start = 0;
  // "<=" lets the segment after a final "/" be looked at too. Whole segments are compared, so
  // /a/../b matches and /a..b does not.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string mimeTypeOf(std::string const& file) {
  char* type = g_content_type_guess(file.c_str(), nullptr, 0, nullptr);
  char* mime = type != nullptr ? g_content_type_get_mime_type(type) : nullptr;
  std::string const result = mime != nullptr ? mime : "application/octet-stream";
  g_free(mime);
  g_free(type);
  return result;
}

void finishWithError(WebKitURISchemeRequest* request, int code, std::string const& message) {
  GError* error = g_error_new_literal(G_FILE_ERROR, code, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// The whole file as the response; false with the reason.
bool finishWithFile(WebKitURISchemeRequest* request, int descriptor, std::string const& file,
                    std::string& reason) {
  GError* problem = nullptr;
  GMappedFile* mapped = g_mapped_file_new_from_fd(descriptor, FALSE, &problem);
  if (mapped == nullptr) {
    reason = problem->message;
    g_error_free(problem);
    return false;
  }
  // The bytes hold the mapping and the stream holds the bytes, so the local references can go at
  // once. The mapping also outlives the descriptor, which the caller closes.
  GBytes* bytes = g_mapped_file_get_bytes(mapped);
  g_mapped_file_unref(mapped);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                   mimeTypeOf(file).c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
  return true;
}

}  // namespace

bool CPageFiles::open(std::string const& page, std::string const& root, std::string& uri,
                      std::string& error) {
  std::string path = page;
  std::string tail;  // a file URI's query and fragment, as given
  char* scheme = g_uri_parse_scheme(page.c_str());
  if (scheme != nullptr) {
    bool const isFile = g_ascii_strcasecmp(scheme, "file") == 0;
    g_free(scheme);
    if (!isFile) {
      uri = page;
      return true;
    }
    size_t const cut = page.find_first_of("?#");
    if (cut != std::string::npos) tail = page.substr(cut);
    GError* problem = nullptr;
    char* file = g_filename_from_uri(page.substr(0, cut).c_str(), nullptr, &problem);
    if (file == nullptr) {
      error = problem->message;
      g_error_free(problem);
      return false;
    }
    path = file;
    g_free(file);
  }
  char* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  // A page that is a link is served from where its file lies.
  std::string file = realPath(absolute);
  // A missing page keeps its canonical path, so it is the engine's request that fails later, not
  // this step.
  if (file.empty()) file = absolute;
  g_free(absolute);
  char* directory = g_path_get_dirname(file.c_str());
  std::string const given = root.empty() ? std::string(directory) : root;
  g_free(directory);
  mRoot = realPath(given);
  if (mRoot.empty()) {
    error = "cannot open the directory " + given + ": " + strerror(errno);
    return false;
  }
  if (!isBelow(file, mRoot) || file == mRoot) {
    error = "the page " + file + " is not below " + mRoot;
    // Cleared so that serve and fileOf behave as if no page from a file was opened.
    mRoot.clear();
    return false;
  }
  std::string const relative = file.substr(mRoot == "/" ? 0 : mRoot.size());
  char* escaped = g_uri_escape_string(relative.c_str(), "/", FALSE);
  uri = std::string(kBase) + escaped + tail;
  g_free(escaped);
  return true;
}

void CPageFiles::serve(WebKitWebContext* context) {
  if (mRoot.empty()) return;
  // The context keeps a bare pointer to this object, which must live as long as requests can
  // arrive.
  webkit_web_context_register_uri_scheme(context, kScheme, request, this, nullptr);
  // A secure context, as a page from a file is.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), kScheme);
}

std::string CPageFiles::fileOf(std::string const& uri) const {
  if (mRoot.empty() || !isFileUri(uri.c_str())) return uri;
  size_t const base = sizeof(kBase) - 1;
  // Without a query or fragment the count is npos less 14, still huge, and substr stops at the end
  // of the string.
  std::string const path = uri.substr(base, uri.find_first_of("?#") - base);
  char* decoded = g_uri_unescape_string(path.c_str(), nullptr);
  std::string const file = decoded != nullptr ? (mRoot == "/" ? "" : mRoot) + decoded : uri;
  g_free(decoded);
  return file;
}

int CPageFiles::openBelowRoot(char const* path, std::string& file, std::string& reason,
                              bool& refused) const {
  refused = true;
  // An encoded "/" or NUL does not decode.
  char* decoded = path != nullptr ? g_uri_unescape_string(path, "/") : nullptr;
  if (decoded == nullptr) {
    reason = "an encoded \"/\" or NUL in the path";
    return -1;
  }
  std::string const relative = decoded;
  g_free(decoded);
  // Checked after decoding, so %2e%2e counts as "..". Even /a/../b, which stays inside the root,
  // is refused.
  if (relative.empty() || relative[0] != '/' || hasParentSegment(relative)) {
    reason = "a path above the page's directory";
    return -1;
  }
  std::string const candidate = (mRoot == "/" ? "" : mRoot) + relative;
  file = realPath(candidate);
  if (file.empty()) {
    refused = false;
    reason = strerror(errno);
    return -1;
  }
  if (!isBelow(file, mRoot)) {
    reason = "a link out of " + mRoot;
    return -1;
  }
  // From here on a failure concerns the file itself and is reported as not found.
  refused = false;
  // The path is resolved, so a link in its last place appeared since and makes the open fail.
  // O_NONBLOCK keeps a FIFO from blocking the open before fstat can turn it down.
  int const descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) {
    reason = strerror(errno);
    return -1;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    reason = "not a regular file";
    return -1;
  }
  return descriptor;
}

void CPageFiles::request(WebKitURISchemeRequest* request, gpointer data) {
  CPageFiles const* self = static_cast<CPageFiles const*>(data);
  char const* uri = webkit_uri_scheme_request_get_uri(request);
  std::string file;
  std::string reason;
  bool refused = true;
  int descriptor = -1;
  if (isFileUri(uri)) {
    descriptor =
        self->openBelowRoot(webkit_uri_scheme_request_get_path(request), file, reason, refused);
  } else {
    reason = "not a file of the page";
  }
  if (descriptor >= 0) {
    bool const served = finishWithFile(request, descriptor, file, reason);
    close(descriptor);
    if (served) return;
    // The path was accepted and the mapping failed, so this is answered as not found and not
    // printed as refused.
    refused = false;
  }
  if (refused) printf("refused: %s: %s\n", uri, reason.c_str());
  finishWithError(request, refused ? G_FILE_ERROR_ACCES : G_FILE_ERROR_NOENT, reason);
}

}  // namespace PageHost
