/*
 * Turns a description file's bytes into a DescriptionTable and back, and fetches single texts
 * straight from disk. readDescriptions follows the index entry by entry through readBlock, stops
 * at the first damaged block and marks the table incomplete. buildDescriptionFile refuses an
 * incomplete table; otherwise it lays the blocks out contiguously after a new index and appends
 * the bytes that followed the farthest block read. Positions count from 1, so position p is byte p
 * - 1 of the buffer.
 */
#include "formats/descriptions.h"

#include "formats/read_problems.h"

#include <algorithm>
#include <limits>

namespace tavrel {
namespace {

constexpr std::size_t kIndexPosition = 3;

// Entry 0's index value is at 3 and entry 2's at 11; with d equal to the entry count, it gives the
// first position after the index.
std::size_t indexPosition(std::size_t d) { return kIndexPosition + 4 * d; }

// Reads the block whose position the index gives for entry d (0-based); on a
// problem returns its description.
std::string readBlock(const ByteReader& in, std::size_t d, DescriptionEntry& e) {
    const auto position = in.at<std::int32_t>(indexPosition(d));
    if (!position) return "its index value lies past the end of the file";
    e.Position = *position;
    // A position below 1 or beyond the last byte cannot start a block; a position equal to the
    // size passes here and then fails at the length read.
    if (*position < 1 || static_cast<std::size_t>(*position) > in.size())
        return "its index value " + std::to_string(*position) + " points outside the file";
    const auto p = static_cast<std::size_t>(*position);
    const auto length = in.at<std::int16_t>(p);
    if (!length) return "its text length at position " + std::to_string(p) + " lies past the end of the file";
    if (*length < 0) return "its text length at position " + std::to_string(p) + " is negative";
    const auto text = in.textAt(p + 2, static_cast<std::size_t>(*length));
    if (!text) return "its text at position " + std::to_string(p) + " runs past the end of the file";
    e.Length = *length;
    e.Text = *text;
    return {};
}

}  // namespace

Status DescriptionFileReader(const std::filesystem::path& path, DescriptionTable& table) {
    // The table is cleared first, so a failed read leaves an empty table with complete false
    // rather than the entries of an earlier file.
    table = DescriptionTable{};
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    readDescriptions(data, table, path);
    return Status::success();
}

void readDescriptions(const Bytes& data, DescriptionTable& table, const std::filesystem::path& path) {
    table = DescriptionTable{};
    const ByteReader in(data);
    const auto count = in.at<std::int16_t>(1);
    if (!count) {
        addWarning(table.warnings, path, 1, "the file is too short to hold the description count; "
                                 "no descriptions were read.");
        return;
    }
    table.Count = *count;
    if (*count < 0) {
        addWarning(table.warnings, path, 1, "the description count " + std::to_string(*count) +
                                 " is negative; no descriptions were read.");
        return;
    }
    std::size_t wanted = static_cast<std::size_t>(*count);
    bool whole = true;
    // Entries past kDescriptionTableSize stay unread, so the table is marked incomplete and cannot
    // be saved.
    if (wanted > kDescriptionTableSize) {
        addWarning(table.warnings, path, 1, "the description count " + std::to_string(*count) +
                                 " is more than the " + std::to_string(kDescriptionTableSize) +
                                 " the editor holds; only the first " + std::to_string(kDescriptionTableSize) +
                                 " were read.");
        wanted = kDescriptionTableSize;
        whole = false;
    }
    // end holds the last position known to be taken: the index ends at 2 + 4N, so N = 2 gives 10,
    // or the file's size if the file is shorter.
    std::size_t end = std::min(indexPosition(static_cast<std::size_t>(*count)) - 1, data.size());
    for (std::size_t d = 0; d < wanted; ++d) {
        DescriptionEntry e;
        if (std::string problem = readBlock(in, d, e); !problem.empty()) {
            addWarning(table.warnings, path, indexPosition(d), "description " + std::to_string(d) +
                                     ": " + problem + "; the list ends before it.");
            whole = false;
            break;
        }
        // A block at position p with length L covers p through p + 1 + L; for p = 11 and L = 2
        // that is 14. Taking the maximum means blocks out of order or with gaps still leave as
        // trailing only the bytes after the farthest block.
        end = std::max(end, static_cast<std::size_t>(e.Position) + 1 + static_cast<std::size_t>(e.Length));
        table.entries.push_back(std::move(e));
    }
    // end, a 1-based last position, is also the 0-based offset of the byte after it, so the
    // trailing bytes start there.
    if (whole) table.TrailingBytes.assign(data.begin() + static_cast<std::ptrdiff_t>(end), data.end());
    table.complete = whole;
    return;
}

Status buildDescriptionFile(const DescriptionTable& table, Bytes& out, const std::string& fileName) {
    if (!table.complete)
        return Status::failure("Cannot save " + fileName +
                               ": it could not be read whole, and rewriting it would lose what was not read.");
    if (table.Count < 0 || table.entries.size() != static_cast<std::size_t>(table.Count))
        return Status::failure("Cannot save " + fileName + ": it holds " + std::to_string(table.entries.size()) +
                               " descriptions but its count says " + std::to_string(table.Count) + ".");
    // The count takes two bytes and the index four per entry; each block adds its two length bytes
    // plus its text.
    std::size_t size = 2 + 4 * table.entries.size() + table.TrailingBytes.size();
    for (std::size_t d = 0; d < table.entries.size(); ++d) {
        const DescriptionEntry& e = table.entries[d];
        if (e.Text.size() > kDescriptionMaxLength || e.Length < 0 || static_cast<std::size_t>(e.Length) != e.Text.size())
            return Status::failure("Cannot save " + fileName + ": description " + std::to_string(d) + " has " +
                                   std::to_string(e.Text.size()) + " characters" +
                                   (e.Text.size() > kDescriptionMaxLength ? ", more than the 32767 a text can hold."
                                                                          : " but its length says " +
                                                                                std::to_string(e.Length) + "."));
        size += 2 + e.Text.size();
    }
    // Every block starts before position size minus the trailing bytes, so this bound keeps each
    // value written to the int32 index in range.
    if (size - table.TrailingBytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return Status::failure("Cannot save " + fileName + ": the texts are too long for the file's index.");

    Bytes data(size, 0);
    ByteWriter w(data);
    w.put<std::int16_t>(1, table.Count);
    // The first block starts right after the index, at 11 for two entries, and each later block
    // starts right after the one before.
    std::size_t pos = indexPosition(table.entries.size());
    for (std::size_t d = 0; d < table.entries.size(); ++d) {
        const DescriptionEntry& e = table.entries[d];
        w.put<std::int32_t>(indexPosition(d), static_cast<std::int32_t>(pos));
        w.put<std::int16_t>(pos, e.Length);
        w.putText(pos + 2, e.Text);
        pos += 2 + e.Text.size();
    }
    // pos is now the first position after the last block, that is byte pos - 1 of the buffer.
    std::copy(table.TrailingBytes.begin(), table.TrailingBytes.end(), data.begin() + static_cast<std::ptrdiff_t>(pos - 1));
    out = std::move(data);
    return Status::success();
}

Status DescriptionFileWriter(const std::filesystem::path& path, const DescriptionTable& table) {
    Bytes data;
    if (Status s = buildDescriptionFile(table, data, path.string()); !s) return s;
    return writeWholeFile(path, data);
}

void setDescriptionText(DescriptionEntry& entry, std::string text) {
    // A text longer than kDescriptionMaxLength keeps all its bytes but gets a clamped Length, so
    // buildDescriptionFile refuses it rather than cutting it short.
    entry.Length = static_cast<std::int16_t>(std::min(text.size(), kDescriptionMaxLength));
    entry.Text = std::move(text);
}

Status DescriptionLookup(const std::filesystem::path& path, int d, std::string& text) {
    text.clear();
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    const ByteReader in(data);
    const auto count = in.at<std::int16_t>(1);
    if (!count) return Status::failure(filePosition(path, 1) + ": the file is too short to hold the description count.");
    // Unlike the reader, this accepts any d below the file's own count, even past
    // kDescriptionTableSize; a negative count rejects every d and is reported as zero.
    if (d < 0 || d >= *count)
        return Status::failure(path.filename().string() + " has no description " + std::to_string(d) + ": it holds " +
                               std::to_string(std::max<int>(*count, 0)) + ".");
    DescriptionEntry e;
    if (std::string problem = readBlock(in, static_cast<std::size_t>(d), e); !problem.empty())
        return Status::failure(filePosition(path, indexPosition(static_cast<std::size_t>(d))) + ": description " +
                               std::to_string(d) + ": " + problem + ".");
    text = std::move(e.Text);
    return Status::success();
}

}  // namespace tavrel
