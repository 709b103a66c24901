// CLineKind: one kind of telephone line beside the virtual lines (a SIP account, a voice modem):
// the lines of it that are configured, and what its settings tell the application.
//
// Start-up makes one object of each kind and hands it to the application, which hands it to the
// media framework (QRVApp::AddLineKind); every start of the line provider asks each kind for its
// lines afresh, so lines made again after a settings change carry the new settings. The provider
// owns the lines; the kind keeps no line of its own beyond what it needs to find a running one.
// Above the line provider nothing names a concrete kind: a new kind touches platform/line and the
// start-up wiring alone.
#pragma once

#include "platform/base/CErrorLog.h"
#include "platform/line/CLineDevice.h"

#include <memory>
#include <string>
#include <vector>

class CLineKind
{
public:
    // What a kind asks of the application.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The kind's stored settings changed: its lines are to be made again. True when that was
        // done at once; false when it waits until the product line's call has ended.
        [[nodiscard]] virtual bool RemakeLines() = 0;
        // The state of the line of that name changed: the text says it ("registering") for the
        // program's log; ready tells whether the line can take calls now (when it cannot, the
        // panel's status line says why). A host with neither log nor panel lets it pass.
        virtual void LineStatusChanged(const std::string& /*strLineName*/,
                                       const std::string& /*text*/, bool /*bReady*/)
        {
        }
    };

    // What the kind's lines do and what fails them goes to the error log (never a secret).
    CLineKind(Host& host, CErrorLog& errorLog) : m_host(host), m_errorLog(errorLog) {}
    virtual ~CLineKind();
    CLineKind(const CLineKind&) = delete;
    CLineKind& operator=(const CLineKind&) = delete;

    // The kind's lines as configured now, each closed. A line that cannot be made is left out,
    // and the error log says why.
    virtual std::vector<std::unique_ptr<CLineDevice>> makeLines() = 0;

protected:
    Host& host() const { return m_host; }
    CErrorLog& errorLog() const { return m_errorLog; }

private:
    Host& m_host;
    CErrorLog& m_errorLog;
};
