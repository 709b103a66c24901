/*
 * Checks that Result holds either a value or an error, using parse as the sample, and that it also
 * carries move-only values and void.
 */
#include "platform/base/Result.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using kx::fail;
using kx::Result;

namespace {
enum class ParseError
{
    Empty,
    NotANumber
};

Result<int, ParseError> parse(const std::string& text)
{
    if (text.empty())
        return fail(ParseError::Empty);
    try {
        // stoi throws for text without a leading number and for one too large for int, and both
        // become NotANumber.
        return std::stoi(text);
    } catch (const std::exception&) {
        return fail(ParseError::NotANumber);
    }
}
} // namespace

TEST(Result, CarriesValueOrError)
{
    auto good = parse("42");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 42);

    auto bad = parse("x");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), ParseError::NotANumber);
    EXPECT_EQ(parse("").error(), ParseError::Empty);
}

TEST(Result, MovesOutMoveOnlyValues)
{
    Result<std::unique_ptr<int>, std::string> r = std::make_unique<int>(7);
    // A unique_ptr cannot be copied, so value() must be called on an rvalue.
    auto owned = std::move(r).value();
    EXPECT_EQ(*owned, 7);

    Result<void, std::string> done;
    EXPECT_TRUE(done.ok());
    Result<void, std::string> failed = fail(std::string("disk full"));
    EXPECT_EQ(failed.error(), "disk full");
}
