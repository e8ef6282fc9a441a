#pragma once

#include <string>

namespace pagehost {

// The run's directory for the plugins' fixed paths: the one given (created, kept), or a fresh
// temporary one, removed with everything in it when this object goes.
class CRunDirectory {
 public:
  CRunDirectory() = default;
  CRunDirectory(CRunDirectory const&) = delete;
  CRunDirectory& operator=(CRunDirectory const&) = delete;
  ~CRunDirectory();

  bool create(std::string const& given, std::string& error);
  std::string const& path() const { return mPath; }

 private:
  std::string mPath;
  bool mTemporary = false;
};

}  // namespace pagehost
