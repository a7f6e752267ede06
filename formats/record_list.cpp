/*
 * Reads the NameLength that begins each record of a record list and decides whether the list goes
 * on. Bytes the data cannot hold, a negative value, or, in Tavrel I, a value over the record's
 * room each end the list with a warning at that position.
 */
#include "formats/record_list.h"

namespace tavrel {

bool readRecordNameLength(const ByteReader& src, const GameVersion& v, std::size_t pos, std::size_t gameIMaxName,
                          const std::string& fileName, ReadWarnings& warnings, std::int16_t& length) {
    auto n = src.at<std::int16_t>(pos);
    if (!n) {
        // A position past the end of the data ends the list with no warning.
        if (pos <= src.size())
            warnings.push_back({fileName, pos, "the file ends inside a record's name length; the list ends here"});
        return false;
    }
    length = *n;
    if (length == 0) return false;
    if (length < 0) {
        warnings.push_back({fileName, pos, "negative name length " + std::to_string(length) + "; the list ends here"});
        return false;
    }
    if (v.isGameI() && static_cast<std::size_t>(length) > gameIMaxName) {
        warnings.push_back({fileName, pos,
                            "name length " + std::to_string(length) + " is longer than a record's " +
                                std::to_string(gameIMaxName) + " bytes of room; the list ends here"});
        return false;
    }
    return true;
}

}  // namespace tavrel
