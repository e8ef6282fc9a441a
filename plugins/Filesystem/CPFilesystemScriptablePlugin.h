#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "common/SandboxPath/CSandboxDirectory.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXDateAndTime.h"
#include "platform/kx/CKXFileHandle.h"
#include "platform/kx/CKXString.h"

extern char const kFilesystemPluginMimeType[];

class CSandboxTarget;

// The page's file store below the sandbox root. Every method takes sandbox paths, works at
// once on local files and returns {"errorCode", "data"}; every path is reached through
// descriptors that never follow a link (CSandboxEntry). Each object, when it goes, trims the
// whole store to 10 MiB by removing its oldest files.
class CPFilesystemScriptablePlugin
    : public TScriptableObjectWithVersion<CPFilesystemScriptablePlugin> {
 public:
  // One file found by the trim.
  struct SVardelloSandboxFileInfo {
    CKXString path;
    unsigned long long size;
    CKXDateAndTime lastModified;
  };
  typedef TKXVector<SVardelloSandboxFileInfo> CFileInfoList;

  static constexpr unsigned long long SANDBOX_SIZE_LIMIT = 10485760ull;

  explicit CPFilesystemScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPFilesystemScriptablePlugin() override;

  CObjectWrapper createFile(CKXString const& path);
  CObjectWrapper readFile(CKXString const& path);
  CObjectWrapper readFileBase64(CKXString const& path);
  CObjectWrapper writeFile(CKXString const& path, CKXString const& text);
  CObjectWrapper writeFileBase64(CKXString const& path, CKXString const& text);
  CObjectWrapper deleteFile(CKXString const& path);
  CObjectWrapper createDir(CKXString const& path);
  CObjectWrapper getDirContent(CKXString const& path);
  CObjectWrapper removeDir(CKXString const& path);
  CObjectWrapper copyFile(CKXString const& source, CKXString const& target);
  CObjectWrapper getSandboxAbsolutePath();

  // {"errorCode": errorCode, "data": data, or a new empty object when data is null}.
  CObjectWrapper createResultObject(int errorCode, CObjectWrapper const& data) const;

  // True when the real path `dir` is a directory or has been made one (with its missing
  // parents, mode 0777); `opened` then holds it open (below the sandbox root).
  static bool ensureDirectoryExists(CKXString const& dir, CSandboxDirectory& opened);
  // Appends every regular file below `dir`, depth first and at any depth
  // (CSandboxDirectory::walk), and adds up their sizes; links and other types are skipped,
  // never followed, and an entry that cannot be reached is warned of and left out.
  static void buildVardelloSandboxFileInfoList(CSandboxDirectory const& dir, CFileInfoList& list,
                                               unsigned long long& total);
  // Removes the oldest file of `list` (the first met among equal times) and lowers `total`;
  // false when the list is empty or the file may not or cannot be removed.
  static bool removeOldestFileInEntertainmentSandbox(CFileInfoList& list,
                                                     unsigned long long& total);

  // The canonical real path of the sandbox root.
  static CKXString sandboxRoot();

 private:
  // The trim run by the destructor.
  void trimSandbox();
  CObjectWrapper resultWithMember(int errorCode, char const* name, CKXString const& value) const;
  // deleteFile's and the writes' first checks: 0 for a valid, existing, writable path that is no
  // directory, else the error code (3 invalid, 1 missing, 3 a directory, 2 not writable) after
  // its message.
  static int checkWritableFile(CKXTraceScope const& trace, CSandboxTarget const& target);
  // Opens the target's regular file, cuts it and writes `length` bytes (writeAll); false after
  // the failure's texts.
  static bool rewriteFile(CKXTraceScope const& trace, CSandboxTarget const& target,
                          char const* bytes, unsigned long long length);
  // Writes `length` bytes in chunks of at most 4096 bytes; false after the failing chunk's
  // warning in `trace`.
  static bool writeAll(CKXTraceScope const& trace, CKXFileHandle& file, char const* bytes,
                       unsigned long long length);
};
