#pragma once

#include <string>
#include <vector>

// Disk helpers for tests. A test touches the disk only inside what it owns: a directory
// strictly below the build's fixed-path prefix (FixedPaths::PREFIX, when it is not empty) or
// a live CTestTemporaryDirectory. Each helper refuses any other path, and refusing fails the
// running test and touches nothing. A path is taken as written: absolute, with no empty, "."
// or ".." component, and no link from the owned directory (the prefix itself included) to the
// path's last component.
// Failures of the system also fail the running test; each helper then returns false.
namespace TestFiles {

// Why the helpers below would refuse `path`; empty when they would take it. It only reads.
std::string refusalOf(std::string const& path);

// Removes `path` and everything below it without following links (a link is removed, not
// what it points to) and without crossing into another mounted file system. A path that
// does not exist is already removed.
bool removeTree(std::string const& path);

// Makes `path` a directory, and every missing directory above it.
bool makeDirs(std::string const& path);

// Makes `path` a symbolic link to `target`, which may be anything.
bool makeLink(std::string const& target, std::string const& path);

// Makes below `base` a chain of directories of 100-byte names whose path ends 100 to 200
// bytes below PATH_MAX, for entries at the system's path length limit; the chain's path.
std::string makeDeepDirectories(std::string const& base);

// Makes in `directory` an empty file whose name makes its path reach PATH_MAX bytes (one
// more than a path the system takes whole, so no status can be read of it); its name.
// removeTree cannot take it away: removeFileReachingPathMax does.
std::string makeFileReachingPathMax(std::string const& directory);
bool removeFileReachingPathMax(std::string const& directory, std::string const& name);

// The names in `directory` but "." and "..", in the order the system lists them; none when
// it cannot be read. It only reads, so it takes any path.
std::vector<std::string> entryNames(std::string const& directory);

// A fresh directory of the test's own below the system's temporary directory ($TMPDIR, else
// /tmp), removed with everything in it when the object goes. Tests may remove and make
// below it through the helpers above. path() is empty when it could not be made (the test
// has failed then).
class CTestTemporaryDirectory {
 public:
  CTestTemporaryDirectory();
  ~CTestTemporaryDirectory();
  CTestTemporaryDirectory(CTestTemporaryDirectory const&) = delete;
  CTestTemporaryDirectory& operator=(CTestTemporaryDirectory const&) = delete;

  std::string const& path() const { return mPath; }

 private:
  std::string mPath;
};

}  // namespace TestFiles
