// The directory methods and the sandbox root, row by row, and their edge cases.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "plugins/Filesystem/tests/FilesystemFixture.h"

namespace {

using namespace filesystemtest;
using testhost::CVariant;

class FilesystemDirectoriesTest : public FilesystemFixture {};

// Code 1 is kept for an ancestor that is not writable; the other failures give 2. The nearest
// existing ancestor is the one judged: for "/f/x/y" the message names "/f", and for "/x/y" in an
// empty sandbox it names the root. In the race row "/x" turns into a file before the work on it,
// and the system answers 20 (ENOTDIR).
TEST_F(FilesystemDirectoriesTest, CreateDirRows) {
  expectRows(
      "createDir",
      {
          {"invalid", nullptr, {CVariant("/../x")}, 2, invalid("/../x")},
          {"directory exists",
           [&] { dir("/d"); },
           {CVariant("/d")},
           2,
           "Vor_FK_FS Can't create directory because directory \"" + real("/d") + "\" exists."},
          {"file exists",
           [&] { file("/f"); },
           {CVariant("/f")},
           2,
           "Vor_FK_FS Can't create directory because file \"" + real("/f") + "\" exists."},
          {"ancestor is a file",
           [&] { file("/f"); },
           {CVariant("/f/x/y")},
           2,
           "Vor_FK_FS \"" + real("/f") + "\" is not a directory."},
          {"ancestor not writable",
           [&] { hooks().refuse(root(), 2); },
           {CVariant("/x/y")},
           1,
           "Vor_FK_FS Parent directory \"" + root() + "\" is not writable."},
          {"a file takes the place while it is made",
           [&] { hooks().beforeWorkOn(real("/x"), [&] { file("/x"); }); },
           {CVariant("/x/y")},
           2,
           "Vor_FK_FS Creation of directory \"" + real("/x/y") + "\" has failed (ErrorCode=20)."},
          {"made with its parents",
           nullptr,
           {CVariant("/a/b/c")},
           0,
           "Vor_FK_FS Directory \"" + real("/a/b/c") + "\" was successfully created."},
      });
  struct stat information;
  // Looks at what the last row made, so that row has to stay last.
  ASSERT_EQ(0, stat(real("/a/b/c").c_str(), &information));
  EXPECT_TRUE(S_ISDIR(information.st_mode));
}

TEST_F(FilesystemDirectoriesTest, CreateDirLooksAboveTheRootForTheNearestAncestor) {
  // With the root gone, the search for an existing ancestor has to climb out of the sandbox, and
  // the root is made again along with "/x".
  removeTree(root());
  EXPECT_EQ(0, errorCode(run("createDir", {CVariant("/x")})));
  EXPECT_TRUE(exists(real("/x")));
}

// The codes differ from those of createDir: 1 is a missing directory, 2 an unreadable one, and 3
// an invalid path or a file.
TEST_F(FilesystemDirectoriesTest, GetDirContentRows) {
  expectRows("getDirContent",
             {
                 {"invalid", nullptr, {CVariant("//..//a")}, 3, invalid("//..//a")},
                 {"missing",
                  nullptr,
                  {CVariant("/d")},
                  1,
                  "Vor_FK_FS Directory \"" + real("/d") + "\" does not exist"},
                 {"file",
                  [&] { file("/f"); },
                  {CVariant("/f")},
                  3,
                  "Vor_FK_FS Path \"" + real("/f") + "\" addressing a file not a directory"},
                 {"not readable",
                  [&] {
                    dir("/d");
                    // Mode 4 is reading. The refusal comes from the hooks, so the row does not
                    // depend on permission bits, which would not stop a superuser.
                    hooks().refuse(real("/d"), 4);
                  },
                  {CVariant("/d")},
                  2,
                  "Vor_FK_FS Directory \"" + real("/d") + "\" is not readable"},
                 {"read",
                  [&] { dir("/d"); },
                  {CVariant("/d")},
                  0,
                  "Vor_FK_FS Directory " + real("/d") + " was successfully read and has 0 items"},
             });
  // A failed call still carries directoryInfo, as an empty array.
  EXPECT_EQ("{\"errorCode\":3,\"data\":{\"directoryInfo\":[]}}",
            json(run("getDirContent", {CVariant("/..")})));
}

TEST_F(FilesystemDirectoriesTest, GetDirContentListsNamesOfOneLevel) {
  // "deeper" lies two levels down and must not show up in the listing of "/d".
  dir("/d/sub/deeper");
  file("/d/f", "12345");
  CVariant const result = run("getDirContent", {CVariant("/d")});
  EXPECT_EQ(0, errorCode(result));
  std::string const listing = json(member(data(result), "directoryInfo"));
  // The text stops before the number because the size of a directory depends on the file system.
  // The file's size is certain: 5 for "12345".
  std::string const subEntry = "{\"isDirectory\":true,\"name\":\"sub\",\"size\":";
  std::string const fileEntry = "{\"isDirectory\":false,\"name\":\"f\",\"size\":5}";
  // Each entry is searched for by itself, as the order in which a directory is read is not fixed.
  EXPECT_NE(std::string::npos, listing.find(subEntry)) << listing;
  EXPECT_NE(std::string::npos, listing.find(fileEntry)) << listing;
  EXPECT_EQ(std::string::npos, listing.find("deeper")) << listing;
  EXPECT_TRUE(mTrace.containsText("Vor_FK_FS Directory " + real("/d") +
                                  " was successfully read and has 2 items"));
}

// One entry without a status fails the whole call with 3 and an empty array; no partial listing is
// returned.
TEST_F(FilesystemDirectoriesTest, GetDirContentStopsAtAnEntryWithoutStatus) {
  // An entry whose real path reaches PATH_MAX has no status to read.
  std::string const deep = deepDirectory();
  // An ordinary neighbour, which must not be listed either, whichever of the two entries is read
  // first.
  file(deep + "/a");
  std::string const name = makeLongNamed(deep);
  CVariant const result = run("getDirContent", {CVariant(deep)});
  EXPECT_EQ(3, errorCode(result));
  EXPECT_EQ("[]", json(member(data(result), "directoryInfo")));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_FS Failed to get file status for \"" + real(deep) + "/" +
                                  name +
                                  "\". Directory iterator points to invaild file or directory"));
  // Needs a helper of its own, because a path this long cannot be given whole to a system call.
  removeLongNamed(deep, name);
}

// Code 1 is a directory that is not writable, 2 one that is not empty, and 3 any other failure
// here. An empty subdirectory already counts as content. "/a/.." means the root although no "/a"
// exists, and removing the root fails with 16 (EBUSY).
TEST_F(FilesystemDirectoriesTest, RemoveDirRows) {
  expectRows(
      "removeDir",
      {
          {"invalid", nullptr, {CVariant("/./..")}, 3, invalid("/./..")},
          {"missing",
           nullptr,
           {CVariant("/d")},
           3,
           "Vor_FK_FS Directory \"" + real("/d") + "\" does not exist."},
          {"file",
           [&] { file("/f"); },
           {CVariant("/f")},
           3,
           "Vor_FK_FS \"" + real("/f") + "\" is not a directory."},
          {"not writable",
           [&] {
             dir("/d");
             hooks().refuse(real("/d"), 2);
           },
           {CVariant("/d")},
           1,
           "Vor_FK_FS Directory \"" + real("/d") + "\" is not writable."},
          {"holds an empty directory",
           [&] { dir("/d/e"); },
           {CVariant("/d")},
           2,
           "Vor_FK_FS Directory \"" + real("/d") + "\" is not empty."},
          {"filled after the check",
           [&] {
             dir("/d");
             // The file has to appear after the check for emptiness, or the row would answer 2.
             // The removal itself then fails with 39 (ENOTEMPTY), and the late file is not swept
             // away.
             hooks().beforeWorkOn(
                 real("/d"), [&] { file("/d/late"); }, 1);
           },
           {CVariant("/d")},
           3,
           "Vor_FK_FS Removing of directory \"" + real("/d") + "\" has failed (ErrorCode=39)."},
          {"the sandbox root",
           nullptr,
           {CVariant("/a/..")},
           3,
           "Vor_FK_FS Removing of directory \"" + root() + "\" has failed (ErrorCode=16)."},
          {"removed",
           [&] { dir("/d"); },
           {CVariant("/d")},
           0,
           "Vor_FK_FS Directory \"" + real("/d") + "\" has been successfully removed."},
      });
  // Checks the disk after the last row, which removed "/d".
  EXPECT_FALSE(exists(real("/d")));
  // Other spellings of the root are refused too, and the root must still be there after each.
  for (char const* rootPath : {"/", "/.", "//"}) {
    EXPECT_EQ(3, errorCode(run("removeDir", {CVariant(rootPath)}))) << rootPath;
    EXPECT_TRUE(exists(root())) << rootPath;
  }
}

// A missing root and a file in its place both answer 1 and differ only in the trace.
TEST_F(FilesystemDirectoriesTest, GetSandboxAbsolutePathRows) {
  expectRows("getSandboxAbsolutePath",
             {
                 {"missing root",
                  [&] { removeTree(root()); },
                  {},
                  1,
                  "Vor_FK_FS Failed to get status for \"" + root() +
                      "\". Directory iterator points to invaild file or directory"},
                 {"root is a file",
                  [&] {
                    removeTree(root());
                    // Written by its real path, since the file stands where the root itself should
                    // be.
                    writeDisk(root(), "");
                  },
                  {},
                  1,
                  "Vor_FK_FS Path \"" + root() + "\" is not a directory"},
                 {"root",
                  nullptr,
                  {},
                  0,
                  "Vor_FK_FS getSandboxAbsolutePath(): errorCode = 0 path = \"" + root() + "\""},
             });
  EXPECT_EQ("{\"errorCode\":0,\"data\":{\"sandboxAbsolutePath\":\"" + root() + "\"}}",
            json(run("getSandboxAbsolutePath")));
  removeTree(root());
  // On failure the path is an empty string; the member is not left out.
  EXPECT_EQ("{\"errorCode\":1,\"data\":{\"sandboxAbsolutePath\":\"\"}}",
            json(run("getSandboxAbsolutePath")));
  // Asking for the path must not create the root.
  EXPECT_FALSE(exists(root()));
}

}  // namespace
