#include "tools/pagehost/ui/CRunDirectory.h"

#include <ftw.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <string.h>

namespace pagehost {
namespace {

int removeEntry(char const* path, struct stat const*, int, struct FTW*) {
  g_remove(path);
  return 0;
}

}  // namespace

CRunDirectory::~CRunDirectory() {
  // Depth first and without following links: only what lies inside goes.
  if (mTemporary) nftw(mPath.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool CRunDirectory::create(std::string const& given, std::string& error) {
  if (!given.empty()) {
    if (g_mkdir_with_parents(given.c_str(), 0700) != 0) {
      error = "cannot create " + given + ": " + strerror(errno);
      return false;
    }
    char* absolute = g_canonicalize_filename(given.c_str(), nullptr);
    mPath = absolute;
    g_free(absolute);
    return true;
  }
  GError* failure = nullptr;
  char* made = g_dir_make_tmp("fennick-pagehost-XXXXXX", &failure);
  if (made == nullptr) {
    error = failure->message;
    g_error_free(failure);
    return false;
  }
  mPath = made;
  g_free(made);
  mTemporary = true;
  return true;
}

}  // namespace pagehost
