/*
 * Walks a finished token list with one cursor, m_nPos, and turns tokens into numbers, styles,
 * names and strings. The Take methods move the cursor only on a match, the Expect methods throw
 * where those return false, and Peek and the Is methods leave it alone. Expressions descend from
 * ParseOr through ParseArithmetic to ParseUnary, which returns to ParseOr inside parentheses.
 * Failures leave through FailAt as a CRcError with a token's place.
 */
#include "tools/kxrc/CRcTokenStream.h"

#include "tools/kxrc/CRcSymbols.h"

#include <limits>
#include <strings.h>

// An index past the end is held at the last token, the lexer's End, so callers may look ahead
// freely. The list must not be empty, as the unsigned size() - 1 would wrap.
const RcToken& CRcTokenStream::Peek(std::size_t ahead) const
{
    const std::size_t at = std::min(m_nPos + ahead, m_tokens.size() - 1);
    return m_tokens[at];
}

// Returns the token passed over, which stays valid because it lives in m_tokens. The cursor never
// leaves the last token, so further calls keep returning End.
const RcToken& CRcTokenStream::Next()
{
    const RcToken& token = Peek();
    if (m_nPos < m_tokens.size() - 1)
        ++m_nPos;
    return token;
}

bool CRcTokenStream::IsKeyword(const char* word, std::size_t ahead) const
{
    const RcToken& token = Peek(ahead);
    return token.kind == RcToken::Identifier && strcasecmp(token.text.c_str(), word) == 0;
}

bool CRcTokenStream::TakeKeyword(const char* word)
{
    if (!IsKeyword(word))
        return false;
    Next();
    return true;
}

bool CRcTokenStream::IsPunct(const char* punct) const
{
    return Peek().kind == RcToken::Punct && Peek().text == punct;
}

bool CRcTokenStream::TakePunct(const char* punct)
{
    if (!IsPunct(punct))
        return false;
    Next();
    return true;
}

void CRcTokenStream::ExpectPunct(const char* punct)
{
    if (!TakePunct(punct))
        Fail(std::string("expected '") + punct + "'");
}

// BEGIN and "{" are not paired with their own closers: TakeEnd accepts END or "}" for either.
void CRcTokenStream::ExpectBegin()
{
    if (!TakeKeyword("BEGIN") && !TakePunct("{"))
        Fail("expected BEGIN");
}

bool CRcTokenStream::TakeEnd()
{
    return TakeKeyword("END") || TakePunct("}");
}

void CRcTokenStream::SkipMemoryOptions()
{
    static const char* const options[] = {"PRELOAD",     "LOADONCALL", "MOVEABLE",
                                          "DISCARDABLE", "PURE",       "IMPURE",
                                          "FIXED",       "SHARED",     "NONSHARED"};
    // Options may come in any order, so passes repeat until one takes nothing. DISCARDABLE
    // MOVEABLE needs one pass for each word and a third to stop. TakeKeyword stands left of || so
    // that it runs even when again is already true.
    for (bool again = true; again;) {
        again = false;
        for (const char* option : options)
            again = TakeKeyword(option) || again;
    }
}

long long CRcTokenStream::ParseExpression()
{
    return ParseOr();
}

long long CRcTokenStream::ParseOr()
{
    long long value = ParseArithmetic();
    while (TakePunct("|"))
        value |= ParseArithmetic();
    return value;
}

// These five operators share one rank and apply from left to right, so 2 + 3 * 4 gives 20. Only |
// binds weaker: 1 | 2 + 4 is 7.
long long CRcTokenStream::ParseArithmetic()
{
    long long value = ParseUnary();
    for (;;) {
        // A constant that leaves 64 bits is an error of the source, never a wrapped value.
        const RcToken& at = Peek();
        bool overflow = false;
        if (TakePunct("+"))
            overflow = __builtin_add_overflow(value, ParseUnary(), &value);
        else if (TakePunct("-"))
            overflow = __builtin_sub_overflow(value, ParseUnary(), &value);
        else if (TakePunct("&"))
            value &= ParseUnary();
        else if (TakePunct("*"))
            overflow = __builtin_mul_overflow(value, ParseUnary(), &value);
        else if (TakePunct("/")) {
            const long long divisor = ParseUnary();
            if (divisor == 0)
                FailAt(at, "division by zero");
            // The one quotient that does not fit 64 bits; it is caught first because the division
            // itself would be undefined.
            overflow = value == std::numeric_limits<long long>::min() && divisor == -1;
            if (!overflow)
                value /= divisor;
        } else
            return value;
        if (overflow)
            FailAt(at, "overflow in a constant expression");
    }
}

long long CRcTokenStream::ParseUnary()
{
    if (IsPunct("-")) {
        const RcToken& at = Next();
        const long long value = ParseUnary();
        if (value == std::numeric_limits<long long>::min())
            FailAt(at, "overflow in a constant expression");
        return -value;
    }
    // The complement is cut to 32 bits, so ~1 is 0xFFFFFFFE and not -2.
    if (TakePunct("~"))
        return ~ParseUnary() & 0xFFFFFFFFll;
    if (TakePunct("(")) {
        const long long value = ParseOr();
        ExpectPunct(")");
        return value;
    }
    const RcToken& token = Peek();
    if (token.kind == RcToken::Number) {
        Next();
        return token.value;
    }
    if (token.kind == RcToken::Identifier) {
        if (const auto value = CRcSymbols::Find(token.text)) {
            Next();
            return *value;
        }
        Fail("unknown symbol " + token.text);
    }
    Fail("expected a number");
}

// Terms are read with ParseArithmetic, which leaves each | to this loop so that NOT can be
// recognised after it. Defaults 0x50000000 with NOT 0x10000000 | 1 give 0x40000001. Order counts
// for the same bit: NOT removes it from earlier terms, while a later term sets it again.
DWORD CRcTokenStream::ParseStyle(DWORD defaults)
{
    DWORD set = 0;
    DWORD cleared = 0;
    do {
        if (TakeKeyword("NOT")) {
            const DWORD bits = static_cast<DWORD>(ParseArithmetic());
            cleared |= bits;
            set &= ~bits;
        } else {
            set |= static_cast<DWORD>(ParseArithmetic());
        }
    } while (TakePunct("|"));
    return (defaults & ~cleared) | set;
}

std::string CRcTokenStream::ParseString()
{
    if (Peek().kind != RcToken::String)
        Fail("expected a string");
    return Next().text;
}

CResourceName CRcTokenStream::ParseName()
{
    const RcToken& token = Peek();
    if (token.kind == RcToken::String) {
        Next();
        return CResourceName::FromText(token.text);
    }
    // An identifier that is no known symbol is itself the name; a known one starts a numeric
    // expression.
    if (token.kind == RcToken::Identifier && !CRcSymbols::Find(token.text)) {
        Next();
        return CResourceName::FromText(token.text);
    }
    const long long value = ParseExpression();
    if (value < 0 || value > 0xFFFF)
        FailAt(token, "resource id " + std::to_string(value) + " is not between 0 and 65535");
    return CResourceName(static_cast<WORD>(value));
}

WORD CRcTokenStream::ParseWord(const char* what)
{
    const RcToken& token = Peek();
    const long long value = ParseExpression();
    // The range joins signed and unsigned 16-bit values: -32768 becomes 0x8000 and 65535 stays
    // 0xFFFF, but -32769 is refused.
    if (value < -0x8000 || value > 0xFFFF)
        FailAt(token, std::string(what) + " " + std::to_string(value) + " does not fit 16 bits");
    return static_cast<WORD>(value & 0xFFFF);
}

void CRcTokenStream::Fail(const std::string& message) const
{
    FailAt(Peek(),
           message + (AtEnd() ? " at the end of the file" : " before \"" + Peek().text + "\""));
}

void CRcTokenStream::FailAt(const RcToken& token, const std::string& message) const
{
    throw CRcError(token.where, message);
}
