// Walkers that show a record as JSON and set its fields from JSON, by the field
// names of the record's layout declaration (formats/layout.h). They ignore the
// offsets: what a record holds in memory is what they see. Hidden fields (raw
// bits behind decoded flags) are skipped; read-only fields are shown but refuse
// edits, since the kind's writer would never store them.
//
// JSON forms: integers are JSON integers; float32 is a JSON number with the
// shortest text that reads back to the same float32; money64 is a JSON string in
// the editor's form ("1234.5"); 8-bit text is a JSON string decoded from
// Windows-1252. Fixed arrays are JSON arrays, element 1 first; slot arrays are
// arrays of objects.
#pragma once

#include "formats/bytes.h"
#include "formats/layout.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace tavrel::data {

using Json = nlohmann::ordered_json;

// Bad input to the data command: one line naming the problem. The command exits
// with status 2 and writes nothing.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// money64 in the editor's text form: as many fraction digits as the value needs.
std::string moneyText(Money64 m);
// Reads that form back: an optional "-", digits, and at most four fraction
// digits after a ".". Nothing on failure.
std::optional<Money64> parseMoney(const std::string& text);

// One value to JSON.
template <class T>
Json toJson(const T& v);
Json floatJson(float f);
Json textJson(const std::string& raw8bit);

// One value from JSON; `what` names it in the message of a BadInput.
std::int64_t integerFromJson(const Json& j, std::int64_t min, std::int64_t max, const std::string& what);
float floatFromJson(const Json& j, const std::string& what);
Money64 moneyFromJson(const Json& j, const std::string& what);
// 8-bit text from a JSON string; a width > 0 is the most bytes the text may have.
std::string textFromJson(const Json& j, std::size_t width, const std::string& what);

template <class T>
T numberFromJson(const Json& j, const std::string& what) {
    if constexpr (std::is_same_v<T, float>) return floatFromJson(j, what);
    else if constexpr (std::is_same_v<T, Money64>) return moneyFromJson(j, what);
    else return static_cast<T>(integerFromJson(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), what));
}

template <class T>
Json toJson(const T& v) {
    if constexpr (std::is_same_v<T, float>) return floatJson(v);
    else if constexpr (std::is_same_v<T, Money64>) return moneyText(v);
    else if constexpr (std::is_same_v<T, std::string>) return textJson(v);
    else return static_cast<std::int64_t>(v);
}

template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

// Shows a record: each declared field becomes a member of one JSON object.
class JsonDumpIO {
public:
    Json& object() { return out_; }

    template <FileNumber T>
    void field(const char* name, std::size_t, T& v, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) out_[name] = toJson(v);
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t, std::array<T, N>& a, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) out_[name] = arrayJson(a);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun>, std::array<T, N>& a, unsigned flags = FieldDefault) {
        array(name, 0, a, flags);
    }
    // An array declared element by element is shown whole, once.
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t, std::array<T, N>& a, std::size_t, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden) && !out_.contains(name)) out_[name] = arrayJson(a);
    }
    void text(const char* name, std::size_t, std::size_t, std::string& s, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) out_[name] = textJson(s);
    }
    template <class E, std::size_t N, class F>
    void group(const char* name, std::size_t, std::size_t, std::array<E, N>& a, F&& f) {
        Json list = Json::array();
        for (E& e : a) {
            JsonDumpIO sub;
            f(sub, e);
            list.push_back(std::move(sub.out_));
        }
        out_[name] = std::move(list);
    }
    template <class T>
    void value(const char* name, T& v, unsigned flags = FieldDefault, std::size_t = 0) {
        if (flags & FieldHidden) return;
        if constexpr (IsStdArray<T>::value) out_[name] = arrayJson(v);
        else out_[name] = toJson(v);
    }

private:
    template <class T, std::size_t N>
    static Json arrayJson(const std::array<T, N>& a) {
        Json list = Json::array();
        for (const T& v : a) list.push_back(toJson(v));
        return list;
    }
    Json out_ = Json::object();
};
static_assert(LayoutWalker<JsonDumpIO>);

// Sets the fields that one JSON object names. Call finish() after the walk: a
// member that matched no field is an unknown field.
class JsonApplyIO {
public:
    JsonApplyIO(const Json& edit, std::string where, std::set<std::string> ignored = {})
        : edit_(edit), where_(std::move(where)), used_(std::move(ignored)) {
        if (!edit_.is_object()) throw BadInput(where_ + ": expected a JSON object");
    }

    template <FileNumber T>
    void field(const char* name, std::size_t, T& v, unsigned flags = FieldDefault) {
        if (const Json* j = take(name, flags, v)) v = numberFromJson<T>(*j, describe(name));
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t, std::array<T, N>& a, unsigned flags = FieldDefault) {
        if (const Json* j = take(name, flags, a)) setArray(name, *j, a, N);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun>, std::array<T, N>& a, unsigned flags = FieldDefault) {
        array(name, 0, a, flags);
    }
    // One element of an array declared element by element: only element i is
    // taken from the edit here; the other declarations take the others.
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t, std::array<T, N>& a, std::size_t i, unsigned flags = FieldDefault) {
        const Json* j = take(name, flags, a);
        if (!j) return;
        forEachElement(name, *j, N, [&](std::size_t k, const Json& e) {
            if (k == i) a[i] = numberFromJson<T>(e, describe(name) + " element " + std::to_string(i + 1));
        });
    }
    void text(const char* name, std::size_t, std::size_t width, std::string& s, unsigned flags = FieldDefault) {
        if (const Json* j = take(name, flags, s)) {
            s = textFromJson(*j, width, describe(name));
            s.resize(width, ' ');  // a shorter name is filled with blanks, as the editor stores it
        }
    }
    template <class E, std::size_t N, class F>
    void group(const char* name, std::size_t, std::size_t, std::array<E, N>& a, F&& f) {
        const Json* j = take(name);
        if (!j) return;
        forEachElement(name, *j, N, [&](std::size_t i, const Json& element) {
            JsonApplyIO sub(element, describe(name) + " slot " + std::to_string(i + 1));
            f(sub, a[i]);
            sub.finish();
        });
    }
    template <class T>
    void value(const char* name, T& v, unsigned flags = FieldDefault, std::size_t stored = 0) {
        const Json* j = take(name, flags, v);
        if (!j) return;
        if constexpr (IsStdArray<T>::value) setArray(name, *j, v, stored ? stored : v.size());
        else if constexpr (std::is_same_v<T, std::string>) v = textFromJson(*j, 0, describe(name));
        else v = numberFromJson<T>(*j, describe(name));
    }

    // Throws for the first member that no field took.
    void finish() const;

private:
    // The edit's value of the field `name`, or null when the edit leaves the
    // field alone: it does not name it, or names it with the value read (`now`
    // as a dump shows it), which is how a dump applied as it stands changes
    // nothing. A read-only field given another value is refused.
    template <class T>
    const Json* take(const char* name, unsigned flags, const T& v) {
        if (flags & FieldHidden) return nullptr;
        auto it = edit_.find(name);
        if (it == edit_.end()) return nullptr;
        return takeFound(name, flags, *it, *it == toJson(v));
    }
    // A slot array's member: its slots' fields compare their own values.
    const Json* take(const char* name) {
        auto it = edit_.find(name);
        return it == edit_.end() ? nullptr : takeFound(name, FieldDefault, *it, false);
    }
    // For an array: the value read is the whole array, or the elements an
    // object keyed by element numbers names.
    template <class T, std::size_t N>
    const Json* take(const char* name, unsigned flags, const std::array<T, N>& a) {
        if (flags & FieldHidden) return nullptr;
        auto it = edit_.find(name);
        if (it == edit_.end()) return nullptr;
        bool same = it->is_array() && it->size() == N;
        if (it->is_array()) {
            for (std::size_t i = 0; same && i < N; ++i) same = (*it)[i] == toJson(a[i]);
        } else if (it->is_object()) {
            same = true;
            for (auto e = it->begin(); same && e != it->end(); ++e) {
                std::size_t k = 0;
                const std::string& key = e.key();
                const auto res = std::from_chars(key.data(), key.data() + key.size(), k);
                same = res.ec == std::errc() && res.ptr == key.data() + key.size() && k >= 1 && k <= N &&
                       e.value() == toJson(a[k - 1]);
            }
        }
        return takeFound(name, flags, *it, same);
    }
    const Json* takeFound(const char* name, unsigned flags, const Json& given, bool same);
    std::string describe(const std::string& name) const { return where_ + " field \"" + name + "\""; }
    void forEachElement(const std::string& name, const Json& j, std::size_t n,
                        const std::function<void(std::size_t, const Json&)>& f) const;

    template <class T, std::size_t N>
    void setArray(const std::string& name, const Json& j, std::array<T, N>& a, std::size_t stored) {
        forEachElement(name, j, N, [&](std::size_t i, const Json& element) {
            const std::string what = describe(name) + " element " + std::to_string(i + 1);
            T v = numberFromJson<T>(element, what);
            if (i >= stored && !(v == a[i]))
                throw BadInput(what + " is not stored in this game version; it stays " + toJson(a[i]).dump());
            a[i] = v;
        });
    }

    const Json& edit_;
    std::string where_;
    std::set<std::string> used_;
};
static_assert(LayoutWalker<JsonApplyIO>);

}  // namespace tavrel::data
