// Saving several files as one: either every file takes its new content or every
// file keeps its old one.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace tavrel {

struct FileContent {
    std::filesystem::path path;
    Bytes data;
};

// Replaces the content of every file in `files` (each an existing data file).
//
// Every new content is first written in full to a temporary file beside its file
// (beside the target of a symbolic link, so the link stays a link) and flushed to
// disk; only when all of them are written does any file change. The files are
// then replaced one after another, each by a rename, keeping a link to its old
// content; if one cannot be replaced, those already replaced get their old
// content back. A failure names the file and the reason, and says whether every
// file is as it was. A file that cannot be written (read-only), or a directory
// that takes no temporary file, is refused before anything changes. The
// temporary files and old links are removed in every case.
Status writeFilesTogether(const std::vector<FileContent>& files);
// The same; `beforeReplacing(i)` runs just before file i is replaced, so a test
// can change what is on disk at that moment.
Status writeFilesTogether(const std::vector<FileContent>& files,
                          const std::function<void(std::size_t)>& beforeReplacing);

}  // namespace tavrel
