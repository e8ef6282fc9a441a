// Runs after the tests that make files below the build's fixed-path prefix and before the page
// host's tests. Each page-host run makes the prefix a link to its run's directory and refuses
// a real directory there, so what those tests left is removed, and the prefix with it. A link
// that an earlier run left stays: the page host replaces it.
#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/FixedPaths/FixedPaths.h"
#include "testing/files/TestFiles.h"

namespace {

TEST(FixedPathsHandOverTest, WhatTheTestsLeftBelowThePrefixIsRemoved) {
  std::string const prefix = FixedPaths::PREFIX;
  ASSERT_FALSE(prefix.empty());
  struct stat information;
  if (lstat(prefix.c_str(), &information) != 0) {
    ASSERT_EQ(ENOENT, errno) << prefix << ": " << strerror(errno);
    return;
  }
  if (S_ISLNK(information.st_mode)) return;
  ASSERT_TRUE(S_ISDIR(information.st_mode)) << prefix << " is neither a directory nor a link";
  std::vector<std::string> names;
  DIR* directory = opendir(prefix.c_str());
  ASSERT_NE(nullptr, directory) << prefix << ": " << strerror(errno);
  while (dirent* entry = readdir(directory)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
      names.push_back(entry->d_name);
    }
  }
  closedir(directory);
  for (std::string const& name : names) EXPECT_TRUE(testfiles::removeTree(prefix + "/" + name));
  EXPECT_EQ(0, rmdir(prefix.c_str())) << prefix << ": " << strerror(errno);
}

}  // namespace
