#include "platform/kxhelp/kxhelpRichText.h"

#include "platform/rtf/CRtfFile.h"

#include <QFile>

namespace {
QString toPath(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
} // namespace

BOOL kxhelpConvertRTFtoASCII(std::string_view source, std::string_view target)
{
    return kx::CRtfFile::ConvertToText(toPath(source), toPath(target)).ok() ? TRUE : FALSE;
}

BOOL kxhelpConvertASCIItoRTF(std::string_view source, std::string_view target)
{
    return kx::CRtfFile::ConvertFromText(toPath(source), toPath(target)).ok() ? TRUE : FALSE;
}

BOOL kxhelpIsRtfFileEmpty(std::string_view path)
{
    const auto empty = kx::CRtfFile::IsEmpty(toPath(path));
    return empty.ok() && empty.value() ? TRUE : FALSE;
}
