// What the SIP line makes of what a peer sends: the caller from the From header, the cause of a
// failed call from its status code, the URI it dials for a number.

#include "platform/line/sip/SipTypes.h"

#include <gtest/gtest.h>

TEST(SipTypes, CallerComesFromTheDisplayNameAndTheUserPart)
{
    const struct
    {
        const char* displayName;
        const char* user;
        const char* number;
        const char* name;
    } cases[] = {
        {"\"Test Caller\"", "caller", "caller", "Test Caller"},
        {"Plain Name", "5550100", "5550100", "Plain Name"},
        {"", "+4930123", "+4930123", ""},
        {"\"Say \\\"hi\\\"\"", "x", "x", "Say \"hi\""},
        {"\"", "y", "y", "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayName);
        const SipCaller caller = callerFromHeader(c.displayName, c.user);
        EXPECT_EQ(caller.m_strNumber, c.number);
        EXPECT_EQ(caller.m_strName, c.name);
    }
}

TEST(SipTypes, FinalAnswersReadAsBusyNoAnswerOrUnreachable)
{
    const struct
    {
        std::uint16_t code;
        LineDisconnectMode mode;
    } cases[] = {
        {486, LineDisconnectMode::Busy},        {600, LineDisconnectMode::Busy},
        {603, LineDisconnectMode::Busy},        {408, LineDisconnectMode::NoAnswer},
        {480, LineDisconnectMode::NoAnswer},    {487, LineDisconnectMode::NoAnswer},
        {404, LineDisconnectMode::Unreachable}, {503, LineDisconnectMode::Unreachable},
        {500, LineDisconnectMode::Unreachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(disconnectModeForStatus(c.code), c.mode);
    }
}

TEST(SipTypes, ANumberNeverAddsParametersOrHeadersToTheDialledUri)
{
    const struct
    {
        const char* number;
        const char* uri;
    } cases[] = {
        {"5550199", "sip:5550199@pbx.example:5060"},
        {"+49 30 123-45", "sip:+4930123-45@pbx.example:5060"},
        {"alice@other.example", "sip:alice@other.example"},
        {"sip:bob@10.0.0.2:5070", "sip:bob@10.0.0.2:5070"},
        {"1;transport=tcp?Route=<sip:evil>", "sip:1transporttcpRoutesipevil@pbx.example:5060"},
        {"2@host;maddr=evil", "sip:2@hostmaddrevil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(dialUri(c.number, "pbx.example:5060"), c.uri);
    }
}
