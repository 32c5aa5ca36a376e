// The store is written on a thread of its own: the log is read on while a
// year's index is saved, and what that thread fails at stops the run.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "harvest_fixture.h"
#include "platform/fatal_io_error.h"

namespace lumatrak::testing {
namespace {

// Forces one file to the disk only once the directory has been listed since
// the file was opened (or after 10 s): a harvest that waits for that sync
// before it looks up the next year's index is seen waiting.
class SyncThatWaitsForAListing : public FileSystem {
 public:
  SyncThatWaitsForAListing(FileSystem& base, std::string slowFile)
      : base_(base), slowFile_(std::move(slowFile)) {}

  using FileSystem::Open;
  std::unique_ptr<File> Open(const std::string& name, OpenMode mode,
                             OpenOutcome* outcome) override {
    std::unique_ptr<File> file = base_.Open(name, mode, outcome);
    if (!file || name != slowFile_) return file;
    {
      std::lock_guard lock(mutex_);
      opened_ = true;
    }
    return std::make_unique<SlowSyncFile>(std::move(file), *this);
  }
  void Rename(const std::string& from, const std::string& to) override { base_.Rename(from, to); }
  void Remove(const std::string& name) override { base_.Remove(name); }
  void SyncDirectoryOf(const std::string& name) override { base_.SyncDirectoryOf(name); }
  bool ListFiles(const std::string& dir, std::vector<std::string>* names, int* error) override {
    {
      std::lock_guard lock(mutex_);
      if (opened_) listedSinceOpen_ = true;
    }
    changed_.notify_all();
    return base_.ListFiles(dir, names, error);
  }
  std::unique_ptr<FileLock> LockFile(const std::string& name) override {
    return base_.LockFile(name);
  }

  bool listedBeforeSync() {
    std::lock_guard lock(mutex_);
    return listedBeforeSync_;
  }

 private:
  class SlowSyncFile : public File {
   public:
    SlowSyncFile(std::unique_ptr<File> base, SyncThatWaitsForAListing& fs)
        : base_(std::move(base)), fs_(fs) {}
    size_t Read(char* buffer, size_t n) override { return base_->Read(buffer, n); }
    void Write(const char* data, size_t n) override { base_->Write(data, n); }
    void Seek(uint64_t offset) override { base_->Seek(offset); }
    uint64_t Size() override { return base_->Size(); }
    void Truncate(uint64_t size) override { base_->Truncate(size); }
    void Sync() override {
      {
        std::unique_lock lock(fs_.mutex_);
        fs_.changed_.wait_for(lock, std::chrono::seconds(10),
                              [this] { return fs_.listedSinceOpen_; });
        fs_.listedBeforeSync_ = fs_.listedSinceOpen_;
      }
      base_->Sync();
    }
    void Close() override { base_->Close(); }
    const std::string& name() const override { return base_->name(); }

   private:
    std::unique_ptr<File> base_;
    SyncThatWaitsForAListing& fs_;
  };

  FileSystem& base_;
  const std::string slowFile_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool opened_ = false;
  bool listedSinceOpen_ = false;
  bool listedBeforeSync_ = false;
};

TEST_F(HarvestTest, TheNextYearIsLookedUpWhileTheOldOneIsForcedToTheDisk) {
  WriteLog({L("12/30/93", "1:1/1 connected"), L("12/31/93", "1:1/2 connected"),
            L("01/01/94", "1:1/3 connected"), L("01/02/94", "1:1/4 connected")});
  SyncThatWaitsForAListing fs(fs_, "LMTRK93.Dat");
  Platform platform{fs, console_, clock_};
  HarvestLog(platform, settings_);
  EXPECT_TRUE(fs.listedBeforeSync());
  EXPECT_EQ(StoredEntry(93, 12, 31), (IndexEntry{2, 2}));
  EXPECT_EQ(DayRecords(94, 1, 2), (std::vector<std::string>{"1:1/4.0 S 0b 0s R 0b 0s"}));
}

// A write that fails on the store's thread stops the harvest with its own
// error, and nothing handed over after it reaches the store.
TEST_F(HarvestTest, AFailureOnTheStoresThreadStopsTheHarvest) {
  WriteLog({L("12/31/93", "1:1/1 connected"), L("01/01/94", "1:1/2 connected"),
            L("01/02/94", "1:1/3 connected")});
  fs_.AddDirectory("LMTRK94.Dat");  // the new year's day data file cannot be made
  try {
    Harvest();
    FAIL() << "the harvest went on";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.file(), "LMTRK94.Dat") << e.what();
  }
  EXPECT_EQ(StoredEntry(93, 12, 31), (IndexEntry{1, 1}));
  EXPECT_FALSE(fs_.Exists("LMTRK94.IDX"));
}

}  // namespace
}  // namespace lumatrak::testing
