#include "platform/line/LineSocketPath.h"

#include <QDir>

QString lineSocketName(const QString& lineName)
{
    QString name;
    for (const QChar c : lineName) {
        // Dots and slashes are replaced too: "../a" becomes "___a.line".
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        name.append(plain ? c : QChar(u'_'));
    }
    return name + QStringLiteral(".line");
}

QString lineSocketPath(const QString& runtimeDir, const QString& lineName)
{
    return QDir(runtimeDir).filePath(lineSocketName(lineName));
}
