#include "platform/media/QRVFax.h"

#include "platform/dsp/FaxFrontEnd.h"
#include "platform/line/CLineFaxPath.h"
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
    QObject::disconnect(&m_context, nullptr, nullptr, nullptr);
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

LONG QRVFax::Open(kx::dsp::FaxRole role, TerminalMaker maker)
{
    m_role = role;
    m_makeTerminal = std::move(maker);
    if (m_pLine->GetFaxPath())
        return QRV_OK;
    auto terminal = m_makeTerminal(nullptr);
    if (!terminal.ok()) {
        m_makeTerminal = nullptr;
        return QRVERR_NO_FILE;
    }
    m_pTerminal = std::move(terminal).value();
    return QRV_OK;
}

LONG QRVFax::OpenReceive(const std::string& file, const std::string& localNumber, HWND window)
{
    if (m_makeTerminal || IsStopped())
        return QRVERR_BAD_STATE;
    if (!m_pLine)
        return QRVERR_NO_DEVICE;
    // A terminal made later, once the fax path has chosen its front end, is refused up front
    // where it could not receive; one made now makes the files itself, once.
    if (m_pLine->GetFaxPath() && !kx::dsp::FaxTerminal::checkReceivable(file).ok())
        return QRVERR_NO_FILE;
    const kx::dsp::FaxTerminal::Settings settings{kx::dsp::FaxRole::Answering, localNumber, {}};
    const LONG opened = Open(settings.role, [this, settings, file](auto frontEnd) {
        return kx::dsp::FaxTerminal::createReceiver(settings, file, Events(), std::move(frontEnd));
    });
    if (opened == QRV_OK)
        SetNotifyWindow(window);
    return opened;
}

LONG QRVFax::OpenSend(const std::string& files, const std::string& localNumber,
                      const std::string& dialNumber, const std::string& /*reserved1*/,
                      const std::string& /*reserved2*/, const std::string& systemName,
                      const std::string& stationId, HWND window)
{
    if (m_makeTerminal || IsStopped())
        return QRVERR_BAD_STATE;
    if (!m_pLine)
        return QRVERR_NO_DEVICE;
    // The list names each file followed by "|"; the last bar may be missing.
    std::vector<std::string> list;
    for (const QString& file : QString::fromStdString(files).split('|', Qt::SkipEmptyParts))
        list.push_back(file.toStdString());
    if (list.empty())
        return QRVERR_BAD_INPUT;
    // Each file is checked on its own, so that one sent before (the message's pages, sent to
    // the next recipient after a cover page of its own) is not decoded again.
    std::vector<kx::dsp::FaxTerminal::Document> parts;
    for (const std::string& file : list) {
        auto part = kx::dsp::FaxTerminal::checkDocument(file);
        if (!part)
            return QRVERR_NO_FILE;
        parts.push_back(std::move(part).value());
    }
    kx::dsp::FaxTerminal::Document sendable = parts.front();
    std::unique_ptr<QTemporaryFile> merged;
    if (list.size() > 1) {
        merged = std::make_unique<QTemporaryFile>(QDir::temp().filePath("kexora-fax-XXXXXX.tif"));
        if (!merged->open())
            return QRVERR_NO_FILE;
        const std::string document = merged->fileName().toStdString();
        if (!FaxPageMerger::merge(list, document).ok())
            return QRVERR_NO_FILE;
        auto joined = kx::dsp::FaxTerminal::checkJoined(document, parts);
        if (!joined)
            return QRVERR_NO_FILE;
        sendable = std::move(joined).value();
    }
    const kx::dsp::FaxTerminal::Settings settings{
        kx::dsp::FaxRole::Calling, stationId.empty() ? localNumber : stationId, systemName};
    const LONG opened = Open(settings.role, [this, settings, sendable](auto frontEnd) {
        return kx::dsp::FaxTerminal::createSender(settings, sendable, Events(),
                                                  std::move(frontEnd));
    });
    if (opened != QRV_OK)
        return opened;
    m_pMergedDocument = std::move(merged);
    m_strDialNumber = dialNumber;
    SetNotifyWindow(window);
    return QRV_OK;
}

LONG QRVFax::Start()
{
    if (!m_makeTerminal || m_bStarted || IsStopped())
        return QRVERR_BAD_STATE;
    CLineFaxPath* path = m_pLine->GetFaxPath();
    if (path)
        path->setDiallingFax(true);
    const LONG started = StartOnCall(m_strDialNumber, m_bConnected);
    if (path)
        path->setDiallingFax(false);
    if (started != QRV_OK)
        return started;
    m_bStarted = true;
    m_pPath = path;
    if (m_pPath) {
        QObject::connect(m_pPath, &CLineFaxPath::opened, &m_context, [this] { OnPathOpened(); });
        QObject::connect(m_pPath, &CLineFaxPath::refused, &m_context, [this] { OnPathRefused(); });
    }
    if (m_bConnected)
        ChooseFrontEnd();
    return QRV_OK;
}

void QRVFax::ChooseFrontEnd()
{
    if (m_pTerminal)
        return;
    if (m_pPath->isOpen()) {
        Begin(m_pPath->makeFrontEnd(m_role));
        return;
    }
    m_bAsked = true;
    m_pPath->request(); // may answer from inside
}

void QRVFax::OnPathOpened()
{
    if (IsStopped() || !m_bConnected)
        return;
    // A far end that moves the fax by itself meets a fresh engine there, unless pages already
    // went as sound: the audio engine had exchanged tones only.
    if (m_pTerminal && m_pTerminal->pages() > 0)
        return;
    m_pTerminal.reset();
    Begin(m_pPath->makeFrontEnd(m_role));
}

void QRVFax::OnPathRefused()
{
    // Only the answer to this stream's own request counts; the fax may run already.
    if (IsStopped() || !m_bAsked || m_pTerminal)
        return;
    if (!m_pPath->audioAllowed()) {
        End(QRVFAX_STATUS_NO_FAX);
        return;
    }
    Begin(nullptr);
}

void QRVFax::Begin(std::unique_ptr<kx::dsp::FaxFrontEnd> frontEnd)
{
    auto terminal = m_makeTerminal(std::move(frontEnd));
    if (!terminal.ok()) {
        End(QRVFAX_STATUS_REFUSED); // the document or the file went away since it was opened
        return;
    }
    m_pTerminal = std::move(terminal).value();
}

LONG QRVFax::Stop()
{
    if (!m_bStarted)
        return QRVERR_BAD_STATE;
    if (IsStopped())
        return QRV_OK;
    m_bStopping = true;
    if (m_pTerminal)
        m_pTerminal->terminate(); // reports through OnFinished
    End(QRVFAX_STATUS_STOPPED);
    return QRV_OK;
}

void QRVFax::OnLineInput(const LineAudioFrame& in)
{
    if (m_bConnected && m_pTerminal)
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
    if (m_pPath)
        ChooseFrontEnd();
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
    if (m_pTerminal)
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
    QObject::disconnect(&m_context, nullptr, nullptr, nullptr);
    NotifyStopped(status == QRVFAX_STATUS_DONE ? QRV_REASON_DONE : QRV_REASON_ERROR);
}
