// The field reader against the rules of fixed columns and comma-separated values, one table per mode.
#include <string>

#include <gtest/gtest.h>

#include "import/ImportFieldReader.h"
#include "import/ImportFormat.h"
#include "platform/os/Utf8Text.h"

namespace {

// A format of one field placed as given, without touching a database.
struct OneField {
    // Builds on the detached format and replaces its field list, so position 0 is the field under
    // test and position 1 lies outside the format.
    static ImportFormat Make(bool comma, short start, short length, short column) {
        ImportFormat format = Empty();
        format.CommaSeparated = comma;
        ImpField field;
        field.ColumnName = "Test";
        field.StartColumn = start;
        field.FieldLength = length;
        field.ColumnNumber = column;
        format.Fields = {field};
        return format;
    }
    static ImportFormat Empty();
};

// One row of a table. Fixed columns use start and length, comma mode uses column; the members of
// the mode not in use may hold a valid place, to show that it is ignored. The text is compared for
// rows that are not found as well, where it must be empty.
struct Case {
    const char* line;
    bool comma;
    short start, length, column;
    bool found;
    const char* text;
};

class FieldReaderTable : public testing::TestWithParam<Case> {};

TEST_P(FieldReaderTable, ReadsTheFieldByTheRules) {
    const Case& c = GetParam();
    ImportFormat format = OneField::Make(c.comma, c.start, c.length, c.column);
    ImportFieldReader reader(c.line, format);
    EXPECT_EQ(reader.GetField(0), c.found) << c.line;
    // The text is compared before the next GetField call, which clears it.
    EXPECT_EQ(reader.Text(), c.text) << c.line;
    EXPECT_FALSE(reader.GetField(1)) << "a position outside the format";
}

// Column 5 is index 4. The rows cover a field inside the line, one cut by its end, lines that stop
// before it, and one of blanks. Five bytes from column 5 of "ABCD  42 J" are two blanks, 42 and a
// blank, trimmed to "42"; a tab is not a blank and stays. The last two rows lack a start or a
// length, and their column number 1 does not help them.
INSTANTIATE_TEST_SUITE_P(FixedColumns, FieldReaderTable, testing::Values(
    Case{"ABCDEFGHIJ", false, 5, 3, 0, true, "EFG"},
    Case{"ABCDEF", false, 5, 3, 0, true, "EF"},
    Case{"ABC", false, 5, 3, 0, false, ""},
    Case{"ABCD", false, 5, 3, 0, false, ""},
    Case{"ABCDE", false, 5, 1, 0, true, "E"},
    Case{"ABCD   HIJ", false, 5, 3, 0, false, ""},
    Case{"ABCD  42 J", false, 5, 5, 0, true, "42"},
    Case{"ABCD\t42 J", false, 5, 3, 0, true, "\t42"},
    Case{"ABCDEFGHIJ", false, 0, 3, 1, false, ""},
    Case{"ABCDEFGHIJ", false, 5, 0, 1, false, ""}));

// A quote that never closes hides the commas after it: in A"B,C,D the whole line is value 1 and
// there is no value 2. Asking for value 1 of A,"B,C,D stops at the first comma, before the quote
// is met. Doubled quotes switch the state twice, so they separate nothing and stay in the text as
// they are.
INSTANTIATE_TEST_SUITE_P(CommaSeparated, FieldReaderTable, testing::Values(
    Case{"A,\"B,C\",D", true, 0, 0, 2, true, "B,C"},
    Case{"A,\"B,C\",D", true, 0, 0, 3, true, "D"},
    Case{"A,\"B,C\",D", true, 0, 0, 4, false, ""},
    Case{"A,\"B,C\",D", true, 0, 0, 1, true, "A"},
    Case{"A,B,", true, 0, 0, 3, false, ""},
    Case{"A,\"B,C,D", true, 0, 0, 1, true, "A"},
    Case{"A\"B,C,D", true, 0, 0, 1, true, "A\"B,C,D"},
    Case{"A\"B,C,D", true, 0, 0, 2, false, ""},
    Case{"\"ABC", true, 0, 0, 1, true, "AB"},
    Case{" x ,  y  ", true, 0, 0, 2, true, "y"},
    Case{"a,\"say \"\"hi\"\"\",c", true, 0, 0, 2, true, "say \"\"hi\"\""},
    Case{",,", true, 0, 0, 2, false, ""},
    Case{"A,B", true, 5, 3, 0, false, ""},
    Case{"", true, 0, 0, 1, false, ""}));

TEST(ImportText, ValidUtf8StaysAndOtherBytesAreReadAsWindows1252) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"Joliet, IL", "Joliet, IL"},
        {"Caf\xC3\xA9 Montr\xC3\xA9" "al", "Caf\xC3\xA9 Montr\xC3\xA9" "al"},  // UTF-8 already
        {"Caf\xE9", "Caf\xC3\xA9"},                                            // Latin-1 e acute
        {"\x80 5 \x93" "Bob\x94 \x81", "\xE2\x82\xAC 5 \xE2\x80\x9C" "Bob\xE2\x80\x9D \xEF\xBF\xBD"},  // euro, quotes, undefined
        {"Montr\xC3", "Montr\xC3\x83"},                                         // a UTF-8 letter cut in half
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},                        // no surrogate is UTF-8
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                                          // nor an overlong form
        {"\xFF", "\xC3\xBF"},
        {"\x9F\x8A\x8C", "\xC5\xB8\xC5\xA0\xC5\x92"},                    // the block's last byte too
    };
    // The length is given because a view made from the bare literal would end at its first NUL.
    EXPECT_EQ(ImportText(std::string_view("Jol\0iet\0", 8)), "Joliet") << "no NUL reaches a statement";
    // Characters are counted, not bytes: these 13 bytes hold ten, since the accented letter takes
    // two bytes and the euro sign three.
    EXPECT_EQ(platform::os::Utf8Characters("Montr\xC3\xA9" "al \xE2\x82\xAC"), 10u);
    // The NUL goes first, and the byte 0xE9 left behind is still read as Windows-1252.
    EXPECT_EQ(ImportText(std::string_view("Caf\xE9\0", 5)), "Caf\xC3\xA9");
    for (const auto& c : cases) EXPECT_EQ(ImportText(c.bytes), c.text) << c.bytes;
    // Four bytes are cut before the conversion, so the field ends after 0xE9 although its UTF-8
    // text is five bytes long.
    ImportFormat format = OneField::Make(false, 1, 4, 0);
    ImportFieldReader reader("Caf\xE9 bar", format);
    ASSERT_TRUE(reader.GetField(0));
    EXPECT_EQ(reader.Text(), "Caf\xC3\xA9") << "the field, not the line";
}

TEST(FindDelimitedField, GivesStartAndEndOfTheValue) {
    int start = 0, end = -1;
    ASSERT_TRUE(FindDelimitedField("ab,cde,f", 2, start, end));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    // Both are set again before each call: the search moves start only when it passes a comma, so
    // an old value could remain in it.
    start = 0, end = -1;
    ASSERT_TRUE(FindDelimitedField("ab,cde,f", 3, start, end));
    EXPECT_EQ(start, 7);
    // A value of one character starts and ends at the same index.
    EXPECT_EQ(end, 7);
    start = 0, end = -1;
    // Two commas make three values; a fifth would need four commas.
    EXPECT_FALSE(FindDelimitedField("ab,cde,f", 5, start, end));
}

// NUL bytes are dropped from a value: one made of NUL bytes (and blanks) alone is absent, as a value of blanks is,
// not a present value that holds nothing.
TEST(ImportFieldReader, AValueOfNulBytesAloneIsAbsent) {
    using namespace std::string_literals;
    // The lines are std::string, written with the s suffix, so that the NUL bytes inside them are
    // kept; the const char* of Case would end the line at the first one. In the second row the
    // blanks around the NUL are trimmed first, then the NUL is dropped and nothing remains.
    const struct {
        std::string line;
        bool comma;
        short start, length, column;
        bool found;
        const char* text;
    } cases[] = {
        {"ABCD\0\0\0HIJ"s, false, 5, 3, 0, false, ""},
        {"ABCD \0 HIJ"s, false, 5, 3, 0, false, ""},
        {"ABCDx\0yHIJ"s, false, 5, 3, 0, true, "xy"},
        {"A,\0\0,C"s, true, 0, 0, 2, false, ""},
        {"A, \0 ,C"s, true, 0, 0, 2, false, ""},
        {"A,x\0y,C"s, true, 0, 0, 2, true, "xy"},
    };
    for (const auto& c : cases) {
        const ImportFormat format = OneField::Make(c.comma, c.start, c.length, c.column);
        ImportFieldReader reader(c.line, format);
        // The size names the failing row, as the line itself holds NUL bytes.
        EXPECT_EQ(reader.GetField(0), c.found) << c.line.size();
        EXPECT_EQ(reader.Text(), c.text);
    }
}

} // namespace

// Declared out of the table so that the fixture builds a format without reading the database.
ImportFormat OneField::Empty() {
    return ImportFormat::Detached();
}
