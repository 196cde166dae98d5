// Reads the trace that quillmote writes: a strict little JSON reader for its one-object lines.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Turns trace text back into values the tests can compare. readTrace splits the text into lines,
// JsonReader parses each into a tree of JsonValue, and the members looked up by key are copied
// into a TraceFrame and its TraceBody list. Syntax is strict, and one bad line rejects the whole
// trace. Content is lenient: a missing key or a value of another type leaves the field at its
// default, so tests that care whether a key was written must look at the keys list.
struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in the order written

    // Searches in written order, so the first of two equal keys wins. An absent key gives a shared
    // Null value with no items, which lets callers chain lookups such as v["pen"].items.size()
    // without testing for the key first.
    const JsonValue& operator[](const std::string& key) const {
        for (const auto& [name, value] : members) {
            if (name == key) return value;
        }
        static const JsonValue missing;
        return missing;
    }
};

// Parses one JSON value that fills `text` (blanks aside); nothing when it is not valid JSON.
// Strings may not hold escapes: the trace has none.
class JsonReader {
public:
    // The whole text must be used up. For "{} x" the value ends at index 2, the blank moves `at`
    // to 3, and 3 is not the size 4, so nothing is returned.
    static std::optional<JsonValue> parse(const std::string& text) {
        JsonReader reader(text);
        std::optional<JsonValue> value = reader.value();
        reader.skipBlanks();
        if (!value || reader.at != text.size()) return std::nullopt;
        return value;
    }

private:
    explicit JsonReader(const std::string& text) : json(text) {}

    void skipBlanks() {
        while (at < json.size() && (json[at] == ' ' || json[at] == '\n' || json[at] == '\t')) ++at;
    }
    // Blanks are skipped even when the character does not match, so a failed take may still move
    // `at`, though never past anything but blanks.
    bool take(char c) {
        skipBlanks();
        if (at < json.size() && json[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Matches a prefix only: "trueish" is taken as true here, and the leftover "ish" is then
    // refused by whoever expects a comma, a bracket or the end. `at` must not be beyond the end of
    // the text, or compare throws.
    bool takeWord(const char* word) {
        const std::string w(word);
        if (json.compare(at, w.size(), w) != 0) return false;
        at += w.size();
        return true;
    }
    std::optional<std::string> string() {
        if (!take('"')) return std::nullopt;
        const std::size_t end = json.find('"', at);
        if (end == std::string::npos) return std::nullopt;
        std::string s = json.substr(at, end - at);
        // An escaped quote cannot slip through: the search stops at that quote, which leaves its
        // backslash as the last character of s, and the string is refused.
        if (s.find('\\') != std::string::npos) return std::nullopt;
        at = end + 1;
        return s;
    }
    // Picks the form by the first character after the blanks and calls itself for members and
    // items. After a failure `at` stays where it stopped, so callers pass the failure up instead
    // of trying another form.
    std::optional<JsonValue> value() {
        skipBlanks();
        JsonValue v;
        if (at >= json.size()) return std::nullopt;
        const char c = json[at];
        if (c == '{') {
            ++at;
            v.type = JsonValue::Type::Object;
            // The empty object is settled before the loop because each round demands a key. That
            // also refuses a trailing comma, as in {"a":1,}.
            if (take('}')) return v;
            do {
                std::optional<std::string> key = string();
                if (!key || !take(':')) return std::nullopt;
                std::optional<JsonValue> member = value();
                if (!member) return std::nullopt;
                v.members.emplace_back(*key, *member);
            } while (take(','));
            if (!take('}')) return std::nullopt;
            return v;
        }
        if (c == '[') {
            ++at;
            v.type = JsonValue::Type::Array;
            if (take(']')) return v;
            do {
                std::optional<JsonValue> item = value();
                if (!item) return std::nullopt;
                v.items.push_back(*item);
            } while (take(','));
            if (!take(']')) return std::nullopt;
            return v;
        }
        if (c == '"') {
            std::optional<std::string> s = string();
            if (!s) return std::nullopt;
            v.type = JsonValue::Type::String;
            v.text = *s;
            return v;
        }
        if (takeWord("true")) {
            v.type = JsonValue::Type::Boolean;
            v.boolean = true;
            return v;
        }
        if (takeWord("false")) {
            v.type = JsonValue::Type::Boolean;
            return v;
        }
        // v is still of type Null with number 0, so a null coordinate in a trace reads as 0 in the
        // frame.
        if (takeWord("null")) return v;
        // A JSON number: -?digits(.digits)?([eE][+-]?digits)?
        const std::size_t start = at;
        if (at < json.size() && json[at] == '-') ++at;
        // Reports whether at least one digit was passed, which is what refuses "-", "1." and "1e".
        auto digits = [&] {
            const std::size_t from = at;
            while (at < json.size() && json[at] >= '0' && json[at] <= '9') ++at;
            return at > from;
        };
        if (!digits()) return std::nullopt;
        if (at < json.size() && json[at] == '.' && (++at, !digits())) return std::nullopt;
        if (at < json.size() && (json[at] == 'e' || json[at] == 'E')) {
            ++at;
            if (at < json.size() && (json[at] == '+' || json[at] == '-')) ++at;
            if (!digits()) return std::nullopt;
        }
        v.type = JsonValue::Type::Number;
        // strtod gets just the scanned characters, so it cannot accept more than the scan did: of
        // "0x10" it sees only "0", and the rest makes the parse fail.
        v.number = std::strtod(json.substr(start, at - start).c_str(), nullptr);
        return v;
    }

    // Only a reference is kept, which is enough because a reader lives no longer than the call to
    // parse that made it.
    const std::string& json;
    std::size_t at = 0;
};

// One trace line, as far as the tests look at it.
// The firm and grabbed flags are written only when true: a missing one reads as false; missing
// contacts read as 0.
struct TraceBody {
    double particles = 0, cx = 0, cy = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool firm = false;
    bool grabbed = false;
    // A firm body's frame (x, y, angle), all 0 for a classic one, and whether it sleeps.
    double frameX = 0, frameY = 0, frameAngle = 0;
    bool asleep = false;
};
struct TraceFrame {
    double frame = 0, letters = 0, points = 0, penX = 0, penY = 0, typingSpin = 0, fontSize = 0;
    bool running = false, outline = false, firm = false;
    double wordIndex = 0, contacts = 0, ink = 0;
    std::vector<TraceBody> bodies;
    std::vector<std::string> keys;  // in the order written
};

// Every line of a trace, or an empty list with a failure recorded when a line is not valid.
inline std::vector<TraceFrame> readTrace(const std::string& contents, std::string* problem) {
    std::vector<TraceFrame> frames;
    std::istringstream in(contents);
    std::string line;
    int number = 0;
    // An empty line counts as a line and is refused like other text that is not an object. The
    // newline that ends the last line adds no further line.
    while (std::getline(in, line)) {
        ++number;
        std::optional<JsonValue> value = JsonReader::parse(line);
        if (!value || value->type != JsonValue::Type::Object) {
            *problem = "line " + std::to_string(number) + " is not a JSON object: " + line;
            // Frames already read are discarded too. An empty trace also gives an empty list, but
            // leaves *problem untouched, so that string tells the two apart.
            return {};
        }
        const JsonValue& v = *value;
        TraceFrame f;
        for (const auto& [key, member] : v.members) f.keys.push_back(key);
        f.frame = v["frame"].number;
        f.letters = v["letters"].number;
        f.points = v["points"].number;
        if (v["pen"].items.size() == 2) {
            f.penX = v["pen"].items[0].number;
            f.penY = v["pen"].items[1].number;
        }
        f.typingSpin = v["typingSpin"].number;
        f.fontSize = v["fontSize"].number;
        f.running = v["running"].boolean;
        f.outline = v["outline"].boolean;
        f.firm = v["firm"].boolean;
        f.wordIndex = v["wordIndex"].number;
        f.contacts = v["contacts"].number;
        f.ink = v["ink"].number;
        for (const JsonValue& body : v["bodies"].items) {
            // The values are given by position, so their order must stay that of the fields in
            // TraceBody, from particles to grabbed.
            TraceBody read{body["particles"].number, body["cx"].number,      body["cy"].number,
                           body["minX"].number,      body["minY"].number,    body["maxX"].number,
                           body["maxY"].number,      body["firm"].boolean,   body["grabbed"].boolean};
            // Inside a body "frame" is an array of three, unlike the frame number of the line.
            // Without it the three fields stay 0.
            if (body["frame"].items.size() == 3) {
                read.frameX = body["frame"].items[0].number;
                read.frameY = body["frame"].items[1].number;
                read.frameAngle = body["frame"].items[2].number;
            }
            read.asleep = body["asleep"].boolean;
            f.bodies.push_back(read);
        }
        frames.push_back(f);
    }
    return frames;
}
