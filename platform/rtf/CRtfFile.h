// CRtfFile: conversions between rich-text files and plain-text files, and the empty test.
//
// The helper library's rich text to plain text and back and its empty test rest on these. Plain
// text is written as UTF-8; plain text read is taken as UTF-8 when it is valid UTF-8, else as
// Windows-1252 (the old mailboxes' text files). Every output file is written atomically.
#pragma once

#include "platform/base/Result.h"
#include "platform/rtf/RtfError.h"

#include <QFont>
#include <QString>

namespace kx {

class CRtfFile
{
public:
    [[nodiscard]] static Result<void, RtfError> ConvertToText(const QString& rtfPath,
                                                              const QString& textPath);
    [[nodiscard]] static Result<void, RtfError> ConvertFromText(const QString& textPath,
                                                                const QString& rtfPath);
    // Writes an empty document: what a new text starts from.
    [[nodiscard]] static Result<void, RtfError> CreateEmpty(const QString& rtfPath);
    // TRUE when the file holds no visible text (only white space, or nothing).
    [[nodiscard]] static Result<bool, RtfError> IsEmpty(const QString& rtfPath);

    // Decodes plain text as the conversions do.
    static QString DecodeText(const QByteArray& data);
    // The font that plain text takes when it becomes rich text.
    static QFont PlainTextFont();
};

} // namespace kx
