/*
 * Turns a source file and its includes into one flat token list with macros already expanded.
 * ProcessFile strips comments, joins continued lines and sends each line either to
 * ProcessDirective or, when all enclosing conditions hold, through TokenizeLine and Emit. An
 * #include calls ProcessFile again in the middle of this, so the macros, the condition stack and
 * the token list are shared by all files and the order of lines decides what each one sees.
 * EvaluateCondition reuses the tokenizer for #if but expands macros into a list of its own. Errors
 * are thrown as CRcError with the location of the line.
 */
#include "tools/kxrc/CRcLexer.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Also what ends a header that includes itself without a guard.
constexpr int kMaxIncludeDepth = 32;

// Replaces comments by spaces, keeping line breaks and string literals, so that lines keep their
// numbers.
std::string stripComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out += c;
            // The escaped character is copied along with its backslash, so \" doesn't end the
            // string. An unescaped line break does end it, which confines an unclosed quote to its
            // own line.
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"' || c == '\n')
                inString = false;
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            if (i < text.size())
                out += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                if (text[i] == '\n')
                    out += '\n';
                ++i;
            }
            ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Covers codes up to 0xFFFF, which is enough for the callers: \x takes at most four hexadecimal
// digits and an octal escape at most three. For example, 0xE9 becomes the bytes 0xC3 0xA9.
void appendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::vector<RcToken> CRcLexer::Run(const std::string& path)
{
    ProcessFile(path, {"<command line>", 0});
    if (!m_conditions.empty())
        throw CRcError({path, 0}, "#if without #endif");
    // The list ends with this extra token. It carries the location of the last real token, so that
    // an error about a missing END or operand points to where the text stopped.
    RcToken end;
    end.where = m_tokens.empty() ? RcLocation{path, 1} : m_tokens.back().where;
    m_tokens.push_back(end);
    return std::move(m_tokens);
}

// Looks beside the including file first, then in the include directories in their given order; the
// first regular file wins. An absolute name is tried only as it stands. An empty result means not
// found.
std::string CRcLexer::FindFile(const std::string& name, const std::string& fromFile) const
{
    std::vector<fs::path> candidates;
    if (fs::path(name).is_absolute()) {
        candidates.push_back(name);
    } else {
        candidates.push_back(fs::path(fromFile).parent_path() / name);
        for (const std::string& dir : m_includeDirs)
            candidates.push_back(fs::path(dir) / name);
    }
    // A name the file system refuses (a component too long, say) is a file not found, not a
    // thrown filesystem_error.
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate.lexically_normal().string();
    }
    return {};
}

// One false level hides everything nested in it. With no condition open the result is true.
bool CRcLexer::Active() const
{
    for (const auto& [active, taken] : m_conditions)
        if (!active)
            return false;
    return true;
}

void CRcLexer::ProcessFile(const std::string& path, const RcLocation& includedFrom)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    const std::string canonical = error ? path : resolved.string();
    if (m_onceFiles.count(canonical))
        return;
    if (m_fileStack.size() >= kMaxIncludeDepth)
        throw CRcError(includedFrom, "#include nested too deeply");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CRcError(includedFrom, "cannot open \"" + path + "\"");
    m_filesRead.insert(canonical);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = stripComments(buffer.str());
    m_fileStack.push_back(canonical);
    const std::size_t conditionDepth = m_conditions.size();

    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Fixed before continued lines are joined, while number keeps counting, so the lines that
        // follow still have the right numbers.
        const RcLocation where{path, number};
        // Continued lines count as the first one.
        while (!line.empty() && line.back() == '\\') {
            line.pop_back();
            std::string next;
            if (!std::getline(lines, next))
                break;
            ++number;
            line += next;
        }
        const std::string trimmed = trim(line);
        // Directives are handled before the Active test, because the conditionals in skipped text
        // must still be counted to find the matching #endif.
        if (!trimmed.empty() && trimmed[0] == '#') {
            ProcessDirective(trim(trimmed.substr(1)), where);
            continue;
        }
        // Skipped lines are never tokenized, so characters or numbers that would be errors do no
        // harm there.
        if (!Active())
            continue;
        std::vector<RcToken> tokens;
        TokenizeLine(line, where, tokens);
        for (const RcToken& token : tokens)
            Emit(token, 0);
    }
    // A file has to leave the condition stack as deep as it found it, so an #if can't be opened in
    // one file and closed in another.
    if (m_conditions.size() != conditionDepth)
        throw CRcError({path, number}, "#if without #endif at the end of the file");
    m_fileStack.pop_back();
}

void CRcLexer::ProcessDirective(const std::string& line, const RcLocation& where)
{
    // The name ends at the first character that is not a letter, so #include"a.h" and #if(X) work
    // without a space.
    std::size_t split = 0;
    while (split < line.size() && std::isalpha(static_cast<unsigned char>(line[split])))
        ++split;
    const std::string name = line.substr(0, split);
    const std::string rest = trim(line.substr(split));

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool value = false;
        // In skipped text the expression is not evaluated, so it can't raise an error there. The
        // entry is pushed all the same, as the matching #endif will pop one.
        if (Active()) {
            if (name == "if")
                value = EvaluateCondition(rest, where);
            else
                value = (m_macros.count(rest) != 0) == (name == "ifdef");
        }
        m_conditions.emplace_back(value, value);
        return;
    }
    if (name == "elif" || name == "else") {
        if (m_conditions.empty())
            throw CRcError(where, "#" + name + " without #if");
        auto& [active, taken] = m_conditions.back();
        m_conditions.pop_back();
        const bool outer = Active();
        const bool value = outer && !taken && (name == "else" || EvaluateCondition(rest, where));
        m_conditions.emplace_back(value, taken || value);
        return;
    }
    if (name == "endif") {
        if (m_conditions.empty())
            throw CRcError(where, "#endif without #if");
        m_conditions.pop_back();
        return;
    }
    // Below this point skipped text has no effect: no includes, no macro changes, no #error, and
    // unknown directives pass unnoticed.
    if (!Active())
        return;
    if (name == "include") {
        // The length test comes first because front and back need a non-empty string, and it also
        // rejects a lone quote. Both forms are searched in the same way.
        if (rest.size() < 2 || !((rest.front() == '"' && rest.back() == '"') ||
                                 (rest.front() == '<' && rest.back() == '>')))
            throw CRcError(where, "#include needs \"file\" or <file>");
        const std::string file = rest.substr(1, rest.size() - 2);
        const std::string found = FindFile(file, where.file);
        if (found.empty())
            throw CRcError(where, "cannot find include file \"" + file + "\"");
        ProcessFile(found, where);
    } else if (name == "define") {
        std::size_t end = 0;
        while (end < rest.size() &&
               (std::isalnum(static_cast<unsigned char>(rest[end])) || rest[end] == '_'))
            ++end;
        const std::string macro = rest.substr(0, end);
        if (macro.empty())
            throw CRcError(where, "#define without a name");
        // Only a parenthesis directly behind the name makes a macro function-like: #define A(x) is
        // refused, while #define A (1) is a plain macro with a three-token body.
        if (end < rest.size() && rest[end] == '(')
            throw CRcError(where, "function-like macro " + macro + " is not supported");
        std::vector<RcToken> body;
        // The body is split now but expanded only where the macro is used, so it may name macros
        // that are defined later. A new definition replaces the old one without an error.
        TokenizeLine(rest.substr(end), where, body);
        m_macros[macro] = std::move(body);
    } else if (name == "undef") {
        m_macros.erase(rest);
    } else if (name == "pragma") {
        if (rest == "once")
            m_onceFiles.insert(m_fileStack.back());
    } else if (name == "error") {
        throw CRcError(where, "#error " + rest);
    } else {
        throw CRcError(where, "unknown directive #" + name);
    }
}

// Splits one line without looking at macros and appends to out. It expects comments to be gone and
// continued lines to be joined.
void CRcLexer::TokenizeLine(const std::string& line, const RcLocation& where,
                            std::vector<RcToken>& out) const
{
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        RcToken token;
        token.where = where;
        // The L prefix is dropped: L"x" and "x" give the same token. The test has to come before
        // the identifier branch, which would otherwise take the L as a name.
        const bool wide = (c == 'L' && i + 1 < line.size() && line[i + 1] == '"');
        if (c == '"' || wide) {
            token.kind = RcToken::String;
            i += wide ? 2 : 1;
            for (;;) {
                if (i >= line.size())
                    throw CRcError(where, "string not closed");
                char s = line[i++];
                if (s == '"') {
                    if (i < line.size() && line[i] == '"') { // "" is a quote
                        token.text += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                if (s != '\\') {
                    token.text += s;
                    continue;
                }
                if (i >= line.size())
                    throw CRcError(where, "string not closed");
                s = line[i++];
                switch (s) {
                case 'n':
                    token.text += '\n';
                    break;
                case 't':
                    token.text += '\t';
                    break;
                case 'r':
                    token.text += '\r';
                    break;
                case 'a':
                    token.text += '\a';
                    break;
                case 'x': {
                    unsigned code = 0;
                    int digits = 0;
                    // Stops after four digits, so \x00e9a is the character 0xE9 followed by the
                    // letter a.
                    while (i < line.size() && digits < 4 &&
                           std::isxdigit(static_cast<unsigned char>(line[i]))) {
                        code = code * 16 + static_cast<unsigned>(
                                               std::stoi(std::string(1, line[i++]), nullptr, 16));
                        ++digits;
                    }
                    if (digits == 0)
                        throw CRcError(where, "\\x without hexadecimal digits");
                    appendUtf8(token.text, code);
                    break;
                }
                default:
                    // Up to three octal digits in all: \251 is 2 * 64 + 5 * 8 + 1 = 169. The
                    // result is a character code, not a raw byte, so it is stored as UTF-8.
                    if (s >= '0' && s <= '7') {
                        unsigned code = static_cast<unsigned>(s - '0');
                        for (int k = 0;
                             k < 2 && i < line.size() && line[i] >= '0' && line[i] <= '7'; ++k)
                            code = code * 8 + static_cast<unsigned>(line[i++] - '0');
                        appendUtf8(token.text, code);
                    } else {
                        token.text += s; // \\ \" and the rest stand for themselves
                    }
                }
            }
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            token.kind = RcToken::Identifier;
            while (i < line.size() &&
                   (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
                token.text += line[i++];
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            token.kind = RcToken::Number;
            const std::size_t start = i;
            int base = 10;
            if (c == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
                base = 16;
                i += 2;
            }
            const std::size_t digits = i;
            while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])))
                ++i;
            if (i == digits)
                throw CRcError(where, "malformed number");
            // The CRcError thrown inside this block passes both handlers, as it derives from
            // runtime_error and they catch kinds of logic_error. Values are limited to 32 bits but
            // held in a wider signed type, so 0xFFFFFFFF stays positive.
            try {
                const unsigned long long value =
                    std::stoull(line.substr(digits, i - digits), nullptr, base);
                if (value > 0xFFFFFFFFull)
                    throw CRcError(where, "number too large");
                token.value = static_cast<long long>(value);
            } catch (const std::invalid_argument&) {
                throw CRcError(where, "malformed number \"" + line.substr(start, i - start) + "\"");
            } catch (const std::out_of_range&) {
                throw CRcError(where, "number too large");
            }
            // U suffixes are accepted and leave no trace apart from the token's text; only an L
            // marks the number as long.
            while (i < line.size() && std::string("LlUu").find(line[i]) != std::string::npos) {
                token.isLong = token.isLong || line[i] == 'L' || line[i] == 'l';
                ++i;
            }
            // A letter right behind a number is an error rather than the start of a new name, so
            // 12px is refused.
            if (i < line.size() &&
                (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
                throw CRcError(where,
                               "malformed number \"" + line.substr(start, i - start + 1) + "\"");
            token.text = line.substr(start, i - start);
        } else {
            token.kind = RcToken::Punct;
            // Two-character operators are tried first, otherwise <= would be split into < and =,
            // and a lone = is not an accepted character.
            static const char* const pairs[] = {"&&", "||", "==", "!=", "<=", ">="};
            for (const char* pair : pairs)
                if (line.compare(i, 2, pair) == 0)
                    token.text = pair;
            if (token.text.empty()) {
                if (std::string(",|&~+-*/(){}!<>").find(c) == std::string::npos)
                    throw CRcError(where, std::string("unexpected character '") + c + "'");
                token.text = std::string(1, c);
            }
            i += token.text.size();
        }
        out.push_back(std::move(token));
    }
}

// Appends the token to the output, or the full expansion of its macro. A macro with an empty body
// leaves nothing behind.
void CRcLexer::Emit(const RcToken& token, int depth)
{
    // The limit ends loops through several macros: if A is B and B is A, expansion goes back and
    // forth until depth 32, where the name is output as it stands.
    if (token.kind == RcToken::Identifier && depth < 32) {
        const auto macro = m_macros.find(token.text);
        if (macro != m_macros.end()) {
            // Works on a copy, because the stored body has the location of the #define while
            // errors should point to the place of use.
            for (RcToken body : macro->second) {
                body.where = token.where;
                // A macro that names itself stops expanding there, as in C.
                if (body.kind == RcToken::Identifier && body.text == token.text)
                    m_tokens.push_back(body);
                else
                    Emit(body, depth + 1);
            }
            return;
        }
    }
    m_tokens.push_back(token);
}

bool CRcLexer::EvaluateCondition(const std::string& expression, const RcLocation& where) const
{
    std::vector<RcToken> raw;
    TokenizeLine(expression, where, raw);
    // defined(X) and defined X first, then macros; other names count 0, as in C.
    std::vector<RcToken> tokens;
    // Separate from Emit because the result must go into the local list and not into the output. A
    // macro that names itself stops at the depth limit, and the name left over then counts as 0.
    std::function<void(const RcToken&, int)> expand = [&](const RcToken& t, int depth) {
        const auto macro = m_macros.find(t.text);
        if (t.kind == RcToken::Identifier && macro != m_macros.end() && depth < 32) {
            for (const RcToken& body : macro->second)
                expand(body, depth + 1);
            return;
        }
        tokens.push_back(t);
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Handled on the unexpanded tokens, since expansion would replace the very name being
        // asked about. The answer enters the list as the number 1 or 0.
        if (raw[i].kind == RcToken::Identifier && raw[i].text == "defined") {
            const bool paren = i + 1 < raw.size() && raw[i + 1].text == "(";
            const std::size_t at = i + (paren ? 2 : 1);
            if (at >= raw.size() || raw[at].kind != RcToken::Identifier ||
                (paren && (at + 1 >= raw.size() || raw[at + 1].text != ")")))
                throw CRcError(where, "malformed defined()");
            RcToken value;
            value.kind = RcToken::Number;
            value.value = m_macros.count(raw[at].text) ? 1 : 0;
            tokens.push_back(value);
            i = at + (paren ? 1 : 0);
        } else {
            expand(raw[i], 0);
        }
    }
    std::size_t pos = 0;
    // Returns an empty text at the end, which matches no operator, so the loops below stop there
    // without a separate test.
    const auto peek = [&]() -> std::string { return pos < tokens.size() ? tokens[pos].text : ""; };
    std::function<long long()> orExpr;
    // Reads one operand with its prefixes. A prefix binds tighter than any binary operator, so !A
    // == B means (!A) == B. A macro with an empty body used alone in an #if leaves no tokens and
    // ends in the error here.
    std::function<long long()> unary = [&]() -> long long {
        if (pos >= tokens.size())
            throw CRcError(where, "incomplete #if expression");
        const RcToken& t = tokens[pos++];
        if (t.text == "!")
            return !unary();
        if (t.text == "-")
            return -unary();
        if (t.text == "(") {
            const long long v = orExpr();
            if (peek() != ")")
                throw CRcError(where, "missing ) in #if expression");
            ++pos;
            return v;
        }
        if (t.kind == RcToken::Number)
            return t.value;
        if (t.kind == RcToken::Identifier)
            return 0;
        throw CRcError(where, "unexpected \"" + t.text + "\" in #if expression");
    };
    // Builds the parser for one precedence level from the next tighter one. The returned function
    // copies next and ops, as these parameters are gone when it runs; the position and tokens are
    // shared by reference.
    const auto binary = [&](std::function<long long()> next, std::vector<std::string> ops) {
        return [&, next, ops]() {
            long long v = next();
            for (;;) {
                std::string op;
                for (const std::string& candidate : ops)
                    if (peek() == candidate)
                        op = candidate;
                if (op.empty())
                    return v;
                // Operators of a level group from the left: 5 - 2 - 1 is (5 - 2) - 1 = 2. The
                // right side is parsed even when && or || is already decided, because its tokens
                // have to be consumed.
                ++pos;
                const long long r = next();
                if (op == "+")
                    v += r;
                else if (op == "-")
                    v -= r;
                else if (op == "<")
                    v = v < r;
                else if (op == ">")
                    v = v > r;
                else if (op == "<=")
                    v = v <= r;
                else if (op == ">=")
                    v = v >= r;
                else if (op == "==")
                    v = v == r;
                else if (op == "!=")
                    v = v != r;
                else if (op == "&&")
                    v = v && r;
                else
                    v = v || r;
            }
        };
    };
    // From tightest to loosest. In 1 + 2 == 3 && X, add yields 3, eq yields 1, and andExpr
    // combines that with X. orExpr is assigned last but was declared before unary, which refers to
    // it for parentheses.
    const std::function<long long()> add = binary(unary, {"+", "-"});
    const std::function<long long()> rel = binary(add, {"<", ">", "<=", ">="});
    const std::function<long long()> eq = binary(rel, {"==", "!="});
    const std::function<long long()> andExpr = binary(eq, {"&&"});
    orExpr = binary(andExpr, {"||"});
    const long long value = orExpr();
    // Anything left over is an error. This is also where operators that no level knows end up,
    // such as the * in 2 * 3.
    if (pos != tokens.size())
        throw CRcError(where, "unexpected \"" + tokens[pos].text + "\" in #if expression");
    return value != 0;
}
