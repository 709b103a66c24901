// Sets an environment variable (a null value unsets it) for a guard's lifetime and restores it
// afterwards.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class EnvGuard
{
public:
    EnvGuard(const char* pszName, const QByteArray& value)
        : m_pszName(pszName), m_bHad(qEnvironmentVariableIsSet(pszName)), m_old(qgetenv(pszName))
    {
        if (value.isNull())
            qunsetenv(pszName);
        else
            qputenv(pszName, value);
    }
    ~EnvGuard()
    {
        if (m_bHad)
            qputenv(m_pszName, m_old);
        else
            qunsetenv(m_pszName);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* m_pszName;
    bool m_bHad;
    QByteArray m_old;
};
