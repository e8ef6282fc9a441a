#pragma once

#include <string>

namespace pagehost {

// The run's directory for the plugins' fixed paths. The library of this build has them below
// one directory of the build (FENNICK_FIXED_PATH_PREFIX); for the run that directory is a
// link to the directory given (created, kept) or to a fresh temporary one, removed with
// everything in it when this object goes. Either way it holds the head unit's standing
// directories (the file store's sandbox root, the app storage). Runs of one build take turns:
// a lock beside the link is held for the whole run; a run waits for it at most 100 s, saying
// which process holds it.
class CRunDirectory {
 public:
  enum EResult { CREATED, LOCK_BUSY, FAILED };

  CRunDirectory() = default;
  CRunDirectory(CRunDirectory const&) = delete;
  CRunDirectory& operator=(CRunDirectory const&) = delete;
  ~CRunDirectory();

  // `prefix`: the build's fixed-path directory; `given`: --data or empty. `error` says why
  // when the result is not CREATED.
  EResult create(std::string const& prefix, std::string const& given, std::string& error);
  std::string const& path() const { return mPath; }

 private:
  EResult lock(std::string const& prefix, std::string& error);
  bool makeStandingDirectories(std::string& error) const;

  std::string mPath;
  std::string mLink;
  bool mTemporary = false;
  int mLock = -1;
};

}  // namespace pagehost
