// QRVFax: a fax stream: receives a fax into a multi-page TIFF, or sends one.
//
// The fax's T.30 engine runs on the front end the line offers (CLineFaxPath: T.38 packets on a
// SIP line), asked for once the call is up; until the line has answered the stream is silent.
// Where the line has none, or it refuses and the line allows sound, the fax travels on the line
// audio; where the line allows no sound, a refusal ends the fax as QRVFAX_STATUS_NO_FAX. A far
// end that moves the fax to the line's front end by itself before any page was carried gets a
// fresh engine there. What the stream reports is the same on every front end.
//
// OpenReceive answers as the called fax machine on the call that is up; OpenSend sends the
// TIFF as the calling machine, dialling the number first when the line has no call (an empty
// number sends on the call that is up). The local number is the station id of a reception; a
// transmission uses the station id given, or the local number when that is empty, and puts the
// system name in each page's header line. Start runs it. While it runs it posts to its window the
// remote station id (MSGID_QRV_FAX_REMOTE_ID, a QRVBlock), each finished page
// (MSGID_QRV_FAX_PAGE, then MSGID_QRV_FAX_STATUS with QRVFAX_PROGRESS_PAGE).
//
// It stops once, with the status GetStatus then holds (QRVFAX_STATUS_ in QRVTypes.h): reason 0
// only when every page went through (QRVFAX_STATUS_DONE), and for a reception at least one page
// was stored; reason 1 for every other end. A Stop, and a hang-up by the system, give
// QRVFAX_STATUS_STOPPED with reason 1: a stopped transfer is never reported as done. A sender
// that hears our capabilities and hangs up is QRVFAX_STATUS_REFUSED. A received file keeps the
// pages that were complete; deleting it after a failure is the caller's choice; a reception that
// stored no page leaves no file. A transmission takes a list of TIFF files, each followed by "|":
// their pages go out in one call, in the order of the list (several files are joined into a
// temporary TIFF that lives as long as the stream). A file that cannot be read, or holds a page a
// fax cannot carry, fails the opening, before anything is dialled, a single file as a list.
#pragma once

#include "platform/dsp/FaxTerminal.h"
#include "platform/media/QRVStream.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class CLineFaxPath;
class QTemporaryFile;

class QRVFax : public QRVStream
{
public:
    static std::unique_ptr<QRVFax> New(QRVLine* line);
    ~QRVFax() override;

    LONG OpenReceive(const std::string& file, const std::string& localNumber, HWND window);
    LONG OpenSend(const std::string& files, const std::string& localNumber,
                  const std::string& dialNumber, const std::string& reserved1,
                  const std::string& reserved2, const std::string& systemName,
                  const std::string& stationId, HWND window);
    LONG Start();
    LONG Stop() override;

    int GetStatus() const { return m_nStatus; }
    int GetPages() const { return m_pTerminal ? m_pTerminal->pages() : 0; }
    std::string GetRemoteId() const { return m_pTerminal ? m_pTerminal->remoteId() : ""; }

private:
    explicit QRVFax(QRVLine* line);

    void OnLineInput(const LineAudioFrame& in) override;
    bool OnLineOutput(LineAudioFrame& out) override;
    void OnCallEnded(bool farEndHungUp) override;
    void OnConnected() override;
    bool IsFaxStream() const override { return true; }

    using TerminalMaker =
        std::function<kx::Result<std::unique_ptr<kx::dsp::FaxTerminal>, kx::dsp::DspError>(
            std::unique_ptr<kx::dsp::FaxFrontEnd>)>;
    // Keeps the maker of the opened fax's terminal; on a line without a front end of its own the
    // terminal is made at once. QRV_OK, or why it cannot open.
    LONG Open(kx::dsp::FaxRole role, TerminalMaker maker);
    kx::dsp::FaxTerminal::Events Events();
    // The call is up: the fax starts on the line's front end, or asks for it.
    void ChooseFrontEnd();
    void OnPathOpened();
    void OnPathRefused();
    // The terminal on `frontEnd` (null: the line audio) starts the fax.
    void Begin(std::unique_ptr<kx::dsp::FaxFrontEnd> frontEnd);
    void OnFinished();
    void End(int status);

    std::unique_ptr<QTemporaryFile> m_pMergedDocument; // the pages of a list of several files
    kx::dsp::FaxRole m_role = kx::dsp::FaxRole::Calling;
    TerminalMaker m_makeTerminal;                      // set once opened
    std::unique_ptr<kx::dsp::FaxTerminal> m_pTerminal; // once the front end is chosen
    CLineFaxPath* m_pPath = nullptr;                   // the line's, while the stream runs
    bool m_bAsked = false;                             // the path was asked for
    QObject m_context;                                 // scopes the connections to the path
    std::string m_strDialNumber;
    bool m_bStarted = false;
    bool m_bConnected = false; // the transfer runs on a connected call
    bool m_bStopping = false;  // the system ends it: Stop or its own hang-up
    int m_nStatus = 0;
    LineAudioFrame m_out{};
};
