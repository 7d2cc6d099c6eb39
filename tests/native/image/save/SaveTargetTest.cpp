// What a save replaces: only a regular file, the file a symbolic link names,
// with the mode and owner it had, and only when the caller may write it.

#include "DecodedImage.h"
#include "SaveFixture.h"

#include "image/save/ImageFileWriter.h"

#include <Kestravon/Exception.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace KestravonTest {
namespace {

using namespace Kestravon;
using Detail::WriteRawFile;

const std::string kNew = "new image";

void SaveNew(const std::string& path) { WriteRawFile(path, kNew.data(), kNew.size()); }

std::string Content(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void MakeFile(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Whether the system refused to set a case up (EPERM: making device nodes and
// giving files to other users take root). Any other failure fails the test.
bool Refused(int result, const std::string& what) {
  if (result == 0) return false;
  const int error = errno;
  EXPECT_EQ(EPERM, error) << what << ": " << std::strerror(error);
  return true;
}

// Ends a test some of whose cases the system refused to set up, after the others ran.
void SkipRefused(const std::vector<std::string>& refused, const char* needs) {
  if (refused.empty()) return;
  std::string names;
  for (const std::string& name : refused) names += (names.empty() ? "" : ", ") + name;
  GTEST_SKIP() << "not run: " << names << " (the system refused with EPERM: " << needs << " needs root)";
}

struct stat LinkStat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, ::lstat(path.c_str(), &st)) << path;
  return st;
}

TEST_F(SaveTest, DevicesAndFifosAreRefusedAndLeftInPlace) {
  struct Case {
    const char* name;
    std::function<int(const std::string& path)> make;
    mode_t type;  // of the node at the path afterwards
  };
  const Case cases[] = {
      {"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0666); }, S_IFIFO},
      // A node of the null device, made here: the system's own is never touched.
      {"character device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)); },
       S_IFCHR},
      {"link to a fifo",
       [this](const std::string& p) {
         return ::mkfifo(Path("fifo-target").c_str(), 0666) == 0 ? ::symlink("fifo-target", p.c_str()) : -1;
       },
       S_IFLNK},
  };
  std::vector<std::string> refused;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("target.raw");
    if (Refused(c.make(path), std::string("making a ") + c.name)) {
      refused.push_back(c.name);
      std::filesystem::remove(Path("fifo-target"));
      continue;
    }
    try {
      SaveNew(path);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(KESTRAVON_ERR_IO, e.GetError());
      EXPECT_NE(std::string::npos, std::string(e.GetErrorMessage()).find("not a regular file")) << e.GetErrorMessage();
    }
    EXPECT_EQ(c.type, LinkStat(path).st_mode & S_IFMT);
    std::filesystem::remove(path);
    std::filesystem::remove(Path("fifo-target"));
    EXPECT_TRUE(Entries().empty()) << "left behind";
  }
  SkipRefused(refused, "making a device node");
}

TEST_F(SaveTest, ASymbolicLinkIsFollowedToTheFileItNames) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // (link, what it points to), under the scratch directory
    const char* target;                                      // the file that receives the image
  };
  const Case cases[] = {
      {"relative, into another directory", {{"link.raw", "sub/file.raw"}}, "sub/file.raw"},
      {"absolute", {{"link.raw", "<dir>/sub/file.raw"}}, "sub/file.raw"},
      {"a chain of links", {{"link.raw", "sub/hop.raw"}, {"sub/hop.raw", "file.raw"}}, "sub/file.raw"},
      {"dangling: the file is created", {{"link.raw", "sub/new.raw"}}, "sub/new.raw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directory(Path("sub"));
    MakeFile(Path("sub/file.raw"), "old");
    for (const auto& [link, to] : c.links) {
      std::string destination = to;
      if (destination.starts_with("<dir>")) destination = directory_.string() + destination.substr(5);
      ASSERT_EQ(0, ::symlink(destination.c_str(), Path(link).c_str()));
    }
    SaveNew(Path("link.raw"));
    EXPECT_EQ(kNew, Content(Path(c.target)));
    for (const auto& link : c.links) EXPECT_TRUE(S_ISLNK(LinkStat(Path(link.first)).st_mode)) << link.first;
    // No temporary file stays behind in either directory.
    std::vector<std::string> expected{"link.raw", "sub"};
    EXPECT_EQ(expected, Entries());
    std::filesystem::remove_all(Path("sub"));
    std::filesystem::remove(Path("link.raw"));
  }
}

TEST_F(SaveTest, AReplacedFileKeepsItsModeAndOwner) {
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;
  };
  // Root may write a read-only file, so its save succeeds.
  const Case cases[] = {
      {"read-only", 0444, 0},
      {"private to its group", 0640, 0},
      {"another user's", 0600, kNobody},
  };
  std::vector<std::string> refused;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("kept.raw");
    MakeFile(path, "old");
    ASSERT_EQ(0, ::chmod(path.c_str(), c.mode));
    if (Refused(::chown(path.c_str(), c.owner, c.owner), "chown " + path)) {
      refused.push_back(c.name);
      std::filesystem::remove(path);
      continue;
    }
    SaveNew(path);
    EXPECT_EQ(kNew, Content(path));
    const struct stat st = LinkStat(path);
    EXPECT_EQ(c.mode, st.st_mode & 07777);
    EXPECT_EQ(c.owner, st.st_uid);
    EXPECT_EQ(c.owner, st.st_gid);
    EXPECT_EQ(std::vector<std::string>{"kept.raw"}, Entries());
    std::filesystem::remove(path);
  }
  SkipRefused(refused, "giving a file to another owner");
}

// The directory lets nobody replace the file; the file itself does not let
// nobody write it, so the save is refused as opening it for writing would be.
TEST_F(SaveTest, AFileTheCallerMayNotWriteIsRefused) {
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(0, ::chmod(directory_.c_str(), 0755));
  const std::string open = Path("open");
  std::filesystem::create_directory(open);
  ASSERT_EQ(0, ::chmod(open.c_str(), 0777));
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;
  };
  const Case cases[] = {
      {"its own, read-only", 0444, kNobody},
      {"root's", 0644, 0},
  };
  std::vector<std::string> refused;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = open + "/locked.raw";
    MakeFile(path, "old");
    ASSERT_EQ(0, ::chmod(path.c_str(), c.mode));
    if (Refused(::chown(path.c_str(), c.owner, c.owner), "chown " + path)) {
      refused.push_back(c.name);
      std::filesystem::remove(path);
      continue;
    }
    EXPECT_EQ(0, DeniedAsNobody([&] { SaveNew(path); }, path))
        << "-1: cannot become nobody, 3: no exception, 4: wrong code or message, 5: another exception";
    EXPECT_EQ("old", Content(path));
    EXPECT_EQ(c.mode, LinkStat(path).st_mode & 07777);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(open)) left.push_back(entry.path().filename());
    EXPECT_EQ(std::vector<std::string>{"locked.raw"}, left);
    std::filesystem::remove(path);
  }
  SkipRefused(refused, "giving a file to another owner");
}

}  // namespace
}  // namespace KestravonTest
