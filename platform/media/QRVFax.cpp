#include "platform/media/QRVFax.h"

#include "platform/media/FaxPageMerger.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/win/WinApi.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <vector>

std::unique_ptr<QRVFax> QRVFax::New(QRVLine* line)
{
    return std::unique_ptr<QRVFax>(new QRVFax(line));
}

QRVFax::QRVFax(QRVLine* line) : QRVStream(line) {}

QRVFax::~QRVFax()
{
    DetachFromLine();
    m_pTerminal.reset(); // its callbacks are dropped first
}

kx::dsp::FaxTerminal::Events QRVFax::Events()
{
    return {[this](const std::string& remoteId) {
                const WPARAM block = QRVBlock::AllocString(remoteId);
                Post(MSGID_QRV_FAX_REMOTE_ID, block, 0);
                // A window that is gone never frees it; Shutdown releases what is left.
            },
            [this](int page) {
                Post(MSGID_QRV_FAX_PAGE, static_cast<WPARAM>(page), 0);
                Post(MSGID_QRV_FAX_STATUS, QRVFAX_PROGRESS_PAGE, 0);
            },
            [this] { OnFinished(); }};
}

LONG QRVFax::OpenReceive(const std::string& file, const std::string& localNumber, HWND window)
{
    if (m_pTerminal || IsStopped())
        return QRVERR_BAD_STATE;
    if (!m_pLine)
        return QRVERR_NO_DEVICE;
    kx::dsp::FaxTerminal::Settings settings{kx::dsp::FaxTerminal::Role::Answering, localNumber, {}};
    auto terminal = kx::dsp::FaxTerminal::createReceiver(settings, file, Events());
    if (!terminal.ok())
        return QRVERR_NO_FILE;
    m_pTerminal = std::move(terminal).value();
    SetNotifyWindow(window);
    return QRV_OK;
}

LONG QRVFax::OpenSend(const std::string& files, const std::string& localNumber,
                      const std::string& dialNumber, const std::string& /*reserved1*/,
                      const std::string& /*reserved2*/, const std::string& systemName,
                      const std::string& stationId, HWND window)
{
    if (m_pTerminal || IsStopped())
        return QRVERR_BAD_STATE;
    if (!m_pLine)
        return QRVERR_NO_DEVICE;
    // The list names each file followed by "|"; the last bar may be missing.
    std::vector<std::string> list;
    for (const QString& file : QString::fromStdString(files).split('|', Qt::SkipEmptyParts))
        list.push_back(file.toStdString());
    if (list.empty())
        return QRVERR_BAD_INPUT;
    std::string document = list.front();
    std::unique_ptr<QTemporaryFile> merged;
    if (list.size() > 1) {
        merged = std::make_unique<QTemporaryFile>(QDir::temp().filePath("kexora-fax-XXXXXX.tif"));
        if (!merged->open())
            return QRVERR_NO_FILE;
        document = merged->fileName().toStdString();
        if (!FaxPageMerger::merge(list, document).ok())
            return QRVERR_NO_FILE;
    }
    kx::dsp::FaxTerminal::Settings settings{kx::dsp::FaxTerminal::Role::Calling,
                                            stationId.empty() ? localNumber : stationId,
                                            systemName};
    auto terminal = kx::dsp::FaxTerminal::createSender(settings, document, Events());
    if (!terminal.ok())
        return QRVERR_NO_FILE;
    m_pTerminal = std::move(terminal).value();
    m_pMergedDocument = std::move(merged);
    m_strDialNumber = dialNumber;
    SetNotifyWindow(window);
    return QRV_OK;
}

LONG QRVFax::Start()
{
    if (!m_pTerminal || m_bStarted || IsStopped())
        return QRVERR_BAD_STATE;
    const LONG started = StartOnCall(m_strDialNumber, m_bConnected);
    if (started != QRV_OK)
        return started;
    m_bStarted = true;
    return QRV_OK;
}

LONG QRVFax::Stop()
{
    if (!m_bStarted)
        return QRVERR_BAD_STATE;
    if (IsStopped())
        return QRV_OK;
    m_bStopping = true;
    m_pTerminal->terminate(); // reports through OnFinished
    End(QRVFAX_STATUS_STOPPED);
    return QRV_OK;
}

void QRVFax::OnLineInput(const LineAudioFrame& in)
{
    if (m_bConnected)
        m_pTerminal->process(in, m_out);
    else
        m_out.fill(0);
}

bool QRVFax::OnLineOutput(LineAudioFrame& out)
{
    out = m_out;
    return true;
}

void QRVFax::OnConnected()
{
    m_bConnected = true;
}

void QRVFax::OnCallEnded(bool farEndHungUp)
{
    if (IsStopped())
        return;
    if (!m_bConnected) {
        End(QRVFAX_STATUS_NO_ANSWER);
        return;
    }
    m_bStopping = !farEndHungUp;
    m_pTerminal->terminate();
    End(QRVFAX_STATUS_STOPPED); // when terminate had nothing to report
}

void QRVFax::OnFinished()
{
    if (m_bStopping) {
        End(QRVFAX_STATUS_STOPPED);
        return;
    }
    switch (m_pTerminal->outcome()) {
    case kx::dsp::FaxTerminal::Outcome::Done:
        End(QRVFAX_STATUS_DONE);
        return;
    case kx::dsp::FaxTerminal::Outcome::NoFaxMachine:
        End(QRVFAX_STATUS_NO_FAX);
        return;
    case kx::dsp::FaxTerminal::Outcome::DocumentRefused:
        End(QRVFAX_STATUS_REFUSED);
        return;
    case kx::dsp::FaxTerminal::Outcome::TransferFailed:
        End(QRVFAX_STATUS_FAILED);
        return;
    }
}

void QRVFax::End(int status)
{
    if (IsStopped())
        return;
    m_nStatus = status;
    NotifyStopped(status == QRVFAX_STATUS_DONE ? QRV_REASON_DONE : QRV_REASON_ERROR);
}
