#pragma once

#include <string>

namespace PageHost {

// The run's directory for the plugins' fixed paths. The library of this build has them below
// one directory of the build (FENNICK_FIXED_PATH_PREFIX); for the run that directory is a
// link to the directory given (created, kept) or to a fresh temporary one, removed with
// everything in it when this object goes. Runs of one build take turns: a lock beside the
// link is held for the whole run.
class CRunDirectory {
 public:
  CRunDirectory() = default;
  CRunDirectory(CRunDirectory const&) = delete;
  CRunDirectory& operator=(CRunDirectory const&) = delete;
  ~CRunDirectory();

  // `prefix`: the build's fixed-path directory; `given`: --data or empty.
  bool create(std::string const& prefix, std::string const& given, std::string& error);
  std::string const& path() const { return mPath; }

 private:
  bool lock(std::string const& prefix, std::string& error);

  std::string mPath;
  std::string mLink;
  bool mTemporary = false;
  int mLock = -1;
};

}  // namespace PageHost
