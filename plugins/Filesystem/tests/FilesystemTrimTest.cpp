// The trim that every plugin object runs when it goes: at most 10 MiB stay, oldest first.
#include <dirent.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/kx/testing/CKXDescriptorLimit.h"
#include "plugins/Filesystem/tests/FilesystemFixture.h"

namespace {

using namespace filesystemtest;

long long const kMiB = 1024 * 1024;

// Every test lays out files with chosen sizes and times, destroys the plugin so that its trim
// runs, then looks at the disk and the trace. Preparation has to come before destroyPlugin(),
// since the trim runs at that point.
class FilesystemTrimTest : public FilesystemFixture {
 protected:
  // A file of `size` bytes (sparse) last modified at `seconds`.
  void sized(std::string const& below, long long size, long long seconds) {
    file(below);
    ASSERT_EQ(0, truncate(real(below).c_str(), size));
    // The time is set last because truncate() itself updates the modification time. Setting it
    // earlier would make every file look new and spoil the age order.
    setModified(real(below), seconds);
  }
  // `left` is the total after the removal, not before it: with 12 MiB stored and a 4 MiB file
  // removed, the text ends in 8388608 bytes.
  std::string removed(std::string const& below, unsigned long long left) {
    return "Vor_FK_FS Sandbox size was grater than 10M. Eldest file \"" + real(below) +
           "\" was successfully removed. Now size of sandbox is " + std::to_string(left) + " bytes";
  }
  // The names of a directory in the order the system gives them.
  static std::vector<std::string> listed(std::string const& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    // A directory that can't be opened gives a null entry at once, so the result is an empty list
    // and the caller's size check fails instead of the loop.
    while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
      if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
        names.push_back(entry->d_name);
      }
    }
    if (dir != nullptr) closedir(dir);
    return names;
  }
};

// 5 MiB + 5 MiB is 10485760 bytes, exactly the limit, so the limit is inclusive and a file in a
// subdirectory counts towards it.
TEST_F(FilesystemTrimTest, ExactlyTenMiBStays) {
  sized("/a", 5 * kMiB, 100);
  dir("/sub");
  sized("/sub/b", 5 * kMiB, 200);
  destroyPlugin();
  EXPECT_TRUE(exists(real("/a")));
  EXPECT_TRUE(exists(real("/sub/b")));
  // Proves that the trace was captured at all; with an empty trace the zero count below would pass
  // without meaning anything.
  ASSERT_FALSE(mTrace.texts().empty());
  EXPECT_EQ(0u, mTrace.count("Vor_FK_FS Unable to cleanup sandbox directory (procedure aborted)"));
}

// The total is 10485761 bytes. Removing the older 5 MiB file leaves 5242881, and its now empty
// directory must stay.
TEST_F(FilesystemTrimTest, OneByteMoreRemovesTheOldestAndLeavesDirectories) {
  dir("/sub");
  sized("/sub/a", 5 * kMiB, 100);
  sized("/b", 5 * kMiB + 1, 200);
  // Drops the lines traced during set-up, so that the first plugin line found below belongs to the
  // destruction.
  mTrace.clear();
  destroyPlugin();
  EXPECT_FALSE(exists(real("/sub/a")));
  EXPECT_TRUE(exists(real("/sub")));
  EXPECT_TRUE(exists(real("/b")));
  EXPECT_TRUE(mTrace.containsText(removed("/sub/a", 5 * kMiB + 1)));
  // The destructor's own line comes before the trim's.
  std::vector<std::string> texts;
  for (std::string const& text : mTrace.texts()) {
    // The prefix is 10 characters long with its trailing space; lines from other sources are
    // skipped.
    if (text.compare(0, 10, "Vor_FK_FS ") == 0) texts.push_back(text);
  }
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(0u, texts[0].find("Vor_FK_FS Destructor Adress: ")) << texts[0];
}

// The files are made out of age order, so creation order can't pass for age. The total goes 16,
// 12, 8 MiB: 12 is still above 10, so a second file goes, and at 8 the trim stops.
TEST_F(FilesystemTrimTest, RemovesOldestFirstUntilWithinTheLimit) {
  sized("/t3", 4 * kMiB, 3);
  sized("/t1", 4 * kMiB, 1);
  sized("/t4", 4 * kMiB, 4);
  sized("/t2", 4 * kMiB, 2);
  destroyPlugin();
  EXPECT_FALSE(exists(real("/t1")));
  EXPECT_FALSE(exists(real("/t2")));
  EXPECT_TRUE(exists(real("/t3")));
  EXPECT_TRUE(exists(real("/t4")));
  EXPECT_TRUE(mTrace.containsText(removed("/t1", 12 * kMiB)));
  EXPECT_TRUE(mTrace.containsText(removed("/t2", 8 * kMiB)));
}

TEST_F(FilesystemTrimTest, AmongEqualTimesTheFirstMetGoes) {
  sized("/x", 6 * kMiB, 50);
  sized("/y", 6 * kMiB, 50);
  // Taken before the trim, while both names are still there. Directory order isn't sorted, so the
  // test can't assume that /x comes first.
  std::vector<std::string> const order = listed(root());
  ASSERT_EQ(2u, order.size());
  destroyPlugin();
  EXPECT_FALSE(exists(real("/" + order[0])));
  EXPECT_TRUE(exists(real("/" + order[1])));
}

// The trim gives up at the refused file and doesn't turn to the next oldest: /new stays, and the
// reported 12582912 bytes are the full 12 MiB.
TEST_F(FilesystemTrimTest, AnOldestFileWithoutWriteAccessStopsIt) {
  sized("/old", 6 * kMiB, 1);
  sized("/new", 6 * kMiB, 2);
  hooks().refuse(real("/old"), 2);
  destroyPlugin();
  EXPECT_TRUE(exists(real("/old")));
  EXPECT_TRUE(exists(real("/new")));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_FS Sandbox size was grater than 10M. Unable to remove eldest file \"" + real("/old") +
      "\" because it might be used by another process. Sandbox still have size 12582912 bytes"));
  EXPECT_TRUE(
      mTrace.containsText("Vor_FK_FS Unable to cleanup sandbox directory (procedure aborted)"));
}

TEST_F(FilesystemTrimTest, AFileThatCannotBeRemovedStopsIt) {
  sized("/old", 6 * kMiB, 1);
  sized("/new", 6 * kMiB, 2);
  // The hook deletes the file just before the plugin works on it, so the plugin's own removal
  // fails. The size was summed earlier and still reads 12 MiB, though /old is already gone.
  hooks().beforeWorkOn(real("/old"), [&] { unlink(real("/old").c_str()); });
  destroyPlugin();
  EXPECT_TRUE(exists(real("/new")));
  EXPECT_TRUE(
      mTrace.containsText("Vor_FK_FS Sandbox size was grater than 10M. Failed to remove "
                          "eldest file \"" +
                          real("/old") + "\". Sandbox still have size 12582912 bytes"));
}

TEST_F(FilesystemTrimTest, ADeepTreeIsTrimmedWholeOnAFewDescriptors) {
  // One call builds 300 levels; two descriptors a level would miss the bottom under 64.
  std::string deep;
  for (int level = 0; level < 300; ++level) deep += "/d";
  ASSERT_EQ(0, errorCode(run("createDir", {CVariant(deep)})));
  sized(deep + "/big", 11 * kMiB, 100);
  sized("/new", 1, 200);
  mTrace.clear();
  {
    // The limit covers only the destruction; it leaves scope before the checks, which need
    // descriptors of their own. Asserting isSet() keeps the test from passing with no limit in
    // force.
    CKXDescriptorLimit const limit(64);
    ASSERT_TRUE(limit.isSet());
    destroyPlugin();
  }
  EXPECT_FALSE(exists(real(deep + "/big")));
  EXPECT_TRUE(exists(real("/new")));
  // 11 MiB and 1 byte were stored, so one byte is left once the deep file is removed.
  EXPECT_TRUE(mTrace.containsText(removed(deep + "/big", 1))) << tracedTexts();
}

TEST_F(FilesystemTrimTest, AnEntryThatCannotBeReachedIsWarnedOfAndLeftOut) {
  std::string const deep = deepDirectory();
  std::string const name = makeLongNamed(deep);
  sized("/old", 6 * kMiB, 1);
  sized("/new", 6 * kMiB, 2);
  destroyPlugin();
  // Error 36 is ENAMETOOLONG on Linux. The entry is named in a warning and the trim goes on with
  // the 12 MiB it could measure.
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_WARNING,
                              "online_Fennick_Filesystem_CPFilesystemScriptablePlugin",
                              "destructor",
                              "Vor_FK_FS Sandbox cleanup could not open \"" + real(deep) + "/" +
                                  name + "\" (ErrorCode=36); it is left out of the sandbox size"))
      << tracedTexts();
  // The rest of the tree is still trimmed.
  EXPECT_FALSE(exists(real("/old")));
  EXPECT_TRUE(exists(real("/new")));
  // The test takes away its own over-long entry once the checks are done.
  removeLongNamed(deep, name);
}

TEST_F(FilesystemTrimTest, AMissingRootIsNotCreated) {
  removeTree(root());
  destroyPlugin();
  EXPECT_FALSE(exists(root()));
}

}  // namespace
