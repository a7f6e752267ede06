/*
 * Applies one formula to a chosen field of every record of a table, storing each result the way
 * that field's window box would. setCommand gives kind.edit a RecordEditor callback. On the first
 * record the callback resolves the Targets and compiles both Formulas; these are reused for every
 * later record. For each record it loads the record's numbers into the formulas and wraps a local
 * copy of each target field in a fields::Target, so the box's rule shows and commits the value.
 * What the rule stores becomes a FieldEdit plus a diff line; counts of clamped and number-less
 * fields feed a summary on err.
 */
#include "set_command.h"

#include "check_diff.h"

#include "fields/box_limits.h"
#include "formats/formula.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <cmath>
#include <optional>

namespace tavrel::data {
namespace {

// The box width of a field as recordFields gives it.
std::optional<Width> widthOf(const Field& f) {
    // Float, Money and Text come from the value type; an integer's width comes from its declared
    // bounds. For example, 0..255 gives Byte, while -128..127 matches no width and the field is
    // refused.
    switch (f.value.type) {
    case ValueType::Float: return Width::Float32;
    case ValueType::Money: return Width::Money64;
    case ValueType::Text: return std::nullopt;
    case ValueType::Integer: break;
    }
    if (f.min == 0 && f.max == 255) return Width::Byte;
    if (f.min == -32768 && f.max == 32767) return Width::Int16;
    if (f.min == std::numeric_limits<std::int32_t>::min() && f.max == std::numeric_limits<std::int32_t>::max())
        return Width::Int32;
    return std::nullopt;
}

fields::FieldValue boxValue(const FieldValue& v, Width w) {
    switch (w) {
    // Narrows the stored integer to the box width with static_cast; Money64 keeps the full 64-bit
    // value.
    case Width::Byte: return static_cast<std::uint8_t>(v.integer);
    case Width::Int16: return static_cast<std::int16_t>(v.integer);
    case Width::Int32: return static_cast<std::int32_t>(v.integer);
    case Width::Float32: return v.real;
    case Width::Money64: return Money64{v.integer};
    }
    return {};
}

FieldValue recordValue(const fields::FieldValue& v) {
    return std::visit(
        [](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Money64 needs its own branch so the type is Money with the raw integer; every other
            // alternative goes through fieldValueOf.
            if constexpr (std::is_same_v<T, Money64>) {
                FieldValue f;
                f.type = ValueType::Money;
                f.integer = x.raw;
                return f;
            } else {
                return fieldValueOf(x);
            }
        },
        v);
}

// Exact dump, column or variable names always match. Otherwise, with no group, a bare array name
// like "Resistances" matches each element (element != 0). With a group, "group.name" matches that
// field in every slot.
bool matches(const FieldName& n, const std::string& wanted) {
    if (n.diffName() == wanted || n.columnName() == wanted || n.variableName() == wanted) return true;
    // An array's name for every element; a slot's field for every slot.
    if (!*n.group) return n.element != 0 && wanted == n.name;
    return n.element == 0 && wanted == std::string(n.group) + "." + n.name;
}

// One field the formula changes, and the box that stores it.
struct Target {
    std::size_t field;  // its place in the record's fields
    Width width;
    const fields::BoxDeclaration* box;
    // Set only when the box declares a mirror; it must hold the index of a field with the same
    // width.
    std::optional<std::size_t> mirror;  // the field a second box shows with it
};

// The fields named, each checked against the windows' boxes: an unknown
// field, text, a read-only field, one no box edits and one whose box does
// more than store its value are refused.
std::vector<Target> targets(const std::string& kind, const std::vector<Field>& fields, const std::string& wanted,
                            int game, std::ostream& err) {
    // Fields whose box does not exist in this game are collected in noBox, not refused. Only when
    // every matched field is of that kind does the command fail; otherwise each one skipped is
    // reported on err.
    std::vector<Target> out;
    std::vector<std::string> noBox;
    bool any = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        if (!matches(f.name, wanted)) continue;
        any = true;
        const std::string name = f.name.diffName();
        const std::optional<Width> width = widthOf(f);
        // The checks run in this order: no numeric width, read-only, no box, refused box. The
        // first one that fails rejects the whole command, before anything is edited.
        if (!width) throw BadInput(kind + " field " + name + " is no number a window's box edits");
        if (f.flags & FieldReadOnly)
            throw BadInput(kind + " field " + name + " is read-only: the editor's writer never stores it");
        const fields::BoxDeclaration* box = fields::findBox(kind, f.name.group, f.name.name, f.name.element);
        if (!box) throw BadInput(kind + " field " + name + " has no box in the window, so set does not edit it");
        if (!box->refused.empty()) throw BadInput("set does not edit " + kind + " field " + name + ": " + box->refused);
        if (!box->hasBox(f.name.slot, f.name.element, game)) {
            noBox.push_back(name);
            continue;
        }
        std::optional<std::size_t> mirror;
        if (!box->mirror.empty()) {
            // The partner is the field with the same group, slot and element but the mirror's
            // name. If it is missing or has a different width, the box declarations themselves are
            // inconsistent, hence logic_error rather than BadInput.
            const auto m = std::find_if(fields.begin(), fields.end(), [&](const Field& o) {
                return o.name == FieldName{f.name.group, f.name.slot, box->mirror.c_str(), f.name.element};
            });
            if (m == fields.end() || widthOf(*m) != width)
                throw std::logic_error("the box of " + name + " is declared with a partner " + box->mirror +
                                       " of another width or none");
            mirror = std::size_t(m - fields.begin());
        }
        out.push_back({i, *width, box, mirror});
    }
    // any is false only when no field's name matched wanted.
    if (!any)
        throw BadInput(kind + " has no field \"" + wanted +
                       "\" (give it as dump names it: HitPoints, Resistances for every element, Resistances(3) or "
                       "Resistances[3] for one)");
    const std::string version = game == 1 ? "Tavrel I" : "Tavrel II";
    if (out.empty())
        throw BadInput(kind + " field " + noBox.front() + " has no box in the window in " + version +
                       ", so set does not edit it");
    for (const std::string& n : noBox) err << "tavrel-data: " << n << " left: the window has no box for it in " << version << "\n";
    return out;
}

// The formulas with the names of a record's numbers defined.
struct Formulas {
    // change and where define the same variables. named holds one entry per field, so its indices
    // line up with the fields; non-numeric fields get nullopt. Each pair holds the variable's slot
    // in change and in where.
    Formula change, where;
    bool hasWhere = false;
    std::size_t x = 0, index = 0, whereX = 0, whereIndex = 0;
    std::vector<std::optional<std::pair<std::size_t, std::size_t>>> named;  // per field: its slots in both

    void compile(const std::vector<Field>& fields, const SetOptions& o) {
        // Every name is defined before compile so the formula text can refer to it.
        x = change.define("x");
        index = change.define("index");
        whereX = where.define("x");
        whereIndex = where.define("index");
        for (const Field& f : fields) {
            if (!f.value.isNumeric()) {
                named.emplace_back();
                continue;
            }
            const std::string name = f.name.variableName();
            named.emplace_back(std::pair{change.define(name), where.define(name)});
        }
        if (const auto e = change.compile(o.formula)) throw BadInput("the formula does not read: " + e->text());
        hasWhere = !o.where.empty();
        // The where formula is compiled only when a condition was given; hasWhere then gates its
        // use per field.
        if (hasWhere)
            if (const auto e = where.compile(o.where)) throw BadInput("the --where condition does not read: " + e->text());
    }
    void setRecord(std::size_t record, const std::vector<Field>& fields) {
        // The bound on named.size() guards against a record with more fields than the first one
        // compiled.
        for (std::size_t i = 0; i < fields.size() && i < named.size(); ++i)
            if (named[i]) {
                change.set(named[i]->first, fields[i].value.number());
                where.set(named[i]->second, fields[i].value.number());
            }
        change.set(index, double(record));
        where.set(whereIndex, double(record));
    }
};

// The whole text must parse as a number, or the result is NaN: "12" gives 12, while "12a" and ""
// give NaN.
double numberOf(const std::string& text) {
    double d = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() ? d : std::nan("");
}

}  // namespace

void setCommand(const DataKind& kind, const DataContext& ctx, const SetOptions& options, ReadWarnings& warnings,
                std::ostream& out, std::ostream& err) {
    // Refuses up front kinds without an editor or without declared boxes, before any file is read.
    if (!kind.edit || !fields::kindHasBoxes(kind.name))
        throw BadInput("set does not edit " + kind.name +
                       ": no window's boxes are declared for its fields (set edits monsters, items, spells, "
                       "characters, guilds and races)");
    const DataKindInfo* info = dataKindNamed(kind.name);
    // file stays empty when the kind has no DataKindInfo; it appears only in the diff lines.
    const std::string file = info ? dataFileName(info->fileNumber) : std::string();
    const int game = ctx.version.game;

    Formulas formulas;
    std::vector<Target> chosen;
    bool compiled = false;
    std::vector<std::string> lines;
    int clamped = 0, noNumber = 0;
    // kind.edit calls this once per record. It captures the counters, lines and formulas by
    // reference, so they collect results across all records.
    const RecordEditor editor = [&](std::size_t record, const std::vector<Field>& fields) {
        // Targets and formulas are resolved from the first record only, which relies on the rule
        // in the comment below.
        if (!compiled) {
            // Every record of a table has the same fields in the same order.
            chosen = targets(kind.name, fields, options.field, game, err);
            formulas.compile(fields, options);
            compiled = true;
        }
        formulas.setRecord(record, fields);
        std::vector<FieldEdit> edits;
        for (const Target& t : chosen) {
            const Field& f = fields[t.field];
            // The box's rule on this field alone: what it stores is kept here.
            fields::FieldValue now = boxValue(f.value, t.width);
            std::optional<fields::FieldValue> stored;
            fields::Target target;
            target.width = t.width;
            // get returns the local copy, and set records what the rule commits instead of
            // touching the record; stored stays empty if the rule stores nothing.
            target.get = [&now]() -> std::optional<fields::FieldValue> { return now; };
            target.set = [&stored](const fields::FieldValue& v) {
                stored = v;
                return true;
            };
            fields::NumericFieldRule rule = fields::declaredRule(target, *t.box, [game] { return game; });
            // Two boxes showing one value: the commit stores into both.
            fields::FieldValue partnerNow;
            std::optional<fields::FieldValue> partnerStored;
            if (t.mirror) {
                partnerNow = boxValue(fields[*t.mirror].value, t.width);
                fields::Target partner;
                partner.width = t.width;
                partner.get = [&partnerNow]() -> std::optional<fields::FieldValue> { return partnerNow; };
                partner.set = [&partnerStored](const fields::FieldValue& v) {
                    partnerStored = v;
                    return true;
                };
                rule.mirrored(partner);
            }
            // x is the value as the box shows it, parsed back from the rule's text; a text that is
            // not a number gives NaN.
            const std::string shown = rule.valueText();
            const double x = numberOf(shown);
            if (formulas.hasWhere) {
                formulas.where.set(formulas.whereX, x);
                const double keep = formulas.where.evaluate();
                // A where result that is zero or not finite silently skips this field; it counts
                // neither as changed nor as number-less.
                if (!std::isfinite(keep) || keep == 0) continue;
            }
            formulas.change.set(formulas.x, x);
            const double result = formulas.change.evaluate();
            // Fields where x or the result is not finite are left alone and counted for the
            // closing summary.
            if (!std::isfinite(x) || !std::isfinite(result)) {
                ++noNumber;
                continue;
            }
            // As the Table's Edit Cells stores it: the box's text for the
            // result, no longer than the box takes, committed as leaving the box.
            bool wasClamped = false;
            // formulaResultText keeps the text within the rule's limits and sets wasClamped when
            // it had to move the value to a bound.
            std::string text = fields::formulaResultText(result, rule.limits(), wasClamped);
            const auto before = fields::Decimal::read(shown);
            const auto after = fields::Decimal::read(text);
            // Compares values as decimals, so a shown "5" and a result text "5.0" count as no
            // change and the rule is not committed.
            if (before && after && *before == *after) continue;
            // The text is cut to the box's maximum length before committing, as typing into the
            // box would limit it.
            if (const int most = rule.maxLength(); most > 0 && text.size() > std::size_t(most)) text.resize(std::size_t(most));
            rule.leave(text);
            // If leave stored nothing, the rule rejected the text, so the field gets no edit and
            // no line.
            if (!stored) continue;
            clamped += wasClamped ? 1 : 0;
            auto store = [&](const Field& into, const fields::FieldValue& value) {
                const FieldValue next = recordValue(value);
                // A stored value equal to the current one produces no edit and no output line.
                if (next == into.value) return;
                edits.push_back({into.name, next});
                lines.push_back(
                    changeLine(file, kind.name, record, recordName(fields), into.name.diffName(), into.value, next));
            };
            store(f, *stored);
            // The partner box's stored value is recorded too, as its own edit and line.
            if (partnerStored) store(fields[*t.mirror], *partnerStored);
        }
        return edits;
    };
    // The last argument tells kind.edit whether to write; a dry run passes false but runs every
    // edit the same way.
    kind.edit(ctx, warnings, editor, !options.dryRun);
    // compiled stays false only when the editor was never called, meaning the table has no
    // records.
    if (!compiled) throw BadInput("the " + kind.name + " table holds no records");
    // The lines are printed only after kind.edit returns, so with a real run they follow the save.
    for (const std::string& line : lines) out << line << "\n";
    out.flush();
    // A failed standard output is reported as a FileError rather than passing silently.
    if (!out) throw FileError("the changes could not be written to the standard output");
    // Builds a summary such as "1 field changed" or, for a dry run, "3 fields would change;
    // nothing was written".
    err << "tavrel-data: " << lines.size() << (lines.size() == 1 ? " field" : " fields")
        << (options.dryRun ? " would change" : " changed");
    if (clamped) err << " (" << clamped << " clamped to their bounds)";
    err << (options.dryRun ? "; nothing was written" : "") << "\n";
    if (noNumber)
        err << "tavrel-data: " << noNumber << (noNumber == 1 ? " field" : " fields")
            << " left: the formula gives no number there\n";
}

}  // namespace tavrel::data
