/*
 * Turns the YAML text of one month into calls of the day collector. The text is parsed twice:
 * CheckEvents first runs over the bare events to bound nesting and memory, and only then does
 * ReadRedNotebookMonth load a node tree with a second parser and walk it from the root to days to
 * their "text" fields. The small classes around libyaml's structs free them on each early return.
 * A failure puts its reason in error and returns false, and days already handed to the collector
 * by then are not taken back.
 */
#include "data/exchange/RedNotebookImport.h"

#include <yaml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/exchange/ImportFiles.h"

namespace {

// Deeper than any month file nests (a day, its categories, their entries).
constexpr int kMaxNesting = 64;

// The parser and the document it loads, each released on every path.
class Parser {
public:
    explicit Parser(const std::string& bytes) {
        m_ready = yaml_parser_initialize(&m_parser) != 0;
        if (m_ready) {
            // libyaml keeps only the pointer, so bytes must outlive the parser.
            yaml_parser_set_input_string(
                &m_parser, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            // Never another encoding, whatever the first bytes suggest.
            yaml_parser_set_encoding(&m_parser, YAML_UTF8_ENCODING);
        }
    }
    ~Parser() {
        if (m_ready)
            yaml_parser_delete(&m_parser);
    }
    // The struct holds raw pointers, so a copy would free the same memory twice.
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    bool Ready() const { return m_ready; }
    yaml_parser_t* Get() { return &m_parser; }

private:
    yaml_parser_t m_parser{};
    bool m_ready = false;
};

class Document {
public:
    bool Load(Parser& parser) {
        // Only a successful load leaves something to delete; after a failed one libyaml has
        // released its partial document itself. Load once per object, since a second load would
        // overwrite the first tree without freeing it.
        m_loaded = yaml_parser_load(parser.Get(), &m_document) != 0;
        return m_loaded;
    }
    ~Document() {
        if (m_loaded)
            yaml_document_delete(&m_document);
    }
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    yaml_document_t* Get() { return &m_document; }

private:
    yaml_document_t m_document{};
    bool m_loaded = false;
};

// An event of the parser, released on every path.
class Event {
public:
    bool Parse(Parser& parser) {
        // The event is overwritten without being freed, so an object parses one event only;
        // CheckEvents makes a new one on each turn of its loop.
        m_parsed = yaml_parser_parse(parser.Get(), &m_event) != 0;
        return m_parsed;
    }
    ~Event() {
        if (m_parsed)
            yaml_event_delete(&m_event);
    }
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    const yaml_event_t& Get() const { return m_event; }

private:
    yaml_event_t m_event{};
    bool m_parsed = false;
};

std::string ParserError(const yaml_parser_t& state) {
    if (state.error == YAML_MEMORY_ERROR)
        return "too big to read in the memory there is";
    // libyaml counts lines from 0, people from 1.
    return std::string("not valid YAML at line ") + std::to_string(state.problem_mark.line + 1) +
           ": " + (state.problem ? state.problem : "cannot be read");
}

// Roughly what the loader keeps of a node: the node itself, its tag, its
// place in the document's lists.
constexpr uint64_t kNodeBytes = sizeof(yaml_node_t) + 64;

// A first pass over the parser's events, which builds nothing: libyaml's
// loader has no limit of depth, and its scanner slows with every level
// open, so a file nested past kMaxNesting is refused here, as soon as the
// level is reached; and so is one whose document would not fit the
// import's memory.
bool CheckEvents(const std::string& bytes, std::string& error) {
    Parser parser(bytes);
    if (!parser.Ready()) {
        error = ParserError(*parser.Get());
        return false;
    }
    int depth = 0;
    // The sum runs over the whole stream and is not reset between documents, though the loader
    // later builds only the first one. Likewise, bad YAML after the first document refuses the
    // file.
    uint64_t document = 0;
    for (;;) {
        Event event;
        if (!event.Parse(parser)) {
            error = ParserError(*parser.Get());
            return false;
        }
        const yaml_event_t& got = event.Get();
        switch (got.type) {
        case YAML_STREAM_END_EVENT:
            return true;
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT:
            // The root mapping is level 1, so 64 open levels pass and the start of the 65th is
            // refused, before the parser goes any deeper.
            if (++depth > kMaxNesting) {
                error = "line " + std::to_string(got.start_mark.line + 1) +
                        ": nested deeper than " + std::to_string(kMaxNesting) + " levels";
                return false;
            }
            document += kNodeBytes;
            break;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
            --depth;
            break;
        case YAML_SCALAR_EVENT:
            document += kNodeBytes + got.data.scalar.length;
            break;
        // An alias costs nothing here, because the loader points it at the node of its anchor and
        // makes no new one. The text it repeats is counted in ReadRedNotebookMonth.
        default:
            break;
        }
        if (document > kMaxImportTree) {
            error = "too big to read: its values would take more than " +
                    MegabytesText(kMaxImportTree) + " of memory";
            return false;
        }
    }
}

std::string Line(const yaml_node_t& node) {
    return "line " + std::to_string(node.start_mark.line + 1);
}

bool HasTag(const yaml_node_t& node, const char* tag) {
    return node.tag && std::strcmp(reinterpret_cast<const char*>(node.tag), tag) == 0;
}

std::string Scalar(const yaml_node_t& node) {
    return std::string(reinterpret_cast<const char*>(node.data.scalar.value),
                       node.data.scalar.length);
}

// A plain "~", "null" or nothing is YAML's null: a day without text.
bool IsNull(const yaml_node_t& node) {
    // The style decides, so a quoted "null" or "" stays a text.
    if (node.type != YAML_SCALAR_NODE || node.data.scalar.style != YAML_PLAIN_SCALAR_STYLE)
        return false;
    const std::string value = Scalar(node);
    return value.empty() || value == "~" || value == "null" || value == "Null" || value == "NULL";
}

bool DayNumber(const yaml_node_t& node, int& day) {
    // libyaml's loader tags an untagged scalar as a string, even a plain 7, so the string tag must
    // be accepted beside an explicit integer one.
    if (node.type != YAML_SCALAR_NODE ||
        !(HasTag(node, YAML_STR_TAG) || HasTag(node, YAML_INT_TAG)))
        return false;
    const std::string value = Scalar(node);
    if (value.empty() || value.size() > 2)
        return false;
    // At most two digits are left, so "07" gives 7, "31" gives 3 * 10 + 1, and the result lies
    // within 0 to 99. After a false return day may hold a partial value.
    day = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return false;
        day = day * 10 + (c - '0');
    }
    return true;
}

} // namespace

bool IsMonthFileName(const std::string& name, int& year, int& month) {
    // The length is checked first, so the fixed positions below exist: four digits, '-', two
    // digits and ".txt" make 11.
    if (name.size() != 11 || name[4] != '-' || name.compare(7, 4, ".txt") != 0)
        return false;
    year = month = 0;
    // Positions 0 to 3 build the year, 5 and 6 the month: "2024-03.txt" gives 2024 and 3.
    for (int i = 0; i < 7; ++i) {
        if (i == 4)
            continue;
        if (name[i] < '0' || name[i] > '9')
            return false;
        (i < 4 ? year : month) = (i < 4 ? year : month) * 10 + (name[i] - '0');
    }
    return month >= 1 && month <= 12 && year >= 1;
}

bool ReadRedNotebookMonth(const std::string& bytes, int year, int month, DayCollector& days,
                          std::vector<std::string>& notes, std::string& error) {
    // This comes before any parsing because the parser is fixed to UTF-8 and would report such a
    // file merely as broken YAML.
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                              (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        error = "UTF-16 text: save it as UTF-8 first";
        return false;
    }
    if (!CheckEvents(bytes, error))
        return false;
    // CheckEvents has used up its own parser, so the load starts a new one from the first byte.
    Parser parser(bytes);
    Document document;
    if (!parser.Ready() || !document.Load(parser)) {
        error = ParserError(*parser.Get());
        return false;
    }
    yaml_document_t* const doc = document.Get();
    const yaml_node_t* const root = yaml_document_get_root_node(doc);
    // An empty file has no root node; it counts as a month without entries, not as an error.
    if (!root || IsNull(*root))
        return true;
    if (root->type != YAML_MAPPING_NODE || !HasTag(*root, YAML_MAP_TAG)) {
        error = Line(*root) + ": expected the days of the month as a mapping";
        return false;
    }
    // Aliases repeat a text without repeating its bytes; past ten times the
    // file's size that is no diary but an attempt to fill the memory, and
    // past what an import reads at most no diary either.
    const uint64_t budget = std::min<uint64_t>(uint64_t{bytes.size()} * 10, kMaxImportBytes);
    uint64_t made = 0;
    // The pairs come in file order, with top one past the last. libyaml does not merge equal keys,
    // so a day written twice reaches the collector twice.
    for (const yaml_node_pair_t* pair = root->data.mapping.pairs.start;
         pair < root->data.mapping.pairs.top; ++pair) {
        const yaml_node_t* const key = yaml_document_get_node(doc, pair->key);
        const yaml_node_t* const value = yaml_document_get_node(doc, pair->value);
        int day = 0;
        if (!key || !value || !DayNumber(*key, day)) {
            error = (key ? Line(*key) : std::string("a key")) + ": expected a day of the month";
            return false;
        }
        if (IsNull(*value))
            continue;
        if (value->type != YAML_MAPPING_NODE || !HasTag(*value, YAML_MAP_TAG)) {
            error = Line(*value) + ": expected the day's content as a mapping with \"text\"";
            return false;
        }
        for (const yaml_node_pair_t* field = value->data.mapping.pairs.start;
             field < value->data.mapping.pairs.top; ++field) {
            const yaml_node_t* const name = yaml_document_get_node(doc, field->key);
            const yaml_node_t* const text = yaml_document_get_node(doc, field->value);
            // Any other field of the day is skipped whatever its type, so it cannot make the
            // import fail.
            if (!name || !text || name->type != YAML_SCALAR_NODE || Scalar(*name) != "text")
                continue;
            if (IsNull(*text))
                break;
            if (text->type != YAML_SCALAR_NODE || !HasTag(*text, YAML_STR_TAG)) {
                error = Line(*text) + ": expected the day's \"text\" as a text";
                return false;
            }
            // Counted before the text is copied. With a file of 1,000 bytes the budget is 10,000:
            // an anchored text of 600 bytes fits 16 times (9,600), and the 17th use (10,200) is
            // refused.
            made += text->data.scalar.length;
            if (made > budget) {
                error = Line(*text) +
                        ": its aliases repeat more text than ten times the file's size (" +
                        MegabytesText(kMaxImportBytes) + " at most)";
                return false;
            }
            // "2024-03-07" takes 10 characters and the closing zero.
            char where[16];
            std::snprintf(where, sizeof where, "%04d-%02d-%02d", year, month, day);
            days.Add(day, month, year, Scalar(*text), where, notes);
            // The first "text" of a day settles it, and a null one does too; a later duplicate is
            // not looked at.
            break;
        }
    }
    return true;
}
