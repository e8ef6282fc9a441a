#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/SandboxPath/SandboxFileHooks.h"
#include "testing/files/TestFiles.h"
#include "testing/plugin/CPluginTestFixture.h"

namespace filesystemtest {

// Disk helpers on absolute paths; each fails the running test when the system refuses.
// Directories are made and trees removed only inside what the test owns (TestFiles.h).
using testfiles::makeDirs;
using testfiles::removeTree;
void writeDisk(std::string const& path, std::string const& bytes);
std::string readDisk(std::string const& path);
bool exists(std::string const& path);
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
  // `step` runs once, just before the work on `path`, when it comes for the time after
  // `skipped` ones (its listing comes before its removal).
  void beforeWorkOn(std::string const& path, std::function<void()> step, int skipped = 0) {
    mSteps.push_back({path, std::move(step), skipped});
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
    int skipped;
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
  // One row of a method's table: the sandbox is emptied and the hooks reset, `setup` runs,
  // the method is called with `args`; it answers `errorCode` and traces `text` (unless
  // empty).
  struct SRow {
    char const* name;
    std::function<void()> setup;
    std::vector<CVariant> args;
    int errorCode;
    std::string text;
  };

  void SetUp() override;
  void TearDown() override;

  static std::string prefix();
  static std::string root();
  static std::string outside();
  // The text of a path refused by the sandbox.
  static std::string invalid(std::string const& given) {
    return "Vor_FK_FS Path \"" + given +
           "\" could not be converted to a valid path inside sandbox.";
  }
  // The real path of a sandbox path ("/a" -> root() + "/a").
  static std::string real(std::string const& below) { return root() + below; }

  // The sandbox emptied (the root left in place) and fresh hooks.
  void resetSandbox();
  filesystemtest::CTestHooks& hooks() { return *mHooks; }
  void file(std::string const& below, std::string const& bytes = "") {
    filesystemtest::writeDisk(real(below), bytes);
  }
  void dir(std::string const& below) { filesystemtest::makeDirs(real(below)); }
  void link(std::string const& below, std::string const& target);
  // A directory chain below the root whose real path ends 100 to 200 bytes below PATH_MAX;
  // its sandbox path.
  std::string deepDirectory();
  // An empty file in the sandbox directory `below` whose name makes its real path reach
  // PATH_MAX (no status can be read of it); its name. removeLongNamed takes it away again.
  std::string makeLongNamed(std::string const& below);
  void removeLongNamed(std::string const& below, std::string const& name);
  void fifo(std::string const& below);
  // Runs every row of `method`'s table.
  void expectRows(char const* method, std::vector<SRow> const& rows);
  // Every trace text so far, one a line, for failure messages.
  std::string tracedTexts() const;
  // The page lets go of the plugin object: it is destroyed, which trims the sandbox.
  void destroyPlugin();

  // The plugin's method: the result object.
  CVariant run(char const* method, std::vector<CVariant> const& args = {});
  // The result as JSON text.
  std::string json(CVariant const& value);
  static int errorCode(CVariant const& result) { return member(result, "errorCode").toInt(); }
  static CVariant data(CVariant const& result) { return member(result, "data"); }

  std::unique_ptr<filesystemtest::CTestHooks> mHooks;
};
