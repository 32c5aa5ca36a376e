// A run as root in a store that another user owns leaves files that user
// can go on with.
#include "platform/new_file_owner.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "platform/posix_file_system.h"
#include "support/temp_dir.h"

namespace lumatrak {
namespace {

using testing::ScopedChdir;
using testing::TempDir;
using testing::WriteWholeFile;

TEST(OwnerForNewFileTest, OnlyRootInAnotherUsersDirectoryHandsTheFileOver) {
  struct Case {
    uid_t euid;
    FileOwner directory;
    std::optional<FileOwner> expected;
  };
  const Case cases[] = {
      {0, {107, 4}, FileOwner{107, 4}},  // the service user's store, group and all
      {0, {0, 4}, std::nullopt},         // root's directory, whatever its group
      {0, {0, 0}, std::nullopt},
      {107, {107, 4}, std::nullopt},   // the owner's own run: created as its own already
      {1000, {107, 4}, std::nullopt},  // another user cannot give files away
  };
  for (const Case& c : cases) {
    const auto owner = OwnerForNewFile(c.euid, c.directory);
    ASSERT_EQ(owner.has_value(), c.expected.has_value()) << "euid " << c.euid;
    if (owner) {
      EXPECT_EQ(owner->uid, c.expected->uid);
      EXPECT_EQ(owner->gid, c.expected->gid);
    }
  }
}

// Runs as root in a directory that belongs to `nobody`.
class RootInAnotherUsersDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to own and hand over files";
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    nobody_ = {nobody->pw_uid, nobody->pw_gid};
    store_ = dir_ / "store";
    ASSERT_EQ(mkdir(store_.c_str(), 0755), 0);
    ASSERT_EQ(chown(store_.c_str(), nobody_.uid, nobody_.gid), 0);
    chdir_ = std::make_unique<ScopedChdir>(dir_.path());
  }

  // The owner of a file, as "uid:gid".
  static std::string OwnerOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "missing";
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
  }
  std::string Nobody() const {
    return std::to_string(nobody_.uid) + ":" + std::to_string(nobody_.gid);
  }

  TempDir dir_;  // root's; the current directory
  std::string store_;
  std::unique_ptr<ScopedChdir> chdir_;
  FileOwner nobody_{};
  PosixFileSystem fs_;
};

TEST_F(RootInAnotherUsersDirectoryTest, EveryWayOfCreatingAFileHandsItToTheDirectorysOwner) {
  const std::pair<const char*, std::function<void(const std::string&)>> ways[] = {
      {"create", [&](const std::string& n) { OpenOrStop(fs_, n, OpenMode::kCreate); }},
      {"temporary", [&](const std::string& n) { OpenOrStop(fs_, n, OpenMode::kCreateTemporary); }},
      {"update", [&](const std::string& n) { OpenOrStop(fs_, n, OpenMode::kUpdate); }},
      {"append", [&](const std::string& n) { OpenOrStop(fs_, n, OpenMode::kAppend); }},
      {"lock", [&](const std::string& n) { fs_.LockFile(n); }},
  };
  for (const auto& [way, make] : ways) {
    // Named through the store's directory in another case: the owner is that
    // directory's, not the current one's.
    make(std::string("STORE/") + way);
    EXPECT_EQ(OwnerOf(store_ + "/" + way), Nobody()) << way;
    make(way);  // in root's own directory the file stays root's
    EXPECT_EQ(OwnerOf(dir_ / way), "0:0") << way;
  }
  fs_.Remove("STORE/temporary");
}

TEST_F(RootInAnotherUsersDirectoryTest, AFileThatIsThereKeepsItsOwner) {
  for (const OpenMode mode : {OpenMode::kCreate, OpenMode::kUpdate, OpenMode::kAppend}) {
    const std::string path = store_ + "/ROOTS.LST";
    WriteWholeFile(path, "x");
    ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    OpenOrStop(fs_, "store/roots.lst", mode);
    EXPECT_EQ(OwnerOf(path), "0:0");
  }
}

}  // namespace
}  // namespace lumatrak
