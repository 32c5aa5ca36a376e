#include "platform/new_file_owner.h"

namespace lumatrak {

std::optional<FileOwner> OwnerForNewFile(uid_t effective_uid, const FileOwner& directory) {
  // Only root can give a file away, and root's own directories keep root's files.
  if (effective_uid != 0 || directory.uid == 0) return std::nullopt;
  return directory;
}

}  // namespace lumatrak
