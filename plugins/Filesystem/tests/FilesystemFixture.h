#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugins/Filesystem/SandboxFileHooks.h"
#include "testing/plugin/CPluginTestFixture.h"

namespace filesystemtest {

// Disk helpers on absolute paths; each fails the running test when the system refuses.
void makeDirs(std::string const& path);
void writeDisk(std::string const& path, std::string const& bytes);
std::string readDisk(std::string const& path);
bool exists(std::string const& path);
void removeTree(std::string const& path);
// Sets the file's modification time (seconds since 1970), links not followed.
void setModified(std::string const& path, long long seconds);
// Every entry below `directory` by relative path: "d" directory, "f:" and the bytes of a file,
// "l:" and the target of a link, "p" FIFO, "?" other.
std::map<std::string, std::string> snapshot(std::string const& directory);

// Access answers and race steps for the sandbox file layer, installed while alive.
class CTestHooks : public ISandboxFileHooks {
 public:
  CTestHooks();
  ~CTestHooks() override;
  // Access to `path` in `mode` is refused.
  void refuse(std::string const& path, int mode) { mRefused.push_back({path, mode}); }
  // `step` runs once, just before the work on `path` (the first time it comes).
  void beforeWorkOn(std::string const& path, std::function<void()> step) {
    mSteps.push_back({path, std::move(step)});
  }
  bool answerAccess(CKXString const& path, int mode, bool granted) override;
  void beforeWork(CKXString const& path) override;

 private:
  struct SRefusal {
    std::string path;
    int mode;
  };
  struct SStep {
    std::string path;
    std::function<void()> step;
  };
  std::vector<SRefusal> mRefused;
  std::vector<SStep> mSteps;
  ISandboxFileHooks* mPrevious;
};

}  // namespace filesystemtest

// The file-system plugin on a page, from the objects linked into this test (so the test
// hooks reach it), with a fresh sandbox below the build's fixed-path prefix:
//   prefix/mnt/share/conn/PluginFS   the sandbox root, empty
//   prefix/outside/secret            a file outside, "outside"
class FilesystemFixture : public CPluginTestFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::string prefix();
  static std::string root();
  static std::string outside();

  // The plugin's method: the result object.
  CVariant run(char const* method, std::vector<CVariant> const& args = {});
  // The result as JSON text.
  std::string json(CVariant const& value);
  static int errorCode(CVariant const& result) { return member(result, "errorCode").toInt(); }
  static CVariant data(CVariant const& result) { return member(result, "data"); }

  CVariant mPlugin;
};
