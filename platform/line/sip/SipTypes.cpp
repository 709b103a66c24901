#include "platform/line/sip/SipTypes.h"

#include <cctype>

const char* toString(SipTransport transport)
{
    switch (transport) {
    case SipTransport::Udp:
        return "udp";
    case SipTransport::Tcp:
        return "tcp";
    case SipTransport::Tls:
        return "tls";
    }
    return "udp";
}

QString registrationText(SipRegistration state, int statusCode)
{
    switch (state) {
    case SipRegistration::Unregistered:
        return QStringLiteral("not registered");
    case SipRegistration::Registering:
        return QStringLiteral("registering");
    case SipRegistration::Registered:
        return QStringLiteral("registered");
    case SipRegistration::Refused:
        return QStringLiteral("registration refused: %1").arg(statusCode);
    case SipRegistration::NoAnswer:
        return QStringLiteral("no answer from the registrar");
    }
    return {};
}

SipCaller callerFromHeader(const std::string& displayName, const std::string& user)
{
    QString name =
        QString::fromUtf8(displayName.data(), static_cast<qsizetype>(displayName.size())).trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return {QString::fromUtf8(user.data(), static_cast<qsizetype>(user.size())), name};
}

LineDisconnectMode disconnectModeForStatus(std::uint16_t statusCode)
{
    switch (statusCode) {
    case 486:
    case 600:
    case 603:
        return LineDisconnectMode::Busy;
    case 408:
    case 480:
    case 487:
        return LineDisconnectMode::NoAnswer;
    default:
        return LineDisconnectMode::Unreachable;
    }
}

std::string dialUri(const std::string& number, const std::string& domain)
{
    std::string wanted = number;
    if (wanted.rfind("sip:", 0) == 0)
        wanted.erase(0, 4);
    std::string user;
    std::string host = domain;
    if (const auto at = wanted.find('@'); at != std::string::npos) {
        host.clear();
        for (char c : wanted.substr(at + 1)) {
            const auto u = static_cast<unsigned char>(c);
            if (std::isalnum(u) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')
                host.push_back(c);
        }
        wanted.resize(at);
    }
    // The unreserved characters of a user part, and the '+' and '*' a telephone number uses.
    for (char c : wanted) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' ||
            c == '*' || c == '+')
            user.push_back(c);
    }
    return "sip:" + user + "@" + host;
}
