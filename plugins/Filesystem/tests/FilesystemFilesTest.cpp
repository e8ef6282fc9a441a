// The file methods, row by row, and their edge cases.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "plugins/Filesystem/tests/FilesystemFixture.h"

namespace {

using namespace filesystemtest;
using testhost::CVariant;

// While alive, no regular file of the process grows beyond `bytes`: a write past it fails
// (EFBIG) or moves only the bytes up to it.
class CFileSizeLimit {
 public:
  // Going past the limit raises SIGXFSZ, which by default ends the process, so the signal is
  // ignored before the limit is set. Only the soft limit is lowered; with the hard limit kept, the
  // destructor may raise it again.
  explicit CFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &mSaved);
    // signal returns the handler that was set before, which the destructor puts back.
    mSavedSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit const limit = {bytes, mSaved.rlim_max};
    EXPECT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
  }
  // The limit goes first and the handler second, so the default action is never in force while the
  // low limit still holds.
  ~CFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &mSaved);
    signal(SIGXFSZ, mSavedSignal);
  }

 private:
  rlimit mSaved;
  void (*mSavedSignal)(int);
};

class FilesystemFilesTest : public FilesystemFixture {
 protected:
  // Takes data.fileContents out of a result; both read methods answer with that member.
  std::string contents(CVariant const& result) {
    return member(data(result), "fileContents").toString();
  }
};

// Code 1 means only that the file is already there; each other failure gives 2. In the race row
// the file appears between the check and the creation, and the expected 17 (EEXIST) shows that
// creating is exclusive. Missing parent directories are made on the way.
TEST_F(FilesystemFilesTest, CreateFileRows) {
  expectRows(
      "createFile",
      {
          {"invalid", nullptr, {CVariant("/..")}, 2, invalid("/..")},
          {"directory",
           [&] { dir("/d"); },
           {CVariant("/d")},
           2,
           "Vor_FK_FS \"" + real("/d") +
               "\" is a directory. File with this name can't be created."},
          {"exists",
           [&] { file("/f", "keep"); },
           {CVariant("/f")},
           1,
           "Vor_FK_FS File \"" + real("/f") + "\" already exists"},
          {"parent is a file",
           [&] { file("/f"); },
           {CVariant("/f/x")},
           2,
           "Vor_FK_FS \"" + real("/f") +
               "\" is a file. Directory with this name can't be created."},
          // A file that appears after the check is not taken for one created.
          {"appears after the check",
           [&] { hooks().beforeWorkOn(real("/late"), [&] { file("/late", "theirs"); }); },
           {CVariant("/late")},
           2,
           "Vor_FK_FS Creation of file \"" + real("/late") + "\" has failed (ErrorCode=17)."},
          {"in missing directories",
           nullptr,
           {CVariant("/a/b/new")},
           0,
           "Vor_FK_FS File \"" + real("/a/b/new") + "\" was successfully created"},
      });
  // The file of the last row is empty: creating writes nothing into it.
  EXPECT_EQ("", readDisk(real("/a/b/new")));
}

// Code 1 alone would not show that the contents were left alone, so they are read back from disk.
TEST_F(FilesystemFilesTest, CreateFileLeavesAnExistingFileAsItIs) {
  file("/f", "keep");
  EXPECT_EQ(1, errorCode(run("createFile", {CVariant("/f")})));
  EXPECT_EQ("keep", readDisk(real("/f")));
}

// Code 1 is a missing file, 2 one that cannot be opened, and 3 an invalid path, a directory or a
// read that does not match the status. A fifo exists but is no regular file, so it answers 2 and
// not 1.
TEST_F(FilesystemFilesTest, ReadFileRows) {
  expectRows(
      "readFile",
      {
          {"invalid", nullptr, {CVariant("/../x")}, 3, ""},
          {"missing",
           nullptr,
           {CVariant("/f")},
           1,
           "Vor_FK_FS \"" + real("/f") + "\" is not found"},
          {"directory",
           [&] { dir("/d"); },
           {CVariant("/d")},
           3,
           "Vor_FK_FS \"" + real("/d") +
               "\" is a directory. File with this name can't be opened for reading."},
          {"fifo",
           [&] { fifo("/p"); },
           {CVariant("/p")},
           2,
           "Vor_FK_FS File \"" + real("/p") + "\" unable to open"},
          {"grows after its status",
           [&] {
             file("/f", "abc");
             // The status has already given 3 bytes when the file grows to 6. The read then finds
             // more than was announced, which is a failure and not a longer result.
             hooks().beforeWorkOn(real("/f"), [&] { file("/f", "abcdef"); });
           },
           {CVariant("/f")},
           3,
           "Vor_FK_FS File \"" + real("/f") +
               "\" was not read successfully. Read only 6 bytes of 3 bytes"},
          {"read",
           [&] { file("/f", "text"); },
           {CVariant("/f")},
           0,
           "Vor_FK_FS \"" + real("/f") +
               "\" was successfully read (4 bytes). Contents will be provied to the web page"},
      });
  // On failure fileContents is present and empty.
  CVariant const invalidResult = run("readFile", {CVariant("/..")});
  EXPECT_EQ("{\"errorCode\":3,\"data\":{\"fileContents\":\"\"}}", json(invalidResult));
}

// The text is put together chunk by chunk, and a NUL drops only the rest of its own chunk. A chunk
// holds 4095 bytes here.
TEST_F(FilesystemFilesTest, ReadFileTextOfEachChunkEndsAtItsFirstNul) {
  std::string const empty;
  // The length is given because a plain literal would end at the NUL and lose "cd".
  std::string const nul("ab\0cd", 5);
  // First chunk: "a", NUL, then x up to byte 4095; second chunk: "yz".
  std::string chunked("a\0", 2);
  // The size is 2 at this point, so 4093 x are added to fill the first chunk of 4095 bytes; "yz"
  // makes 4097. The x after the NUL are lost and "yz" is kept, which gives "ayz".
  chunked += std::string(4095 - chunked.size(), 'x') + "yz";
  // "é" split: its first byte ends the first chunk.
  std::string const straddling = std::string(4094, 'a') + "\xc3\xa9" + "b";
  struct {
    std::string bytes;
    std::string text;
  } const cases[] = {
      {empty, ""},
      {nul, "ab"},
      {chunked, "ayz"},
      {straddling, straddling},
  };
  // The same file is rewritten for each case. Failures print the size, since the bytes may hold a
  // NUL or run to thousands of characters.
  for (auto const& c : cases) {
    file("/f", c.bytes);
    CVariant const result = run("readFile", {CVariant("/f")});
    EXPECT_EQ(0, errorCode(result)) << c.bytes.size();
    // In the straddling case the two halves of the character must meet again unchanged, although
    // they were read in different chunks.
    EXPECT_EQ(c.text, contents(result)) << c.bytes.size();
  }
}

// Codes as for readFile, with 3 also for a file too big for 32 bits. An empty file is a success,
// but one that becomes empty after its status was read is a failure: the same 0 bytes are judged
// by what the status announced.
TEST_F(FilesystemFilesTest, ReadFileBase64Rows) {
  expectRows(
      "readFileBase64",
      {
          {"invalid",
           nullptr,
           {CVariant("a/b")},
           3,
           "Vor_FK_FS \"a/b\" is not a valid path inside sandbox."},
          {"missing", nullptr, {CVariant("/f")}, 1, "Vor_FK_FS \"" + real("/f") + "\" not found"},
          {"directory",
           [&] { dir("/d"); },
           {CVariant("/d")},
           3,
           "Vor_FK_FS \"" + real("/d") + "\" is a directory."},
          {"fifo",
           [&] { fifo("/p"); },
           {CVariant("/p")},
           2,
           "Vor_FK_FS File \"" + real("/p") + "\" open failed"},
          {"above 32 bits",
           [&] {
             file("/big");
             // 4294967297 is 2^32 + 1, which would become 1 if it were cut to 32 bits. Growing the
             // file with truncate leaves a hole, so the row does not write 4 GB. A failed ASSERT
             // here leaves only the lambda, not the test.
             ASSERT_EQ(0, truncate(real("/big").c_str(), 4294967297ll));
           },
           {CVariant("/big")},
           3,
           "Vor_FK_FS File \"" + real("/big") + "\" size (4294967297) is too big"},
          {"empty", [&] { file("/f"); }, {CVariant("/f")}, 0, "Vor_FK_FS File is empty"},
          {"emptied after its status",
           [&] {
             file("/f", "abc");
             // The status says 3 bytes and the read gets none, hence "Error 0".
             hooks().beforeWorkOn(real("/f"), [&] { file("/f", ""); });
           },
           {CVariant("/f")},
           3,
           "Vor_FK_FS Error 0 reading file"},
          {"shrunk after its status",
           [&] {
             file("/f", "abc");
             // Here 1 byte of the 3 is left, so the count is reported instead of an error.
             hooks().beforeWorkOn(real("/f"), [&] { file("/f", "a"); });
           },
           {CVariant("/f")},
           3,
           "Vor_FK_FS Read 1 bytes while 3 bytes was requested"},
          {"read",
           [&] { file("/f", "abc"); },
           {CVariant("/f")},
           0,
           "Vor_FK_FS readFileBase64(Length of fileContentsBase64 string: 4 bytes)"},
      });
}

// Lengths 0 to 4 cover each kind of last group: two padding characters, one or none. The last case
// also has bytes that are not text: ff 00 80 gives "/wCA", and the "z" left over gives "eg==".
TEST_F(FilesystemFilesTest, Base64RoundTripsOfZeroToFourBytes) {
  struct {
    std::string bytes;
    char const* text;
  } const cases[] = {
      {"", ""},
      {std::string("\0", 1), "AA=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {std::string("\xff\0\x80z", 4), "/wCAeg=="},
  };
  for (auto const& c : cases) {
    // Longer than each of the cases, so a file that was not cut would show its old tail.
    file("/f", "old contents");
    EXPECT_EQ(0, errorCode(run("writeFileBase64", {CVariant("/f"), CVariant(c.text)}))) << c.text;
    EXPECT_EQ(c.bytes, readDisk(real("/f"))) << c.text;
    CVariant const read = run("readFileBase64", {CVariant("/f")});
    EXPECT_EQ(0, errorCode(read)) << c.text;
    // Reading back must give the very same text, padding included.
    EXPECT_EQ(c.text, contents(read));
  }
}

// Code 1 is a missing file, which writeFile does not create; 2 is one that is not writable, and 3
// covers the rest. The fifo passes the check for writing and fails only when opened, and that
// message shows the path as it was given, not the real one. The last text has 3 characters but 5
// bytes, and the bytes are what is reported.
TEST_F(FilesystemFilesTest, WriteFileRows) {
  expectRows("writeFile",
             {
                 {"invalid", nullptr, {CVariant("/../a"), CVariant("x")}, 3, invalid("/../a")},
                 {"missing",
                  nullptr,
                  {CVariant("/f"), CVariant("x")},
                  1,
                  "Vor_FK_FS File \"" + real("/f") + "\" does not exist"},
                 {"directory",
                  [&] { dir("/d"); },
                  {CVariant("/d"), CVariant("x")},
                  3,
                  "Vor_FK_FS \"" + real("/d") + "\" is a directory"},
                 {"not writable",
                  [&] {
                    file("/f");
                    hooks().refuse(real("/f"), 2);
                  },
                  {CVariant("/f"), CVariant("x")},
                  2,
                  "Vor_FK_FS File \"" + real("/f") + "\" is not writable"},
                 {"fifo",
                  [&] { fifo("/p"); },
                  {CVariant("/p"), CVariant("x")},
                  3,
                  "Vor_FK_FS Failed to open \"/p\" for writing."},
                 {"written",
                  [&] { file("/f", "longer old text"); },
                  {CVariant("/f"), CVariant("\xc3\xa9t\xc3\xa9")},
                  0,
                  "Vor_FK_FS 5 bytes was successfully written to \"/f\"."},
             });
  // The old text was longer, so equality also shows that the file was cut.
  EXPECT_EQ("\xc3\xa9t\xc3\xa9", readDisk(real("/f")));
  EXPECT_FALSE(exists(real("/missing")));
}

TEST_F(FilesystemFilesTest, WriteFileEdgeCases) {
  file("/f", "text");
  // An empty text is a valid write: it empties the file and answers 0.
  EXPECT_EQ(0, errorCode(run("writeFile", {CVariant("/f"), CVariant("")})));
  EXPECT_EQ("", readDisk(real("/f")));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_FS 0 bytes was successfully written to \"/f\"."));
  // The entry message shows 32 characters, not bytes, and "..." only when there are more.
  std::string const thirtyTwo = std::string(30, 'a') + "\xc3\xa9\xc3\xa9";
  // 30 letters and 2 two-byte characters make 32 characters in 34 bytes. A limit counted in bytes
  // would cut this text.
  run("writeFile", {CVariant("/f"), CVariant(thirtyTwo)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_FS writeFile(\"/f\", \"" + thirtyTwo + "\")"));
  // The 33rd character is dropped and brings the "...".
  run("writeFile", {CVariant("/f"), CVariant(thirtyTwo + "z")});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_FS writeFile(\"/f\", \"" + thirtyTwo + "...\")"));
  // Longer than one write chunk.
  std::string const large(10000, 'q');
  // 10000 bytes go out as 4096, 4096 and 1808, so the equality below also checks that the chunks
  // follow on from one another.
  EXPECT_EQ(0, errorCode(run("writeFile", {CVariant("/f"), CVariant(large)})));
  EXPECT_EQ(large, readDisk(real("/f")));
}

// The same codes as for writeFile. "YQ==" is the single byte "a"; in the refused rows it is valid
// Base64, so the refusal can come only from the path or the file. In the last row 4 characters
// become 3 bytes.
TEST_F(FilesystemFilesTest, WriteFileBase64Rows) {
  expectRows("writeFileBase64",
             {
                 {"invalid", nullptr, {CVariant("."), CVariant("YQ==")}, 3, invalid(".")},
                 {"missing",
                  nullptr,
                  {CVariant("/f"), CVariant("YQ==")},
                  1,
                  "Vor_FK_FS File \"" + real("/f") + "\" does not exist"},
                 {"directory",
                  [&] { dir("/d"); },
                  {CVariant("/d"), CVariant("YQ==")},
                  3,
                  "Vor_FK_FS \"" + real("/d") + "\" is a directory"},
                 {"not writable",
                  [&] {
                    file("/f");
                    hooks().refuse(real("/f"), 2);
                  },
                  {CVariant("/f"), CVariant("YQ==")},
                  2,
                  "Vor_FK_FS File \"" + real("/f") + "\" is not writable"},
                 {"fifo",
                  [&] { fifo("/p"); },
                  {CVariant("/p"), CVariant("YQ==")},
                  3,
                  "Vor_FK_FS Failed to open \"/p\" for writing."},
                 {"written",
                  [&] { file("/f"); },
                  {CVariant("/f"), CVariant("YWJj")},
                  0,
                  "Vor_FK_FS 3 bytes was successfully written to \"/f\"."},
             });
  // This line counts the characters of the text, 4, and not the 3 bytes they decode to.
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_FS writeFileBase64(Length of fileContentsBase64 string: 4 bytes)"));
}

// The text is decoded whole before the file is touched, so one bad character anywhere, even after
// a good start, leaves the old contents in place.
TEST_F(FilesystemFilesTest, WriteFileBase64OfTextThatIsNotBase64FailsAndKeepsTheFile) {
  struct {
    char const* name;
    std::string text;
  } const cases[] = {
      {"foreign characters only", "!!!!"},
      {"a good start, then foreign characters", "SGVsbG8@@@"},
      {"a NUL inside", std::string("YWJj\0YWJj", 9)},
      {"text after the padding", "YQ==YWJj"},
      {"padding inside a group", "Y=Jj"},
      {"three padding characters", "YQ==="},
      {"padding that completes no group", "YWJj="},
      {"one character in the last group", "YWJjY"},
  };
  for (auto const& c : cases) {
    // Written again for each case, so a file spoiled by one case cannot make the next one fail.
    file("/f", "old contents");
    // Without this, the message of an earlier case would satisfy the check below.
    mTrace.clear();
    EXPECT_EQ(3, errorCode(run("writeFileBase64", {CVariant("/f"), CVariant(c.text)}))) << c.name;
    EXPECT_TRUE(mTrace.containsText("Vor_FK_FS Writing \"/f\" has failed.")) << c.name;
    EXPECT_EQ("old contents", readDisk(real("/f"))) << c.name;
  }
  // What decodes whole still does: white space is skipped, a last group may go unpadded.
  struct {
    char const* text;
    char const* bytes;
  } const accepted[] = {{"YW\r\nJj\n", "abc"}, {"YWI", "ab"}, {" YQ== ", "a"}};
  for (auto const& c : accepted) {
    file("/f", "old contents");
    // "YWI" has the two full bytes of "ab" in its three characters, so the missing "=" loses
    // nothing.
    EXPECT_EQ(0, errorCode(run("writeFileBase64", {CVariant("/f"), CVariant(c.text)}))) << c.text;
    EXPECT_EQ(c.bytes, readDisk(real("/f"))) << c.text;
  }
}

// Code 1 is a file missing at the check, 2 one that is not writable, and 3 an invalid path, a
// directory or a failed removal. An empty path is invalid and does not stand for the root.
TEST_F(FilesystemFilesTest, DeleteFileRows) {
  expectRows("deleteFile",
             {
                 {"invalid", nullptr, {CVariant("")}, 3, invalid("")},
                 {"missing",
                  nullptr,
                  {CVariant("/f")},
                  1,
                  "Vor_FK_FS File \"" + real("/f") + "\" does not exist"},
                 {"directory",
                  [&] { dir("/d"); },
                  {CVariant("/d")},
                  3,
                  "Vor_FK_FS \"" + real("/d") + "\" is a directory"},
                 {"not writable",
                  [&] {
                    file("/f");
                    hooks().refuse(real("/f"), 2);
                  },
                  {CVariant("/f")},
                  2,
                  "Vor_FK_FS File \"" + real("/f") + "\" is not writable"},
                 {"gone after the check",
                  [&] {
                    file("/f");
                    // The file vanishes between the check and the removal, so the answer is 3 and
                    // not the 1 of a file that was never there.
                    hooks().beforeWorkOn(real("/f"), [&] { unlink(real("/f").c_str()); });
                  },
                  {CVariant("/f")},
                  3,
                  "Vor_FK_FS Removing file \"" + real("/f") + "\" has failed"},
                 {"removed",
                  [&] { file("/f"); },
                  {CVariant("/f")},
                  0,
                  "Vor_FK_FS File \"" + real("/f") + "\" has been successfully removed"},
             });
  // Looks at the disk after the last row, the one that succeeds.
  EXPECT_FALSE(exists(real("/f")));
}

// Code 1 speaks of the source and 2 of the target; 3 is an invalid path or a copy that failed. In
// the first row both paths are invalid and only the source is reported. "//s/." leads to the same
// real path as "/s", so copying onto it is refused.
TEST_F(FilesystemFilesTest, CopyFileRows) {
  expectRows(
      "copyFile",
      {
          {"invalid source, target not looked at",
           nullptr,
           {CVariant("/.."), CVariant("a")},
           3,
           invalid("/..")},
          {"invalid target",
           [&] { file("/s", "data"); },
           {CVariant("/s"), CVariant("a")},
           3,
           invalid("a")},
          {"missing source",
           nullptr,
           {CVariant("/s"), CVariant("/t")},
           1,
           "Vor_FK_FS File \"" + real("/s") + "\" could not be opened for reading"},
          {"source is a directory",
           [&] { dir("/d"); },
           {CVariant("/d"), CVariant("/t")},
           1,
           "Vor_FK_FS File \"" + real("/d") + "\" could not be opened for reading"},
          {"target's parent is a file",
           [&] {
             file("/s", "data");
             // "/f" is a file, so it cannot serve as the directory that "/f/t" needs.
             file("/f");
           },
           {CVariant("/s"), CVariant("/f/t")},
           2,
           "Vor_FK_FS Directory \"" + real("/f") + "\" could not be created"},
          {"target is a directory",
           [&] {
             file("/s", "data");
             dir("/d");
           },
           {CVariant("/s"), CVariant("/d")},
           2,
           "Vor_FK_FS File \"" + real("/d") + "\" could not be created/opened for writing"},
          {"onto itself",
           [&] { file("/s", "data"); },
           {CVariant("/s"), CVariant("//s/.")},
           3,
           "Vor_FK_FS File \"" + real("/s") + "\" could not be copied to \"" + real("/s") + "\""},
          {"onto a hard link of itself",
           [&] {
             file("/s", "data");
             // Two names for one file: the paths differ, so only a comparison of the files
             // themselves can tell that source and target are the same.
             ASSERT_EQ(0, ::link(real("/s").c_str(), real("/h").c_str()));
           },
           {CVariant("/s"), CVariant("/h")},
           3,
           "Vor_FK_FS File \"" + real("/s") + "\" could not be copied to \"" + real("/h") + "\""},
          {"copied into a missing directory",
           [&] { file("/s", "data"); },
           {CVariant("/s"), CVariant("/new/t")},
           0,
           "Vor_FK_FS File \"" + real("/s") + "\" has been successfully copied to \"" +
               real("/new/t") + "\""},
      });
  // Both ends are read after the last row: the source must survive and the copy must match it.
  EXPECT_EQ("data", readDisk(real("/s")));
  EXPECT_EQ("data", readDisk(real("/new/t")));
}

// The source is longer than 4096 bytes and the target twice as long as the source, so the target
// must be filled to its end and also lose its old tail.
TEST_F(FilesystemFilesTest, CopyFileOverwritesAndKeepsTheSourceWhole) {
  std::string const source(10000, 's');
  file("/s", source);
  file("/t", std::string(20000, 't'));
  EXPECT_EQ(0, errorCode(run("copyFile", {CVariant("/s"), CVariant("/t")})));
  EXPECT_EQ(source, readDisk(real("/t")));
  file("/h", "hard");
  ASSERT_EQ(0, ::link(real("/h").c_str(), real("/h2").c_str()));
  // The refusal has to come before the target is cut, because cutting one name of a hard-linked
  // file would empty the other as well.
  EXPECT_EQ(3, errorCode(run("copyFile", {CVariant("/h"), CVariant("/h2")})));
  EXPECT_EQ("hard", readDisk(real("/h")));
}

// The size limit makes real writes fail, once for each method that writes.
TEST_F(FilesystemFilesTest, FailedWritesAnswerTheirRows) {
  file("/f", "old");
  file("/s", "source");
  CVariant result;
  {
    // The limit lives only in this block, so it is lifted again before the checks run. The file is
    // cut to 0 and then takes 2 of the 6 bytes, a short count that writeAll does not resume.
    CFileSizeLimit const limit(2);
    result = run("writeFile", {CVariant("/f"), CVariant("abcdef")});
  }
  EXPECT_EQ(3, errorCode(result));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_FS write() written 2 bytes while 6 bytes was requested"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_FS Writing \"/f\" has failed."));
  {
    // With a limit of 0 not even the first byte fits, so the call itself fails with 27 (EFBIG) and
    // there is no short count.
    CFileSizeLimit const limit(0);
    result = run("writeFileBase64", {CVariant("/f"), CVariant("YWJj")});
  }
  EXPECT_EQ(3, errorCode(result));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_FS write() failed (ErrorCode=27)"));
  {
    // "source" has 6 bytes and only 3 fit, so the copy cannot be completed.
    CFileSizeLimit const limit(3);
    result = run("copyFile", {CVariant("/s"), CVariant("/t")});
  }
  EXPECT_EQ(3, errorCode(result));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_FS write() failed"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_FS File \"" + real("/s") +
                                  "\" could not be copied to \"" + real("/t") + "\""));
  // A failed copy must not harm its source.
  EXPECT_EQ("source", readDisk(real("/s")));
}

// Expected outcomes such as an existing file are traced as messages, a creation that fails on disk
// as a warning, and a missing root as an error. Each line is also checked for the method whose
// scope it was sent from.
TEST_F(FilesystemFilesTest, TracesGoToTheMethodsScopesAtTheirLevels) {
  char const kScope[] = "online_Fennick_Filesystem_CPFilesystemScriptablePlugin";
  file("/f", "x");
  fifo("/p");
  run("createFile", {CVariant("/f")});
  run("writeFile", {CVariant("/p"), CVariant("x")});
  // Runs while "/f" is still a file. The call is createFile, but the line belongs to
  // ensureDirectoryExists, which traces under its own scope.
  run("createFile", {CVariant("/f/x")});
  run("deleteFile", {CVariant("/f")});
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_MESSAGE, kScope, "createFile",
                              "Vor_FK_FS File \"" + real("/f") + "\" already exists"));
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_MESSAGE, kScope, "writeFile",
                              "Vor_FK_FS Failed to open \"/p\" for writing."));
  EXPECT_TRUE(mTrace.contains(
      KXTrace::LEVEL_MESSAGE, kScope, "ensureDirectoryExists",
      "Vor_FK_FS \"" + real("/f") + "\" is a file. Directory with this name can't be created."));
  EXPECT_TRUE(
      mTrace.contains(KXTrace::LEVEL_MESSAGE, kScope, "deleteFile",
                      "Vor_FK_FS File \"" + real("/f") + "\" has been successfully removed"));
  // The file appears after the check, so createFile gets as far as the creation and warns, unlike
  // the plain "already exists" above.
  hooks().beforeWorkOn(real("/g"), [&] { file("/g"); });
  run("createFile", {CVariant("/g")});
  EXPECT_TRUE(mTrace.contains(
      KXTrace::LEVEL_WARNING, kScope, "createFile",
      "Vor_FK_FS Creation of file \"" + real("/g") + "\" has failed (ErrorCode=17)."));
  // Placed late because it takes all the files of the test with it.
  removeTree(root());
  run("getSandboxAbsolutePath");
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_ERROR, kScope, "getSandboxAbsolutePath",
                              "Vor_FK_FS Failed to get status for \"" + root() +
                                  "\". Directory iterator points to invaild file or directory"));
  // Destroying the plugin runs the trim, which sends its line before it looks at the sandbox. The
  // root is already gone here, so there is nothing to list.
  destroyPlugin();
  bool destructorLine = false;
  for (SKXTraceLine const& line : mTrace.lines()) {
    // Only the beginning is compared, as an address that differs from run to run follows it.
    destructorLine = destructorLine || (line.scopePath == kScope && line.method == "destructor" &&
                                        line.text.find("Vor_FK_FS Destructor Adress: ") == 0);
  }
  EXPECT_TRUE(destructorLine);
}

}  // namespace
