/*
 * Adapts a StoredLinkReader to the LinkFigureSource interface by passing each call straight on;
 * every source made here owns its own reader, so two walks do not share one, and frees it with
 * itself.
 */
#include "report/stored_link_source.h"

#include "store/stored_link_reader.h"

namespace lumatrak {
namespace {

class StoredLinkSource : public LinkFigureSource {
 public:
  StoredLinkSource(FileSystem& fs, const Warn& warn) : reader_(fs, warn) {}
  void BeginYear(int fileYear) override { reader_.BeginYear(fileYear); }
  void Read(int64_t first, size_t count, LinkFigures* out) override {
    reader_.Read(first, count, out);
  }
  void EndYear() override { reader_.EndYear(); }

 private:
  StoredLinkReader reader_;
};

}  // namespace

std::unique_ptr<LinkFigureSource> MakeStoredLinkSource(FileSystem& fs, const Warn& warn) {
  return std::make_unique<StoredLinkSource>(fs, warn);
}

}  // namespace lumatrak
