// Writes a dump's JSON text as the records are walked, without building the
// document in memory. The text is what nlohmann's dump(2) gives for the same
// document: two-space indentation, "key": value, [] and {} for empty arrays and
// objects, numbers and escapes in its forms, so both paths print the same bytes.
#pragma once

#include "json_walker.h"

#include "formats/text.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::data {

// JSON text into a buffer that is handed to a FILE* whenever it grows past a
// chunk (or to nothing: the text stays in text() for the caller). Values are
// written straight into the buffer: a record of a hundred numbers costs no
// allocation.
class JsonStream {
public:
    explicit JsonStream(std::FILE* out = nullptr) : out_(out) { buf_.resize(kChunk + kSlack); }
    ~JsonStream() { flush(); }
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    // Members of the current object (key given) or elements of the current array
    // (key null).
    void beginObject(const char* key = nullptr) { open(key, '{'); }
    void beginArray(const char* key = nullptr) { open(key, '['); }
    void end();
    void null(const char* key) {
        start(key);
        put("null", 4);
    }
    void integer(const char* key, std::int64_t v);
    void number(const char* key, double v);
    // A float as toJson shows it: the shortest text that reads back to it, as a
    // double, or null.
    void floatNumber(const char* key, float v);
    void string(const char* key, std::string_view utf8);
    // A value of any kind toJson takes, in toJson's form.
    template <class T>
    void value(const char* key, const T& v);
    // A small document built in memory, e.g. the file-level values.
    void json(const char* key, const Json& j);

    // Writes what is buffered to the FILE*; false when writing failed.
    bool flush();
    // The text when no FILE* was given.
    std::string text() const { return std::string(buf_.data(), len_); }

private:
    static constexpr std::size_t kChunk = 1 << 18;
    static constexpr std::size_t kSlack = 4096;
    // Room for n more bytes at the end of the text.
    [[gnu::always_inline]] char* room(std::size_t n) {
        if (buf_.size() - len_ < n) grow(n);
        return buf_.data() + len_;
    }
    void grow(std::size_t n);
    [[gnu::always_inline]] void put(const char* p, std::size_t n) {
        if (n == 0) return;  // p may be null then
        std::memcpy(room(n), p, n);
        len_ += n;
    }
    [[gnu::always_inline]] void put(char c) {
        *room(1) = c;
        ++len_;
    }
    void start(const char* key);
    void keyText(const char* key);
    void escaped(std::string_view utf8);
    void open(const char* key, char bracket);
    void newline(std::size_t depth);
    void maybeFlush() {
        if (out_ && len_ >= kChunk) flush();
    }

    std::FILE* out_;
    std::string buf_;      // storage; the text is its first len_ bytes
    std::size_t len_ = 0;
    bool failed_ = false;
    // Per open container: its closing bracket and whether it holds anything yet.
    struct Level {
        char close;
        bool any;
    };
    std::vector<Level> stack_;
    // The text of recent floats by their bits: a file's floats take few values.
    struct FloatText {
        std::uint32_t bits = 0;
        std::uint8_t length = 0;  // 0: empty slot
        char text[31];
    };
    std::array<FloatText, 64> floatTexts_{};
    // The escaped text of recent keys, `"Name": `, found by the key's address
    // and checked against the key's own text (an address may be reused): a
    // record's keys are the same few literals over and over.
    struct KeyText {
        const char* key = nullptr;
        char raw[40];  // the key, with its terminating zero
        std::uint8_t length = 0;
        char text[46];
    };
    std::array<KeyText, 128> keyTexts_{};
};

template <class T>
void JsonStream::value(const char* key, const T& v) {
    if constexpr (std::is_same_v<T, float>) {
        floatNumber(key, v);
    } else if constexpr (std::is_same_v<T, Money64>) {
        string(key, moneyText(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
        string(key, cp1252ToUtf8(v));
    } else {
        integer(key, static_cast<std::int64_t>(v));
    }
}

// Shows a record by its layout declaration, as JsonDumpIO does, straight into a
// stream: the record becomes one object of the stream's current array.
class JsonStreamIO {
public:
    explicit JsonStreamIO(JsonStream& out, const char* key = nullptr) : out_(out) { out_.beginObject(key); }
    ~JsonStreamIO() { out_.end(); }
    JsonStreamIO(const JsonStreamIO&) = delete;
    JsonStreamIO& operator=(const JsonStreamIO&) = delete;

    template <FileNumber T>
    void field(const char* name, std::size_t, T& v, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) out_.value(name, v);
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t, std::array<T, N>& a, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) arrayOut(name, a);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun>, std::array<T, N>& a, unsigned flags = FieldDefault) {
        array(name, 0, a, flags);
    }
    // An array declared element by element is shown whole, where its first
    // element is declared.
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t, std::array<T, N>& a, std::size_t, unsigned flags = FieldDefault) {
        if (flags & FieldHidden) return;
        for (const char* seen : elementArrays_)
            if (std::string_view(seen) == name) return;
        elementArrays_.push_back(name);
        arrayOut(name, a);
    }
    void text(const char* name, std::size_t, std::size_t, std::string& s, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) out_.value(name, s);
    }
    template <class E, std::size_t N, class F>
    void group(const char* name, std::size_t, std::size_t, std::array<E, N>& a, F&& f) {
        out_.beginArray(name);
        for (E& e : a) {
            JsonStreamIO sub(out_);
            f(sub, e);
        }
        out_.end();
    }
    template <class T>
    void value(const char* name, T& v, unsigned flags = FieldDefault, std::size_t = 0) {
        if (flags & FieldHidden) return;
        if constexpr (IsStdArray<T>::value) arrayOut(name, v);
        else out_.value(name, v);
    }

private:
    template <class T, std::size_t N>
    void arrayOut(const char* name, const std::array<T, N>& a) {
        out_.beginArray(name);
        for (const T& v : a) out_.value(nullptr, v);
        out_.end();
    }
    JsonStream& out_;
    std::vector<const char*> elementArrays_;
};
static_assert(LayoutWalker<JsonStreamIO>);

}  // namespace tavrel::data
