/*
 * The formatter is checked against printf-like output, and against formats whose conversions do
 * not fit the typed arguments, which must give an error instead of text.
 */
#include "platform/resources/CStringFormatter.h"

#include <gtest/gtest.h>

TEST(StringFormatter, FormatsConversionsLikePrintf)
{
    struct Case
    {
        const char* format;
        std::initializer_list<FormatArg> args;
        const char* expected;
    };
    // Width is a minimum: 1500.0 under %5.1e gives the seven characters 1.5e+03. Precision cuts
    // text, so %.3s turns "abcdef" into "abc". A whole number is accepted by %g, and the 40-bit
    // shift needs long long because int is too narrow.
    const Case cases[] = {
        {"%d,%d", {3, -4}, "3,-4"},
        {"%s has %u new", {"Box", 7u}, "Box has 7 new"},
        {"%08ld|%-4s|%4s", {42L, "ab", "cd"}, "00000042|ab  |  cd"},
        {"%x %X %o", {255, 255, 8}, "ff FF 10"},
        {"%x", {-1}, "ffffffff"},
        {"%I64d", {static_cast<long long>(1) << 40}, "1099511627776"},
        {"%.2f %5.1e", {3.14159, 1500.0}, "3.14 1.5e+03"},
        {"%c%c", {'o', 'k'}, "ok"},
        {"100%% %.3s", {"abcdef"}, "100% abc"},
        {"%g", {2}, "2"},
        {"no conversions", {}, "no conversions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const auto text = CStringFormatter::Format(c.format, c.args);
        ASSERT_TRUE(text.ok()) << text.error();
        EXPECT_EQ(text.value(), c.expected);
    }
}

TEST(StringFormatter, LongTextIsTakenWhole)
{
    const std::string path(4000, 'x');
    const auto text = CStringFormatter::Format("[%s]", {path});
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value(), "[" + path + "]");
}

TEST(StringFormatter, RefusesFormatsThatDoNotMatchTheArguments)
{
    struct Case
    {
        const char* format;
        std::initializer_list<FormatArg> args;
    };
    // Refusals cover missing arguments, wrong types, incomplete conversions such as "%5", huge
    // widths and precisions, and %n, %p, * and positional forms, even where an argument is
    // supplied.
    const Case cases[] = {
        {"%d", {}},       {"%d %d", {1}},      {"%s", {5}},     {"%d", {"text"}}, {"%f", {"text"}},
        {"%n", {1}},      {"%*d", {4, 1}},     {"%1$s", {"a"}}, {"%", {1}},       {"%5", {1}},
        {"%99999d", {1}}, {"%.99999f", {1.0}}, {"%p", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_FALSE(CStringFormatter::Format(c.format, c.args).ok());
    }
}
