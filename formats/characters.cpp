/*
 * Reads and writes the character file's bytes. The slot count follows from the file's length
 * alone. readCharacters fills one CharacterRecord per whole slot through readLayout and derives
 * AgeYears from AgeDays. writeCharacters puts the count back and then each record through
 * writeCharacterSlot, which alone decides how the age is stored. loadCharacters and saveCharacters
 * wrap these around the file on disk, the save patching it in place, while readCharacterSlotNames
 * and copyCharacterSlot work on raw slot bytes for transfers and never decode a record.
 */
#include "formats/characters.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tavrel {

std::size_t characterSlotCount(std::size_t fileLength) {
    const std::size_t header = kFirstCharacterPosition - 1;
    if (fileLength <= header) return 0;
    const std::size_t rest = fileLength - header;
    // For a length of 14500 the rest is 8700: 3 whole slots and no remainder. For 15950 the rest
    // is 10150: 3 whole slots and 1450 over, a half with an odd whole, so 4. For 13050 the rest is
    // 7250: 2 whole slots and the same half, which stays 2. A slot counted by rounding up is one
    // the file ends inside.
    std::size_t whole = rest / kCharacterSlotSize;
    const std::size_t remainder = rest % kCharacterSlotSize;
    // 2900 is even, so a remainder of exactly 1450 is a half.
    if (remainder * 2 > kCharacterSlotSize || (remainder * 2 == kCharacterSlotSize && whole % 2 == 1)) ++whole;
    return whole;
}

float ageYearsFromDays(float days) {
    // For example, 730.5 days rounds to 730 and 729.5 days rounds to 730, both giving 2 years,
    // while 364.6 days rounds to 365 and gives 1.
    const double rounded = std::nearbyint(static_cast<double>(days));  // the default mode rounds a half to even
    return static_cast<float>(std::trunc(rounded / 365.0));
}

std::string characterRosterText(const CharacterRecord& r) {
    // Only exactly 30 blanks counts as deleted. Any other name loses its trailing blanks, and a
    // name with no non-blank byte but some other length is returned unchanged.
    if (r.Name == std::string(kCharacterNameWidth, ' ')) return "<deleted or un-named>";
    const auto end = r.Name.find_last_not_of(' ');
    return end == std::string::npos ? r.Name : r.Name.substr(0, end + 1);
}

CharacterFile readCharacters(const Bytes& data, const std::string& fileName, const Progress& progress) {
    CharacterFile file;
    const ByteReader src(data);
    // A file too short for the two bytes at 2901 leaves hasCharacterCount false, and
    // writeCharacters then leaves that position untouched.
    if (auto count = src.at<std::int16_t>(kCharacterCountPosition)) {
        file.CharacterCount = *count;
        file.hasCharacterCount = true;
    }
    std::size_t slots = characterSlotCount(data.size());
    if (slots > kTableCapacity) {
        // The warning's position is the first byte of the first slot left out.
        file.warnings.push_back({fileName, kFirstCharacterPosition + kCharacterSlotSize * kTableCapacity,
                                 "the file has " + std::to_string(slots) + " character slots; only the first " +
                                     std::to_string(kTableCapacity) + " are read"});
        slots = kTableCapacity;
    }
    file.records.reserve(slots);
    for (std::size_t n = 1; n <= slots; ++n) {
        const std::size_t pos = kFirstCharacterPosition + kCharacterSlotSize * (n - 1);
        if (progress) progress(n - 1, slots);
        // Only the last counted slot can fail here, the one the rounding added. The loop stops
        // there, so records and SlotCount hold whole slots only and a save never writes into the
        // cut-short slot.
        if (!src.has(pos, kCharacterSlotSize)) {
            file.warnings.push_back({fileName, pos,
                                     "character slot " + std::to_string(n) +
                                         " is cut short by the end of the file; it is left out and kept as it is"});
            break;
        }
        CharacterRecord& r = file.records.emplace_back();  // read in place: a record is 5 KB
        readLayout(src, pos, r);
        // Deriving AgeYears here lets writeCharacterSlot tell a changed age by comparing it with a
        // fresh derivation from AgeDays.
        r.AgeYears = ageYearsFromDays(r.AgeDays);
    }
    file.SlotCount = file.records.size();
    if (progress) progress(slots, slots);
    return file;
}

Status loadCharacters(const std::filesystem::path& path, CharacterFile& out, const Progress& progress) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readCharacters(data, fileName, progress);
    });
}

Status writeCharacters(Bytes& data, const CharacterFile& file, const Progress& progress) {
    ByteWriter out(data);
    // The count is written only when it was read. A put that fails means the file is shorter than
    // 2902 bytes.
    if (file.hasCharacterCount && !out.put<std::int16_t>(kCharacterCountPosition, file.CharacterCount))
        return Status::failure("The character file is too short to hold the character count.");
    const std::size_t total = file.records.size();
    for (std::size_t n = 1; n <= total; ++n) {
        if (progress) progress(n - 1, total);
        // The first failing slot stops the loop; the slots before it are already written into
        // data.
        if (Status s = writeCharacterSlot(data, file, n); !s) return s;
    }
    if (progress) progress(total, total);
    return Status::success();
}

Status writeCharacterSlot(Bytes& data, const CharacterFile& file, std::size_t n) {
    ByteWriter out(data);
    // The record is copied so AgeDays can be replaced for the write without touching the table.
    // With 10000 days read, AgeYears is 27: left at 27, the 10000 is written back with its extra
    // 145 days; set to 30, AgeDays becomes 10950. Comparing bit patterns makes a change between 0
    // and -0 count too.
    CharacterRecord r = file.records.at(n - 1);
    // Keep the days beyond the last whole year unless the age was changed.
    if (std::bit_cast<std::uint32_t>(r.AgeYears) != std::bit_cast<std::uint32_t>(ageYearsFromDays(r.AgeDays)))
        r.AgeDays = r.AgeYears * 365.0f;
    const std::size_t pos = kFirstCharacterPosition + kCharacterSlotSize * (n - 1);
    if (!out.has(pos, kCharacterSlotSize) || !writeLayout(data, pos, r))
        return Status::failure("Character slot " + std::to_string(n) + " lies beyond the end of the character file.");
    return Status::success();
}

Status saveCharacters(const std::filesystem::path& path, const CharacterFile& file, const Progress& progress) {
    return patchFile(path, [&](Bytes& data) { return writeCharacters(data, file, progress); });
}

CharacterSlotNames readCharacterSlotNames(const Bytes& data, const std::string& fileName) {
    CharacterSlotNames out;
    std::size_t slots = characterSlotCount(data.size());
    if (slots > kTableCapacity) {
        out.warnings.push_back({fileName, kFirstCharacterPosition + kCharacterSlotSize * kTableCapacity,
                                "the file has " + std::to_string(slots) + " character slots; only the first " +
                                    std::to_string(kTableCapacity) + " are listed"});
        slots = kTableCapacity;
    }
    out.names.reserve(slots);
    for (std::size_t n = 1; n <= slots; ++n) {
        // start is the 0-based index of the slot's first byte. Name bytes past the file's end stay
        // blanks, so a slot the file ends inside still gets a 30-byte name.
        const std::size_t start = kFirstCharacterPosition - 1 + kCharacterSlotSize * (n - 1);
        std::string name(kCharacterNameWidth, ' ');
        for (std::size_t i = 0; i < kCharacterNameWidth && start + i < data.size(); ++i)
            name[i] = static_cast<char>(data[start + i]);
        out.names.push_back(std::move(name));
    }
    return out;
}

Status copyCharacterSlot(const Bytes& source, std::size_t from, Bytes& destination, std::size_t to,
                         const std::string& sourceName, const std::string& destinationName) {
    auto whole = [](const Bytes& data, std::size_t slot, const std::string& name) -> Status {
        // end is the 0-based index just past the slot, which equals the 1-based position of the
        // slot's last byte. Slot 1 ends at byte 8700, so a file of 8699 bytes fails. Slot 0 is
        // refused because the copy below would start at slot -1.
        const std::size_t end = kFirstCharacterPosition - 1 + kCharacterSlotSize * slot;
        if (slot == 0 || end > data.size())
            return Status::failure("Character slot " + std::to_string(slot) + " does not lie whole in " + name +
                                   ": the file ends at byte " + std::to_string(data.size()) + ", the slot at byte " +
                                   std::to_string(end) + ".");
        return Status::success();
    };
    // Both slots are checked before any byte moves, so a failure leaves destination as it was.
    if (Status s = whole(source, from, sourceName); !s) return s;
    if (Status s = whole(destination, to, destinationName); !s) return s;
    const auto first = source.begin() + static_cast<std::ptrdiff_t>(kFirstCharacterPosition - 1 + kCharacterSlotSize * (from - 1));
    std::copy(first, first + static_cast<std::ptrdiff_t>(kCharacterSlotSize),
              destination.begin() + static_cast<std::ptrdiff_t>(kFirstCharacterPosition - 1 + kCharacterSlotSize * (to - 1)));
    return Status::success();
}

}  // namespace tavrel
