#include "report/stored_link_source.h"

#include <algorithm>

namespace lumatrak {
namespace {

// UNFINISHED: reads every figure as not known until the store's reader of
// the companion files is in.
class StoredLinkSource : public LinkFigureSource {
 public:
  void BeginYear(int) override {}
  void Read(int64_t, size_t count, LinkFigures* out) override {
    std::fill(out, out + count, LinkFigures());
  }
  void EndYear() override {}
};

}  // namespace

std::unique_ptr<LinkFigureSource> MakeStoredLinkSource(FileSystem&, const Warn&) {
  return std::make_unique<StoredLinkSource>();
}

}  // namespace lumatrak
