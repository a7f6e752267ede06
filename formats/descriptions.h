// The description files of Tavrel II: tdata19.tvl (monsters), tdata20.tvl (items)
// and tdata31.tvl (spells).
//
// Position 1: the entry count N (int16); position 3: N int32 block positions, the
// index; then the text blocks, each an int16 length and that many bytes of 8-bit
// text. A record's DescriptionNumber d names entry d + 1, whose index value stands
// at position 3 + 4d.
//
// Every reader here takes each block from the position the index gives, so a file
// whose blocks are not contiguous or not in entry order still reads each text
// under its own entry. The spell editor reads tdata31.tvl with
// DescriptionFileReader too, so it shows the same text as the customiser. The writer lays the blocks out contiguously in entry order
// and rewrites the index to match.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/layout.h"
#include "formats/read_warning.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

struct DescriptionEntry {
    std::int32_t Position = 0;  // the block's position as the index gave it
    std::int16_t Length = 0;    // number of characters of Text
    std::string Text;           // raw 8-bit bytes

    bool operator==(const DescriptionEntry&) const = default;
};

inline constexpr std::size_t kDescriptionTableSize = 1000;
inline constexpr std::size_t kDescriptionMaxLength = 32767;

// An entry as the walkers by field name see it: where its block stood and how
// long its text is follow from the file's layout, so only the text can be set
// (the writer computes both again).
template <class IO>
void layout(IO& io, DescriptionEntry& e) {
    io.value("Position", e.Position, FieldReadOnly);
    io.value("Length", e.Length, FieldReadOnly);
    io.value("Text", e.Text);
}

struct DescriptionTable {
    std::int16_t Count = 0;  // N as it stands in the file
    std::vector<DescriptionEntry> entries;  // entry 1 (DescriptionNumber 0) is entries[0]
    // The bytes after the last text block, as read; a rewrite keeps them after the
    // new last block.
    Bytes TrailingBytes;
    // False when the file could not be read whole (see warnings): rewriting it
    // would lose what was not read, so the writer refuses it.
    bool complete = false;
    ReadWarnings warnings;
};

// Reads the whole file into the table. Fails only when the file cannot be read.
Status DescriptionFileReader(const std::filesystem::path& path, DescriptionTable& table);
// The same on the file's bytes; `file` names the file in warnings.
void readDescriptions(const Bytes& data, DescriptionTable& table, const std::filesystem::path& file);

// The bytes DescriptionFileWriter would save: N, the index, the blocks in entry
// order, then the trailing bytes. Fails for a table that was not read whole, whose
// entry count is not N, or whose text is longer than 32767 characters or does not
// match its Length.
Status buildDescriptionFile(const DescriptionTable& table, Bytes& out, const std::string& fileName);

// Rewrites the whole file from the table, atomically.
Status DescriptionFileWriter(const std::filesystem::path& path, const DescriptionTable& table);

// Sets an entry's text and its length together.
void setDescriptionText(DescriptionEntry& entry, std::string text);

// The text of DescriptionNumber d, fetched straight from the file. Fails with a
// message when the file cannot be read, d is not one of its entries, or the
// index or the block is damaged.
Status DescriptionLookup(const std::filesystem::path& path, int d, std::string& text);

}  // namespace tavrel
