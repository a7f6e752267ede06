// The streamed dump against the document built in memory: for every kind, on
// the usual, the worst and the full sample sets and on the same files with
// bytes scattered at random (odd names, NaN floats, control characters, cut
// lists), the streamed text must be the in-memory document's dump(2), byte for
// byte; and the streamed CSV must be the rows the records' cells make, one
// cell at a time, as apply --csv sees them.
#include "csv_walker.h"
#include "json_stream.h"
#include "kind.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tavrel::data {
namespace {

using tavrel::test::TempDir;

// The CSV dump as written for the command.
std::string csvStreamed(const DumpSource& source) {
    std::string out;
    const bool written = writeCsvDump(source, [&](std::string_view text) {
        out += text;
        return true;
    });
    EXPECT_TRUE(written);
    return out;
}

// The same rows made from each record's cells (the columns and values apply
// --csv compares with), one row at a time.
std::string csvFromCells(const DumpSource& source) {
    std::vector<std::string> cells{"index"};
    CsvRecordIO blank;
    source.csvColumns(blank);
    for (const CsvCell& c : blank.cells()) cells.push_back(c.column);
    std::string out = csvRow(cells);
    for (std::size_t i = 0; i < source.recordCount; ++i) {
        CsvRecordIO io;
        source.csvRecord(i, io);
        cells.assign(1, std::to_string(i + 1));
        for (const CsvCell& c : io.cells()) cells.push_back(c.text);
        out += csvRow(cells);
    }
    return out;
}

std::string streamed(const DumpSource& source) {
    JsonStream out;
    EXPECT_TRUE(writeDump(source, out));
    return out.text();
}

// Every value form a record shows, through both paths.
TEST(JsonStream, ValuesAreWrittenAsTheDocumentDumpWritesThem) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> floats{0.0f, -0.0f, 1.0f, 3.0f, 0.1f, 1.5f, -2.25f, 1e-7f, 123456789.0f, 1e20f,
                                    std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                                    std::nanf(""), inf, -inf};
    std::string everyByte;
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
    const std::vector<std::string> texts{"", "Giant Rat", "quote \" back \\ slash", "\r\n\t\b\f\x01\x1f\x7f",
                                         everyByte, std::string("nul\0inside", 10)};
    const std::vector<std::int64_t> integers{0, -1, 255, -32768, 32767, std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max()};
    const std::vector<Money64> money{Money64{0}, Money64{12345}, Money64{-10000}, Money64{std::numeric_limits<std::int64_t>::min()}};

    Json doc = Json::object();
    JsonStream out;
    out.beginObject();
    auto both = [&](const char* key, const auto& values) {
        Json list = Json::array();
        out.beginArray(key);
        for (const auto& v : values) {
            list.push_back(toJson(v));
            out.value(nullptr, v);
        }
        out.end();
        doc[key] = std::move(list);
    };
    both("floats", floats);
    both("texts", texts);
    both("integers", integers);
    both("money", money);
    both("none", std::vector<int>{});
    out.beginArray("objects");
    Json objects = Json::array();
    for (int n = 0; n < 2; ++n) {
        out.beginObject();
        Json o = Json::object();
        if (n == 1) {
            out.value("Name", texts[2]);
            o["Name"] = toJson(texts[2]);
        }
        out.end();
        objects.push_back(std::move(o));
    }
    out.end();
    doc["objects"] = std::move(objects);
    out.json("head", Json{{"kind", "x"}, {"n", 3}, {"u", 18446744073709551615u}, {"d", 2.5}, {"b", true}, {"z", nullptr}});
    doc["head"] = Json{{"kind", "x"}, {"n", 3}, {"u", 18446744073709551615u}, {"d", 2.5}, {"b", true}, {"z", nullptr}};
    out.end();
    EXPECT_EQ(out.text(), doc.dump(2));
}

// Keys are remembered by their address for speed; a key held in memory that is
// reused for another name must still be written as it reads now.
TEST(JsonStream, AKeyWhoseMemoryIsReusedIsWrittenAsItReadsNow) {
    char key[40];
    JsonStream out;
    out.beginObject();
    for (const char* name : {"Alpha", "Beta", "Alphabet", "A\"q", "Alpha"}) {
        std::strcpy(key, name);
        out.integer(key, 1);
    }
    out.end();
    EXPECT_EQ(out.text(), "{\n  \"Alpha\": 1,\n  \"Beta\": 1,\n  \"Alphabet\": 1,\n  \"A\\\"q\": 1,\n  \"Alpha\": 1\n}");
}

// Text is scanned eight bytes at a time: a character to escape is found
// wherever it falls, first, last, or between two words.
TEST(JsonStream, ACharacterToEscapeAtEveryPlaceOfAText) {
    for (const char special : {'"', '\\', '\n', '\x1f', '\x01'})
        for (std::size_t length = 1; length <= 19; ++length)
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'x');
                text[at] = special;
                if (at + 1 < length) text[at + 1] = ' ';  // 0x20 needs no escape
                JsonStream out;
                out.string(nullptr, text);
                EXPECT_EQ(out.text(), Json(text).dump()) << int(special) << " " << length << " " << at;
            }
}

struct Version {
    const char* label;
    std::vector<std::string> args;
    GameVersion version;
};

class DumpStream : public ::testing::TestWithParam<Version> {
protected:
    void SetUp() override { makeSet("--full"); }
    // A sample set of this version in the test's directory (`option`: --full,
    // --worst or none).
    void makeSet(const std::string& option) {
        std::filesystem::remove_all(dir_.path());
        std::string cmd = std::string(TAVREL_SAMPLE_EXE) + " '" + dir_.path().string() + "' " + option;
        for (const auto& a : GetParam().args) cmd += " " + a;
        ASSERT_EQ(std::system((cmd + " >/dev/null").c_str()), 0);
    }
    // Every kind of this version, streamed and built whole, as JSON and as CSV.
    void expectBothPathsAgree() {
        const DataContext ctx{dir_.path(), GetParam().version};
        for (const DataKind* kind : allKinds()) {
            if (ctx.version.isGameI() && kind->name.find("description") != std::string::npos) continue;
            SCOPED_TRACE(kind->name);
            ReadWarnings first, second;
            const DumpSource source = kind->source(ctx, first);
            const std::string text = streamed(source);
            EXPECT_EQ(text, dumpDocument(kind->source(ctx, second)).dump(2));
            EXPECT_EQ(text, kind->dump(ctx, second).dump(2));
            const std::string csv = csvStreamed(source);
            EXPECT_EQ(csv, csvFromCells(source));
        }
    }
    TempDir dir_;
};

TEST_P(DumpStream, EveryKindStreamsTheDocumentOfAFullSet) { expectBothPathsAgree(); }

TEST_P(DumpStream, EveryKindStreamsTheDocumentOfTheUsualAndTheWorstSets) {
    for (const char* option : {"", "--worst"}) {
        SCOPED_TRACE(option);
        makeSet(option);
        expectBothPathsAgree();
    }
}

// One byte in twenty replaced by an arbitrary one, in every file: names take
// control characters and bytes above 127, floats become NaN or infinite,
// counts and name lengths cut the lists short.
TEST_P(DumpStream, EveryKindStreamsTheDocumentOfDamagedFiles) {
    std::mt19937 rng(7);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        std::vector<std::uint8_t> b = tavrel::test::readBytes(entry.path());
        for (auto& x : b)
            if (std::uniform_int_distribution<int>(1, 20)(rng) == 1)
                x = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng));
        tavrel::test::writeBytes(entry.path(), b);
    }
    expectBothPathsAgree();
}

INSTANTIATE_TEST_SUITE_P(, DumpStream,
                         ::testing::Values(Version{"GameI", {"--game", "1"}, {1, 1}},
                                           Version{"GameII0", {"--game", "2", "--game2-version", "0"}, {2, 0}},
                                           Version{"GameII1", {"--game", "2"}, {2, 1}}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tavrel::data
