// The resource compiler's front end: preprocessing and tokens.
//
// Reads a source file and the files it includes, carries out the preprocessor's work (#include,
// #define of object-like macros, #undef, #if/#ifdef/#ifndef/#elif/#else/#endif with defined(),
// #pragma once, #error) and turns the rest into tokens that carry their file and line. Macros are
// expanded as the tokens are made, so the parser sees numbers where the shared id header defined
// them. Comments of both kinds are removed. Errors throw CRcError.
#pragma once

#include "tools/kxrc/CRcError.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct RcToken
{
    enum Kind
    {
        Identifier,
        Number,
        String,
        Punct,
        End
    };
    Kind kind = End;
    std::string text;    // identifier, punctuation, or the decoded string (UTF-8)
    long long value = 0; // numbers
    bool isLong = false; // a number written with the L suffix
    RcLocation where;
};

class CRcLexer
{
public:
    explicit CRcLexer(std::vector<std::string> includeDirs) : m_includeDirs(std::move(includeDirs))
    {
    }

    // All tokens of the file, ending with one End token.
    std::vector<RcToken> Run(const std::string& path);
    // Every file read, for the build's dependency file.
    const std::set<std::string>& FilesRead() const { return m_filesRead; }
    // The directory of the top file, where file names in statements are looked for first.
    std::string FindFile(const std::string& name, const std::string& fromFile) const;

private:
    void ProcessFile(const std::string& path, const RcLocation& includedFrom);
    void ProcessDirective(const std::string& line, const RcLocation& where);
    void TokenizeLine(const std::string& line, const RcLocation& where,
                      std::vector<RcToken>& out) const;
    void Emit(const RcToken& token, int depth);
    bool EvaluateCondition(const std::string& expression, const RcLocation& where) const;
    bool Active() const;

    std::vector<std::string> m_includeDirs;
    std::vector<RcToken> m_tokens;
    std::map<std::string, std::vector<RcToken>> m_macros;
    std::set<std::string> m_filesRead;
    std::set<std::string> m_onceFiles;
    std::vector<std::string> m_fileStack;
    // One entry per open #if: (this branch active, some branch already taken).
    std::vector<std::pair<bool, bool>> m_conditions;
};
