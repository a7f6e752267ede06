// What the readers of the item and monster files share with the lists other
// editors draw from those files, and what the store and confinement files share:
//
// - a record list: records that each begin with their NameLength, fixed-size in
//   Tavrel I and packed (a fixed part plus the name) in Tavrel II, ending at a
//   NameLength of 0, the end of the file, or a full table;
// - an entry file: a header, then one fixed-size entry per record of such a list.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/layout.h"
#include "formats/read_warning.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tavrel {

// A 0/1 flag shown for a bit: only 1 sets the bit.
inline bool flagIsSet(float v) { return v == 1.0f; }

namespace detail {
// The flags of four bits at a time, as the values shown for them: a thousand
// records decode without a loop per bit.
template <class T>
constexpr std::array<std::array<T, 4>, 16> kNibbleFlags = [] {
    std::array<std::array<T, 4>, 16> t{};
    for (unsigned n = 0; n < 16; ++n)
        for (unsigned b = 0; b < 4; ++b) t[n][b] = static_cast<T>((n >> b) & 1u);
    return t;
}();
}  // namespace detail

// Flags `count` (at most 32) of a flag word, from bit 0, into out[0..count): 1
// for a set bit, 0 for a clear one.
template <class T>
void spreadFlags(std::uint32_t bits, T* out, std::size_t count) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        std::memcpy(out + i, detail::kNibbleFlags<T>[(bits >> i) & 15u].data(), 4 * sizeof(T));
    // At most three flags remain; written out, so that no loop runs past the
    // count in the compiler's view.
    const std::size_t rest = count - i;
    if (rest > 0) out[i] = static_cast<T>((bits >> i) & 1u);
    if (rest > 1) out[i + 1] = static_cast<T>((bits >> (i + 1)) & 1u);
    if (rest > 2) out[i + 2] = static_cast<T>((bits >> (i + 2)) & 1u);
}

// The warning for a record the end of the file cuts short.
inline const std::string kRecordCutShort = "the record is cut short by the end of the file; the list ends here";

// Where a record list starts and how far apart its records lie.
struct RecordList {
    std::size_t start = 0;             // the first record's NameLength
    std::size_t gameIMaxName = 0;      // the room for a name in a Tavrel I record
    std::size_t gameIRecordSize = 0;   // a Tavrel I record, whatever its name
    std::size_t gameIIRecordSize = 0;  // a Tavrel II record without its name

    // The position of the next record after the one whose NameLength is at pos.
    std::size_t next(const GameVersion& v, std::size_t pos, std::size_t nameLength) const {
        return v.isGameI() ? pos + gameIRecordSize : pos + gameIIRecordSize + nameLength;
    }
};

// Reads a record's NameLength at pos and checks it against the file and, for
// Tavrel I, the room of gameIMaxName bytes. False when the list ends here; a
// warning is added when the file is at fault (a 0 is the normal end and gives none).
bool readRecordNameLength(const ByteReader& src, const GameVersion& v, std::size_t pos, std::size_t gameIMaxName,
                          const std::string& fileName, ReadWarnings& warnings, std::int16_t& length);

// The most records a list in data of this size can hold (at most a full
// table): what a reader reserves, so its table never grows record by record.
inline std::size_t recordListCapacity(const ByteReader& src, const GameVersion& v, const RecordList& list) {
    if (src.size() < list.start) return 0;
    const std::size_t smallest = v.isGameI() ? list.gameIRecordSize : list.gameIIRecordSize + 1;
    return std::min<std::size_t>(kTableCapacity, (src.size() - list.start + 1) / std::max<std::size_t>(smallest, 1) + 1);
}

// Walks a record list and calls read(pos, length) for each record, which reads
// it and returns an empty text, or returns the warning that ends the list there.
// The list also ends at a NameLength that readRecordNameLength refuses and after
// kTableCapacity records; `tableFull` ("the table holds 1000 items") begins the
// warning given when a record follows a full table. Progress goes by position.
template <class ReadRecord>
void readRecordList(const ByteReader& src, const GameVersion& v, const RecordList& list, const std::string& fileName,
                    const std::string& tableFull, ReadWarnings& warnings, ReadRecord&& read,
                    const Progress& progress = {}) {
    std::size_t pos = list.start;
    for (std::size_t count = 0; pos <= src.size(); ++count) {
        if (progress) progress(pos, src.size());
        if (count == kTableCapacity) {
            auto next = src.at<std::int16_t>(pos);
            if (next && *next != 0)
                warnings.push_back({fileName, pos, tableFull + "; the records from here on are not read"});
            break;
        }
        std::int16_t length = 0;
        if (!readRecordNameLength(src, v, pos, list.gameIMaxName, fileName, warnings, length)) break;
        if (std::string problem = read(pos, length); !problem.empty()) {
            warnings.push_back({fileName, pos, std::move(problem)});
            break;
        }
        pos = list.next(v, pos, static_cast<std::size_t>(length));
    }
    if (progress) progress(src.size(), src.size());
}

// Writes the fields of every record at its RecordPosition: write(io, r) gets a
// copy of the record to ready (its flag words, say) and lay out. A record beyond
// the end of the data fails, named by `what`: "The item at position 401 lies
// beyond the end of the item file." Progress goes by position.
template <class Record, class Write>
Status writeRecordList(Bytes& data, const std::vector<Record>& records, const std::string& what, Write&& write,
                       const Progress& progress = {}) {
    ByteWriter out(data);
    for (const Record& original : records) {
        if (progress) progress(static_cast<std::size_t>(original.RecordPosition), data.size());
        Record r = original;
        LayoutWriter io(out, static_cast<std::size_t>(r.RecordPosition));
        write(io, r);
        if (!io.ok())
            return Status::failure("The " + what + " at position " + std::to_string(r.RecordPosition) +
                                   " lies beyond the end of the " + what + " file.");
    }
    if (progress) progress(data.size(), data.size());
    return Status::success();
}

// An entry file: entry k (1-based) at firstEntry + entrySize * (k - 1), its
// fields declared by layout(io, entry).
struct EntryFile {
    std::string name;  // "store": the file is "the store file", entry k is "Store entry k"
    std::size_t firstEntry = 0;
    std::size_t entrySize = 0;
    std::size_t position(std::size_t k) const { return firstEntry + entrySize * (k - 1); }
};

// Reads entries 1 to entryCount (at most kTableCapacity); an entry the end of the
// file cuts short ends the list with a warning.
template <class Entry>
void readEntries(const Bytes& data, std::size_t entryCount, const EntryFile& file, const std::string& fileName,
                 std::vector<Entry>& entries, ReadWarnings& warnings) {
    const ByteReader src(data);
    for (std::size_t k = 1; k <= entryCount && k <= kTableCapacity; ++k) {
        const std::size_t pos = file.position(k);
        Entry e;
        if (!readLayout(src, pos, e)) {
            warnings.push_back({fileName, pos,
                                "the " + file.name + " file ends before entry " + std::to_string(k) + " of " +
                                    std::to_string(entryCount) + "; only " + std::to_string(k - 1) +
                                    " entries are read"});
            break;
        }
        entries.push_back(e);
    }
}

// Writes every entry in place; fails, naming the entry, when one lies beyond the
// end of the file.
template <class Entry>
Status writeEntries(Bytes& data, const std::vector<Entry>& entries, const EntryFile& file) {
    for (std::size_t k = 1; k <= entries.size(); ++k) {
        Entry e = entries[k - 1];
        if (!writeLayout(data, file.position(k), e)) {
            std::string title = file.name;
            if (!title.empty() && title[0] >= 'a' && title[0] <= 'z')
                title[0] = static_cast<char>(title[0] - 'a' + 'A');
            return Status::failure(title + " entry " + std::to_string(k) + " lies beyond the end of the " + file.name +
                                   " file.");
        }
    }
    return Status::success();
}

}  // namespace tavrel
