#include "host/core/json_source.hpp"

#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

JsonSource parse_ok(const std::string& text) {
    std::vector<SourceProblem> problems;
    std::optional<JsonSource> src = JsonSource::parse(text, "doc.json", problems);
    if (!src || !problems.empty())
        throw std::runtime_error("did not parse: " + (problems.empty() ? std::string() : problems[0].text));
    return std::move(*src);
}

std::string at(JsonSource::Position p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

struct PositionCase {
    const char* pointer;
    int value_line, value_column;
    int key_line, key_column; // array elements: their value's position
};

void expect_positions(const JsonSource& src, const PositionCase& c) {
    SCOPED_TRACE(c.pointer);
    EXPECT_EQ(at(src.value_position(c.pointer)), std::to_string(c.value_line) + ":" + std::to_string(c.value_column));
    EXPECT_EQ(at(src.key_position(c.pointer)), std::to_string(c.key_line) + ":" + std::to_string(c.key_column));
}

// Columns count bytes: the two-byte "é" moves what follows it on its line by two, and a tab counts one.
TEST(JsonSourcePositions, ValuesAndKeysStartWhereTheyAreWritten) {
    const JsonSource src = parse_ok("{\n"
                                    R"(  "name": "crate",)"
                                    "\n"
                                    R"(  "list": [1, [2,3], {"x": -4.5e1}],)"
                                    "\n"
                                    R"(  "nested": {"deep": {"n": 12}},)"
                                    "\n"
                                    R"(  "esc": "a\"b\\c,:{", "after_esc": 0,)"
                                    "\n"
                                    "\t\"tab\": 1,\n"
                                    R"(  "utf8": "héllo", "after": true,)"
                                    "\n"
                                    R"(  "a/b": null, "m~n": false)"
                                    "\n}");
    const PositionCase cases[] = {
        {"", 1, 1, 1, 1},
        {"/name", 2, 11, 2, 3},
        {"/list", 3, 11, 3, 3},
        {"/list/0", 3, 12, 3, 12},
        {"/list/1", 3, 15, 3, 15},
        {"/list/1/0", 3, 16, 3, 16},
        {"/list/1/1", 3, 18, 3, 18},
        {"/list/2", 3, 22, 3, 22},
        {"/list/2/x", 3, 28, 3, 23},
        {"/nested", 4, 13, 4, 3},
        {"/nested/deep", 4, 22, 4, 14},
        {"/nested/deep/n", 4, 28, 4, 23},
        {"/esc", 5, 10, 5, 3},
        {"/after_esc", 5, 37, 5, 24},
        {"/tab", 6, 9, 6, 2},
        {"/utf8", 7, 11, 7, 3},
        {"/after", 7, 30, 7, 21},
        {"/a~1b", 8, 10, 8, 3},
        {"/m~0n", 8, 23, 8, 16},
    };
    for (const PositionCase& c : cases) expect_positions(src, c);
    EXPECT_EQ(src.root()["esc"], "a\"b\\c,:{");
    EXPECT_EQ(src.root()["a/b"], nullptr);
}

TEST(JsonSourcePositions, NumbersBeforeClosersAndCrLfLines) {
    // A number is only known to end when the parser reads the character after it.
    const JsonSource tight = parse_ok(R"({"a":{"b":[1,{"c":2}],"d":3},"e":[[4]],"f":5})");
    const PositionCase tight_cases[] = {
        {"/a/b/0", 1, 12, 1, 12}, {"/a/b/1/c", 1, 19, 1, 15}, {"/a/d", 1, 27, 1, 23},
        {"/e", 1, 34, 1, 30},     {"/e/0/0", 1, 36, 1, 36},   {"/f", 1, 44, 1, 40},
    };
    for (const PositionCase& c : tight_cases) expect_positions(tight, c);

    const JsonSource crlf = parse_ok("{\r\n  \"a\": 1,\r\n  \"b\": [\r\n    true\r\n  ]\r\n}\r\n");
    const PositionCase crlf_cases[] = {{"/a", 2, 8, 2, 3}, {"/b", 3, 8, 3, 3}, {"/b/0", 4, 5, 4, 5}};
    for (const PositionCase& c : crlf_cases) expect_positions(crlf, c);
}

TEST(JsonSourcePositions, UnknownPointerFallsBackToItsNearestAncestor) {
    const JsonSource src = parse_ok("{\n  \"list\": [1, 2],\n  \"obj\": {\"k\": 1}\n}");
    EXPECT_EQ(src.where("/list/9"), "doc.json:2:11");
    EXPECT_EQ(src.where("/obj/missing/deeper"), "doc.json:3:10");
    EXPECT_EQ(src.where_key("/obj/k"), "doc.json:3:11");
    EXPECT_EQ(src.where_key("/nothing"), "doc.json:1:1");
    EXPECT_EQ(src.file(), "doc.json");
}

TEST(JsonSourcePositions, RepeatedKeysAreListedAndTheLaterValueIsTheOneLocated) {
    std::vector<SourceProblem> problems;
    const std::optional<JsonSource> listed =
        JsonSource::parse(R"({"a": 1, "b": {"c": 1, "c": [2]}, "a": {"d": [1, 2, 3]}})", "doc.json", problems,
                          JsonSource::Duplicates::List);
    ASSERT_TRUE(listed);
    EXPECT_THAT(problems, IsEmpty());
    const JsonSource& src = *listed;
    EXPECT_THAT(src.duplicate_keys(), ElementsAre("/b/c", "/a"));
    EXPECT_EQ(src.root()["a"], Json::parse(R"({"d": [1, 2, 3]})"));
    EXPECT_EQ(src.root()["b"]["c"], Json::parse("[2]"));
    EXPECT_EQ(src.where_key("/a"), "doc.json:1:35");
    EXPECT_EQ(src.where("/a"), "doc.json:1:40");
    EXPECT_EQ(src.where("/a/d"), "doc.json:1:46");
    EXPECT_EQ(src.where_key("/b/c"), "doc.json:1:24");
    EXPECT_EQ(src.where("/b/c"), "doc.json:1:29");
    EXPECT_EQ(src.where("/b/c/0"), "doc.json:1:30");
}

// Lists are gathered level by level until they close: siblings, lists of lists and lists inside objects inside
// lists must each keep their own elements, in order, and each element its own position.
TEST(JsonSourcePositions, NestedListsKeepTheirElementsAndPositions) {
    const char* texts[] = {
        R"([[1, [2, 3]], [4], [], [[[5]], 6], {"a": [7, {"b": [8, 9]}], "c": []}, 10])",
        R"({"objects": [{"id": "a", "p": [1, 2, 3]}, {"id": "b", "children": [{"id": "c", "p": [4]}]}]})",
        "[]",
        "[[[]]]",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_ok(text).root(), Json::parse(text));
    }
    const JsonSource src = parse_ok(texts[0]);
    const PositionCase cases[] = {
        {"/0/1/1", 1, 10, 1, 10}, {"/1/0", 1, 16, 1, 16},       {"/2", 1, 20, 1, 20},   {"/3/0/0/0", 1, 27, 1, 27},
        {"/3/1", 1, 32, 1, 32},   {"/4/a/1/b/1", 1, 56, 1, 56}, {"/4/c", 1, 67, 1, 62}, {"/5", 1, 72, 1, 72},
    };
    for (const PositionCase& c : cases) expect_positions(src, c);
}

// Every value reached member by member through JsonAt lands where its pointer says: keys out of order, a
// repeated key (the later one), escaped keys, lists in objects, and an object too wide to search in a row.
void expect_nodes_match_pointers(const JsonSource& src, const JsonAt& at, const std::string& pointer) {
    SCOPED_TRACE(pointer);
    ASSERT_EQ(src.where(at.node), src.where(pointer));
    if (at.value.is_object()) {
        for (const auto& [key, value] : at.value.items()) {
            const JsonAt child = at.child(key);
            const std::string p = pointer + "/" + JsonSource::escape_pointer_token(key);
            EXPECT_EQ(src.where_key(child.node), src.where_key(p));
            expect_nodes_match_pointers(src, child, p);
        }
    } else if (at.value.is_array()) {
        for (std::size_t i = 0; i < at.value.size(); ++i)
            expect_nodes_match_pointers(src, at.child(i), pointer + "/" + std::to_string(i));
    }
}

TEST(JsonSourceNodes, MembersFoundByKeyLandWhereTheirPointersDo) {
    std::string wide = "{";
    for (int i = 2000; i > 0; --i) wide += "\"k" + std::to_string(i) + "\": [" + std::to_string(i) + "], ";
    wide += "\"k7\": {\"again\": true}}";
    const std::string texts[] = {
        R"({"z": 1, "a": {"y": [1, {"b": 2, "a": 3}], "x": "s"}, "m/n~o": [], "a": {"q": [4, 5]}})",
        R"([{"id": "o1", "components": [{"type": "T", "size": [1, 2, 3]}]}, {"id": "o2"}])",
        wide,
    };
    for (const std::string& text : texts) {
        std::vector<SourceProblem> problems;
        const std::optional<JsonSource> src =
            JsonSource::parse(text, "doc.json", problems, JsonSource::Duplicates::List);
        ASSERT_TRUE(src) << text;
        expect_nodes_match_pointers(*src, JsonAt{src->root(), &*src}, "");
    }
}

TEST(JsonSourcePositions, PointerTokensAreEscaped) {
    EXPECT_EQ(JsonSource::escape_pointer_token("plain"), "plain");
    EXPECT_EQ(JsonSource::escape_pointer_token("a/b~c"), "a~1b~0c");
    EXPECT_EQ(JsonSource::escape_pointer_token("~1"), "~01");
}

// A document's values live in its arena: they must stay whole through moves of the document, copies taken out
// of it must outlive it, and long strings (which own heap blocks) must be freed with it (the sanitizer build
// reports a leak or a bad free).
TEST(JsonSourceValues, OutliveMovesAndLeaveCopiesWhole) {
    const std::string long_text(64, 'x');
    // The third: a long number leaves the parser's buffer grown, and the short string read next takes it along.
    for (const std::string& text :
         {std::string(R"({"a": [1, {"b": "short"}], "c": {"d": true}})"),
          std::string(R"({"a": [1.000000000000000000000000001, {"b": "short"}], "c": {}})"),
          R"({"a": [1, {"b": ")" + long_text + R"("}], ")" + long_text + R"(": {"d": true}})"}) {
        SCOPED_TRACE(text);
        Json copy;
        {
            JsonSource first = parse_ok(text);
            JsonSource moved(std::move(first));
            JsonSource assigned = parse_ok(R"({"old": ["to be released", ")" + long_text + R"("]})");
            assigned = std::move(moved);
            EXPECT_EQ(assigned.root().at("a").at(1).size(), 1u);
            copy = assigned.root();
        }
        EXPECT_EQ(copy, Json::parse(text));
        copy["added"] = Json::array({long_text, 2}); // a copy grows on the heap, outside any arena
        EXPECT_EQ(copy.size(), 3u);
    }
}

// A reader of the root's "objects" sees each of its elements once, in file order, with the element's own node,
// in lists long enough to be handed over in several batches; a list of that name elsewhere is not its.
TEST(JsonSourceElements, EveryElementOfTheRootListIsShownOnceInOrder) {
    for (const int count : {0, 1, 64, 65, 200}) {
        SCOPED_TRACE(count);
        std::string text = "{\"before\": {\"objects\": [9]},\n\"objects\": [";
        for (int i = 0; i < count; ++i)
            text += (i == 0 ? "\n" : ",\n") + (i % 3 == 2 ? std::to_string(i) : "{\"n\": " + std::to_string(i) + "}");
        text += "],\n\"after\": [{\"objects\": [8]}]}";
        std::vector<std::string> seen;
        const JsonSource::ElementReader reader{
            .list_key = "objects", .read = [&](const JsonAt& element) {
                const Json& n = element.value.is_object() ? element.value.at("n") : element.value;
                seen.push_back(n.dump() + "@" + at(element.source->value_position(element.node)));
            }};
        std::vector<SourceProblem> problems;
        const std::unique_ptr<JsonSource> src =
            JsonSource::parse(text, "doc.json", problems, JsonSource::Duplicates::Refuse, reader);
        ASSERT_TRUE(src);
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) expected.push_back(std::to_string(i) + "@" + std::to_string(i + 3) + ":1");
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(src->root().at("objects").size(), static_cast<std::size_t>(count));
    }
}

// A repeated key gives the reader a second list, which it sees from its own first element (the later list is
// the one the document keeps).
TEST(JsonSourceElements, ARepeatedListIsShownFromItsStart) {
    std::vector<std::string> seen;
    const JsonSource::ElementReader reader{
        .list_key = "objects", .read = [&](const JsonAt& element) { seen.push_back(element.value.dump()); }};
    std::vector<SourceProblem> problems;
    const std::unique_ptr<JsonSource> src = JsonSource::parse(R"({"objects": [1], "objects": [2, 3, 4]})", "doc.json",
                                                              problems, JsonSource::Duplicates::List, reader);
    ASSERT_TRUE(src);
    EXPECT_THAT(seen, ElementsAre("1", "2", "3", "4"));
    EXPECT_EQ(src->root().at("objects").size(), 3u);
}

TEST(JsonSourceErrors, SyntaxErrorPointsAtTheTokenItCouldNotUse) {
    struct Case {
        const char* text;
        const char* where; // "line:col"
        const char* message;
    };
    const Case cases[] = {
        {"{\"a\": 1\n \"b\": 2}", "2:2", "syntax error while parsing object - unexpected string literal; expected '}'"},
        {R"({"long_key": 1 "another_long_key": 2})", "1:16", "unexpected string literal"},
        {R"({"a": 1,, "b": 2})", "1:9", "unexpected ','"},
        {R"({"a"::1})", "1:6", "unexpected ':'"},
        {R"({"a": tru})", "1:7", "invalid literal"},
        {R"({"a": [1, 2,]})", "1:13", "unexpected ']'"},
        {"{\n  \"a\": [1, 2\n}", "3:1", "unexpected '}'"},
        {R"({"a": 1}})", "1:9", "unexpected '}'; expected end of input"},
        {"", "1:1", "unexpected end of input"},
        {"{\"a\": 1", "1:8", "unexpected end of input"},
        {"{\"a\": \"x\ny\"}", "1:7", "invalid string: control character U+000A (LF) must be escaped"},
        {R"({"a": "\q"})", "1:7", "invalid string: forbidden character after backslash"},
        {R"({"é": 1 "x": 2})", "1:10", "unexpected string literal"},
        {"{\"a\": 1 // note\n}", "1:9", "invalid literal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<SourceProblem> problems;
        EXPECT_FALSE(JsonSource::parse(c.text, "doc.json", problems));
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0].text, ::testing::StartsWith(std::string("doc.json:") + c.where + ": syntax error"));
        EXPECT_THAT(problems[0].text, HasSubstr(c.message));
        EXPECT_THAT(problems[0].text, ::testing::Not(HasSubstr("json.exception")));
    }
}

// Each refuses the whole document with its problems in file order, and costs no more than its text: a
// 100,000-level nesting once took gigabytes before its depth was looked at.
TEST(JsonSourceErrors, TooDeepAndRepeatedKeysAreRefusedWhereTheyAre) {
    const std::string deep(100'000, '[');
    const std::string at_limit = std::string(JsonSource::kMaxDepth, '[') + std::string(JsonSource::kMaxDepth, ']');
    const struct Case {
        std::string text;
        std::vector<std::string> problems; // "line:col: message"
    } cases[] = {
        {deep, {"1:1025: nests deeper than 1024 levels"}},
        {"{\"objects\":\n  " + deep, {"2:1026: nests deeper than 1024 levels"}},
        {"[" + at_limit + "]", {"1:1025: nests deeper than 1024 levels"}},
        // The nine-scene build list that read as two.
        {"{\"scenes\": [\"level0\", \"MenuLevel\"],\n \"scenes\": [\"Mission1\"]}", {"2:2: this key appears twice"}},
        {R"({"events": [{"frame": 1, "frame": 2}], "events": []})",
         {"1:26: this key appears twice", "1:40: this key appears twice"}},
        {R"({"a": {"b": 1, "b": 2}, "a": [})",
         {"1:31: syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal"}},
        {R"({"a": 1, "A": 2, "a ": 3})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        std::vector<SourceProblem> problems;
        const std::optional<JsonSource> src = JsonSource::parse(c.text, "doc.json", problems);
        EXPECT_EQ(src.has_value(), c.problems.empty());
        std::vector<std::string> texts;
        for (const SourceProblem& p : problems) texts.push_back(p.text.substr(std::string("doc.json:").size()));
        EXPECT_EQ(texts, c.problems);
    }
    std::vector<SourceProblem> problems;
    EXPECT_TRUE(JsonSource::parse(at_limit, "doc.json", problems));
    EXPECT_THAT(problems, IsEmpty());
}

TEST(JsonSourceErrors, FilesAreLabelledWithTheirPath) {
    const auto missing = testing::fixtures_dir() / "no_such_file.json";
    std::vector<SourceProblem> problems;
    EXPECT_FALSE(JsonSource::read_file(missing, problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text, missing.string() + ":1:1: cannot open the file");

    problems.clear();
    const auto crate = testing::fixtures_dir() / "prefabs" / "crate.json";
    const std::optional<JsonSource> src = JsonSource::read_file(crate, problems);
    ASSERT_TRUE(src);
    EXPECT_THAT(problems, IsEmpty());
    EXPECT_EQ(src->root()["id"], "crate");
    EXPECT_EQ(src->where("/components/1/value"), crate.string() + ":4:37");
}

} // namespace
} // namespace fieldops
