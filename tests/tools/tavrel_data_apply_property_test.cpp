// The data command's apply, in process, on sample sets of every version: a
// random list of edits, each one value of one record (a number, an element of
// a list, a name), then the same edits in reverse order with the values they
// replaced, gives back every file's bytes. An edit apply refuses writes
// nothing; an edit it takes shows the value given in the next dump. A failure
// shrinks to the shortest list and prints its seed (RC_PARAMS="reproduce=...").
#include "kind.h"

#include "tests/formats/file_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tavrel::data {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::vector<std::uint8_t>>;

const bool shortRun = [] {
    setenv("RC_PARAMS", "max_success=40 max_size=20", 0);
    return true;
}();

struct Version {
    const char* option;
    GameVersion version;
};
const Version kVersions[] = {{"--game 1", {1, 1}}, {"--game 2 --game2-version 0", {2, 0}},
                             {"--game 2 --game2-version 1", {2, 1}}};

const fs::path& sampleSet(std::size_t v) {
    static std::map<std::size_t, test::TempDir> sets;
    auto [it, made] = sets.try_emplace(v);
    if (made) {
        const std::string cmd = std::string(TAVREL_SAMPLE_EXE) + " '" + it->second.path().string() + "' " +
                                kVersions[v].option + " >/dev/null";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("the sample set was not made");
    }
    return it->second.path();
}

Files files(const fs::path& dir) {
    Files out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) out[entry.path().filename().string()] = test::readBytes(entry.path());
    return out;
}

// Every number and text of a record, "index" left out, as JSON pointers. A
// character's age is kept in days and shown in whole years: its years given
// back store whole years of days, not the days read, so it has no old value to
// give back and is left out.
void leaves(const Json& value, const Json::json_pointer& at, std::vector<Json::json_pointer>& out) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (!(at.empty() && (it.key() == "index" || it.key() == "AgeYears")))
                leaves(it.value(), at / it.key(), out);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) leaves(value[i], at / i, out);
    } else if (value.is_number() || value.is_string()) {
        out.push_back(at);
    }
}

// One edit: a record, a value of it (both picked modulo what there is) and the new value.
struct Edit {
    unsigned record = 0, leaf = 0;
    long long number = 0;
    std::string text;
};

rc::Gen<Edit> anyEdit() {
    return rc::gen::build<Edit>(
        rc::gen::set(&Edit::record), rc::gen::set(&Edit::leaf),
        rc::gen::set(&Edit::number,
                     rc::gen::weightedOneOf<long long>({{3, rc::gen::inRange<long long>(-2, 300)},
                                                        {1, rc::gen::element<long long>(-1, 255, 256, 32767, 32768,
                                                                                        -32768, 65535, 2147483647LL,
                                                                                        -2147483648LL)}})),
        rc::gen::set(&Edit::text, rc::gen::container<std::string>(rc::gen::element('a', 'Z', 'o', ' ', '-', '1'))));
}

// Applies {"records": [record]} with the value at `leaf` replaced; whether apply took it.
bool applyOne(const DataKind& kind, const DataContext& ctx, Json record, const Json::json_pointer& leaf,
              const Json& value) {
    record[leaf] = value;
    Json edits = Json::object();
    edits["records"] = Json::array({record});
    ReadWarnings warnings;
    try {
        kind.apply(ctx, edits, warnings);
        return true;
    } catch (const BadInput& e) {
        RC_LOG() << "  refused: " << e.what() << "\n";
        return false;
    }
}

RC_GTEST_PROP(DataApplyProperty, EditsThenTheirOldValuesGiveBackTheBytes, ()) {
    const std::size_t v = *rc::gen::inRange<std::size_t>(0, std::size(kVersions));
    std::vector<const DataKind*> kinds;
    for (const DataKind* k : allKinds())
        if (k->apply && !(kVersions[v].version.isGameI() && k->name.find("description") != std::string::npos))
            kinds.push_back(k);
    RC_PRE(!kinds.empty());
    const DataKind& kind = **rc::gen::elementOf(kinds);
    const auto edits = *rc::gen::container<std::vector<Edit>>(anyEdit());
    RC_LOG() << kVersions[v].option << " " << kind.name << "\n";

    test::TempDir dir;
    for (const auto& entry : fs::directory_iterator(sampleSet(v)))
        fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    const DataContext ctx{dir.path(), kVersions[v].version};
    const Files original = files(dir.path());
    ReadWarnings warnings;
    auto dump = [&] { return kind.dump(ctx, warnings)["records"]; };

    struct Done {
        std::size_t record;
        Json::json_pointer leaf;
        Json old;
    };
    std::vector<Done> done;
    for (const Edit& e : edits) {
        const Json records = dump();
        if (records.empty()) break;
        const std::size_t r = e.record % records.size();
        std::vector<Json::json_pointer> all;
        leaves(records[r], Json::json_pointer(), all);
        if (all.empty()) continue;
        const Json::json_pointer leaf = all[e.leaf % all.size()];
        const Json& old = records[r][leaf];
        const Json value = old.is_string() ? Json(e.text)
                           : old.is_number_float() ? Json(double(e.number) / 4)
                                                   : Json(e.number);
        RC_LOG() << "record " << r + 1 << " " << leaf.to_string() << " = " << value.dump() << "\n";
        const Files before = files(dir.path());
        if (applyOne(kind, ctx, records[r], leaf, value)) {
            const Json now = dump();
            RC_ASSERT(now.size() == records.size());
            if (value.is_number_integer()) RC_ASSERT(now[r][leaf] == value);
            done.push_back({r, leaf, old});
        } else {
            RC_ASSERT(files(dir.path()) == before);
        }
    }
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        const Json records = dump();
        RC_LOG() << "back: record " << it->record + 1 << " " << it->leaf.to_string() << " = " << it->old.dump()
                 << "\n";
        RC_ASSERT(applyOne(kind, ctx, records[it->record], it->leaf, it->old));
    }
    const Files after = files(dir.path());
    for (const auto& [name, bytes] : original)
        if (after.at(name) != bytes) RC_FAIL(name + " differs from the original");
}

}  // namespace
}  // namespace tavrel::data

namespace tavrel::data {
namespace {

// A 0/1 flag given another number was taken without a word and written as 0.
// Now it is refused with the record and the flag named, and nothing is written;
// 0 and 1 still go through.
TEST(DataApplyFlags, AFlagOtherThanZeroOrOneIsRefusedAndWritesNothing) {
    struct Case {
        std::size_t version;
        const char* kind;
        const char* field;
        std::size_t element;
        int value;
        bool refused;
    };
    const Case cases[] = {
        {0, "items", "AllowedGuilds", 0, 255, true},  {1, "items", "AllowedGuilds", 11, 2, true},
        {0, "items", "AllowedGuilds", 3, -1, true},   {0, "items", "Specials", 5, 2, true},
        {0, "monsters", "Spells", 22, 3, true},       {0, "monsters", "Specials", 19, -2, true},
        {0, "items", "AllowedGuilds", 0, 1, false},   {0, "monsters", "Spells", 0, 1, false},
        {2, "items", "AllowedGuilds", 5, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.field + " " + std::to_string(c.value));
        test::TempDir dir;
        for (const auto& entry : fs::directory_iterator(sampleSet(c.version)))
            fs::copy_file(entry.path(), dir.path() / entry.path().filename());
        const DataContext ctx{dir.path(), kVersions[c.version].version};
        const DataKind& kind = *findKind(c.kind);
        ReadWarnings warnings;
        const Json record = kind.dump(ctx, warnings)["records"][1];
        const Json was = record[c.field][c.element];
        const Files before = files(dir.path());
        Json edited = record;
        edited[c.field][c.element] = c.value;
        const Json edits = {{"records", Json::array({edited})}};
        if (c.refused) {
            try {
                kind.apply(ctx, edits, warnings);
                ADD_FAILURE() << "taken";
            } catch (const BadInput& e) {
                EXPECT_EQ(std::string(e.what()), std::string("record 2: ") + c.field + "[" +
                                                     std::to_string(c.element + 1) + "] is a 0/1 flag, got " +
                                                     (was.is_number_float() ? Json(double(c.value)) : Json(c.value)).dump());
            }
            EXPECT_TRUE(files(dir.path()) == before);
        } else {
            kind.apply(ctx, edits, warnings);
            EXPECT_EQ(kind.dump(ctx, warnings)["records"][1][c.field][c.element], c.value);
            EXPECT_EQ(was == Json(c.value), files(dir.path()) == before);
        }
    }
}

}  // namespace
}  // namespace tavrel::data
