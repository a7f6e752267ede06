#include "json_stream.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tavrel::data {

void JsonStream::newline(std::size_t depth) {
    static constexpr char kSpaces[] = "\n                                                                ";
    const std::size_t n = 1 + 2 * depth;
    if (n < sizeof kSpaces) buf_.append(kSpaces, n);
    else {
        buf_ += '\n';
        buf_.append(2 * depth, ' ');
    }
}

void JsonStream::start(const char* key) {
    if (!stack_.empty()) {
        Level& level = stack_.back();
        if (level.any) buf_ += ',';
        level.any = true;
        newline(stack_.size());
    }
    if (key) {
        escaped(key);
        buf_ += ": ";
    }
}

void JsonStream::open(const char* key, char bracket) {
    start(key);
    buf_ += bracket;
    stack_.push_back({bracket == '{' ? '}' : ']', false});
}

void JsonStream::end() {
    const Level level = stack_.back();
    stack_.pop_back();
    if (level.any) newline(stack_.size());
    buf_ += level.close;
    maybeFlush();
}

void JsonStream::integer(const char* key, std::int64_t v) {
    start(key);
    char digits[24];
    const auto res = std::to_chars(digits, digits + sizeof digits, v);
    buf_.append(digits, res.ptr);
}

void JsonStream::number(const char* key, double v) {
    if (!std::isfinite(v)) return null(key);
    start(key);
    char digits[64];
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, v);
    buf_.append(digits, end);
}

// Escapes as the JSON library's dump does without ensure_ascii: the two
// characters that must be escaped, the control characters by their short forms
// or \u00xx, everything else (UTF-8 included) as it is.
void JsonStream::escaped(std::string_view utf8) {
    // The bytes that need an escape: the control characters, '"' and '\\'.
    static constexpr auto kEscape = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 0x20; ++c) t[c] = true;
        t['"'] = t['\\'] = true;
        return t;
    }();
    buf_ += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (!kEscape[c]) continue;
        buf_.append(utf8.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"': buf_ += "\\\""; break;
        case '\\': buf_ += "\\\\"; break;
        case '\b': buf_ += "\\b"; break;
        case '\t': buf_ += "\\t"; break;
        case '\n': buf_ += "\\n"; break;
        case '\f': buf_ += "\\f"; break;
        case '\r': buf_ += "\\r"; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            buf_ += "\\u00";
            buf_ += hex[c >> 4];
            buf_ += hex[c & 15];
        }
        }
    }
    buf_.append(utf8.substr(plain));
    buf_ += '"';
}

void JsonStream::string(const char* key, std::string_view utf8) {
    start(key);
    escaped(utf8);
}

void JsonStream::json(const char* key, const Json& j) {
    if (j.is_object() || j.is_array()) {
        open(key, j.is_object() ? '{' : '[');
        if (j.is_object())
            for (auto it = j.begin(); it != j.end(); ++it) json(it.key().c_str(), it.value());
        else
            for (const Json& e : j) json(nullptr, e);
        end();
    } else if (j.is_string()) {
        string(key, j.get_ref<const std::string&>());
    } else if (j.is_number_float()) {
        number(key, j.get<double>());
    } else if (j.is_number_unsigned()) {
        start(key);
        buf_ += std::to_string(j.get<std::uint64_t>());
    } else if (j.is_number_integer()) {
        integer(key, j.get<std::int64_t>());
    } else {
        start(key);
        buf_ += j.dump();  // null and booleans
    }
}

bool JsonStream::flush() {
    if (!out_ || buf_.empty()) return !failed_;
    if (std::fwrite(buf_.data(), 1, buf_.size(), out_) != buf_.size()) failed_ = true;
    buf_.clear();
    return !failed_;
}

}  // namespace tavrel::data
