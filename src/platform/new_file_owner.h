#pragma once

#include <sys/types.h>

#include <optional>

namespace lumatrak {

struct FileOwner {
  uid_t uid;
  gid_t gid;
};

// Whom a file just created in a directory should belong to, for a process
// of effective user `effective_uid`: root working in a directory that
// another user owns (a run by hand in a service's store) hands the file to
// the directory's owner and group, or that user's next run could not open
// it. nullopt keeps the file as it was created.
std::optional<FileOwner> OwnerForNewFile(uid_t effective_uid, const FileOwner& directory);

}  // namespace lumatrak
