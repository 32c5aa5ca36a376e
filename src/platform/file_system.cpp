/*
 * Builds the convenient ways of opening a file on the one virtual Open that fills an OpenOutcome.
 * The int* overload passes on just the errno, while OpenOrStop and OpenIfPresent turn a null file
 * into a FatalIoError through OpenFailed. The default ListFiles and CreateScratch refuse with
 * ENOTSUP.
 */
#include "platform/file_system.h"

#include <cerrno>

#include "platform/fatal_io_error.h"

namespace lumatrak {
namespace {

[[noreturn]] void OpenFailed(const std::string& name, OpenMode mode, const OpenOutcome& outcome) {
  const bool writing = mode != OpenMode::kRead;
  // For kUpdate and kAppend the mode alone does not tell: outcome.created is true when the file
  // was missing, which gives "create", and false when it was there but would not open, which gives
  // "open".
  const bool creating = CreatesAnew(mode) || (writing && outcome.created);
  const std::string& used = outcome.path.empty() ? name : outcome.path;
  throw FatalIoError::FromErrno(DisplayName(used, writing), creating ? "create" : "open",
                                outcome.error);
}

}  // namespace

std::unique_ptr<File> FileSystem::Open(const std::string& name, OpenMode mode, int* error) {
  OpenOutcome outcome;
  std::unique_ptr<File> file = Open(name, mode, &outcome);
  *error = outcome.error;
  return file;
}

// File systems made for one purpose (a test's recorder) need not list or
// keep scratch files.
bool FileSystem::ListFiles(const std::string&, std::vector<std::string>*, int* error) {
  *error = ENOTSUP;
  return false;
}

std::unique_ptr<File> FileSystem::CreateScratch(const std::string&, int* error) {
  *error = ENOTSUP;
  return nullptr;
}

std::unique_ptr<File> OpenOrStop(FileSystem& fs, const std::string& name, OpenMode mode,
                                 bool* created) {
  OpenOutcome outcome;
  std::unique_ptr<File> file = fs.Open(name, mode, &outcome);
  if (!file) OpenFailed(name, mode, outcome);
  if (created != nullptr) *created = outcome.created;
  return file;
}

std::unique_ptr<File> OpenIfPresent(FileSystem& fs, const std::string& name) {
  OpenOutcome outcome;
  std::unique_ptr<File> file = fs.Open(name, OpenMode::kRead, &outcome);
  // ENOTDIR counts as absent too: a component of the path is not a directory, so nothing can exist
  // below it.
  if (file || outcome.error == ENOENT || outcome.error == ENOTDIR) return file;
  OpenFailed(name, OpenMode::kRead, outcome);
}

}  // namespace lumatrak
