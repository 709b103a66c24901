// The parser's view of the tokens: reading, keywords, numeric expressions and style
// expressions. Shared by the statement parser and the dialog compiler; errors throw CRcError at
// the token's place.
#pragma once

#include "platform/resources/ResourceTypes.h"
#include "tools/kxrc/CRcLexer.h"

#include <string>
#include <vector>

class CRcTokenStream
{
public:
    explicit CRcTokenStream(std::vector<RcToken> tokens) : m_tokens(std::move(tokens)) {}

    const RcToken& Peek(std::size_t ahead = 0) const;
    const RcToken& Next();
    bool AtEnd() const { return Peek().kind == RcToken::End; }

    // Keywords compare without regard to case.
    bool IsKeyword(const char* word, std::size_t ahead = 0) const;
    bool TakeKeyword(const char* word);
    bool IsPunct(const char* punct) const;
    bool TakePunct(const char* punct);
    void ExpectPunct(const char* punct);
    // BEGIN or "{"; END or "}".
    void ExpectBegin();
    bool TakeEnd();
    // A comma between arguments; rc allows it to be left out in some places.
    void TakeOptionalComma() { TakePunct(","); }
    // Skips the memory options (PRELOAD, DISCARDABLE, ...) that old sources carry.
    void SkipMemoryOptions();

    // A number: an expression of numbers, symbols, | & + - * / ~ and parentheses.
    long long ParseExpression();
    // A style: terms joined by |, a term preceded by NOT removes its bits from the defaults.
    DWORD ParseStyle(DWORD defaults);
    std::string ParseString();
    // The name of a resource: a number or an expression, else a text.
    CResourceName ParseName();
    // A WORD value; larger values are an error (a negative one wraps, so -1 is 0xFFFF).
    WORD ParseWord(const char* what);

    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void FailAt(const RcToken& token, const std::string& message) const;

private:
    long long ParseOr();
    long long ParseArithmetic();
    long long ParseUnary();

    std::vector<RcToken> m_tokens;
    std::size_t m_nPos = 0;
};
