/*
 * Keeps a stack of SubstituteFiles scopes through one static pointer. Each constructor pushes
 * itself and each destructor restores the scope it found, so scopes must end in the reverse order
 * of their creation. read and capture consult only the innermost scope.
 */
#include "formats/file_substitute.h"

#include "formats/file_watch.h"

namespace tavrel {
namespace {

SubstituteFiles*& innermost() {
    static SubstituteFiles* scope = nullptr;
    return scope;
}

}  // namespace

SubstituteFiles::SubstituteFiles(std::map<std::string, Bytes> reads, bool captureSaves)
    : reads_(std::move(reads)), capture_(captureSaves), outer_(innermost()) {
    innermost() = this;
}

SubstituteFiles::~SubstituteFiles() { innermost() = outer_; }

bool SubstituteFiles::read(const std::filesystem::path& path, Bytes& out) {
    SubstituteFiles* scope = innermost();
    if (!scope) return false;
    const auto it = scope->reads_.find(FilesAsRead::key(path));
    if (it == scope->reads_.end()) return false;
    out = it->second;
    return true;
}

bool SubstituteFiles::capture(const std::filesystem::path& path, const Bytes& data) {
    SubstituteFiles* scope = innermost();
    if (!scope || !scope->capture_) return false;
    const std::string key = FilesAsRead::key(path);
    // A file saved again within the scope replaces its earlier bytes, matched by key, so two
    // differently written paths to one file are kept once.
    for (SubstitutedFile& f : scope->written_)
        if (FilesAsRead::key(f.path) == key) {
            f.data = data;
            return true;
        }
    scope->written_.push_back({path, data});
    return true;
}

}  // namespace tavrel
