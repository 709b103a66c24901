// FaxTerminal: one end of a fax call: its T.30 engine, on the front end that carries it.
//
// Owns the call's front end (FaxFrontEnd.h), and with it the one spandsp T.30 engine of the call:
// soft modems on the line audio (T.30 with V.17, V.29 or V.27ter) unless a front end of another
// kind is given. It either sends a multi-page TIFF or receives one; it answers each incoming
// block of samples with a block of its own (`process`), and all of its timers run on the samples
// it is given, so a fax goes as fast as the far end sends frames. What it reports is the
// engine's, the same on every front end. The local
// number is its station id; the remote station id, each finished page and the end of the call
// are reported through the callbacks in `Events`, from inside `process` or `terminate`. spandsp
// calls back into this object, so it is neither copied nor moved; the factories give a
// unique_ptr. Used by the media framework's fax stream and by the far end of the virtual line.
#pragma once

#include "platform/base/Result.h"
#include "platform/dsp/DspError.h"
#include "platform/dsp/FaxFrontEnd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct t30_state_s;

namespace kx::dsp {

class FaxTerminal
{
public:
    using Role = FaxRole;

    // What became of a finished call, from spandsp's completion code.
    enum class Outcome
    {
        Done,            // every page went through
        NoFaxMachine,    // no fax machine answered (also: ended before the machines met)
        DocumentRefused, // the document cannot be read, or the far end cannot take it
        TransferFailed   // the call broke down after the machines had met
    };

    struct Settings
    {
        Role role = Role::Calling;
        std::string localId;    // station id sent to the far end (20 characters at most)
        std::string headerInfo; // text of the page header line when sending; empty: none
    };

    struct Events
    {
        std::function<void(const std::string& remoteId)> remoteId;
        std::function<void(int page)> pageDone; // pages sent or received so far
        std::function<void()> finished;
    };

    // A TIFF whose every page checkDocument found sendable, and the file as it was then: a
    // sender made from it decodes it no more unless the file has changed since.
    class Document
    {
    public:
        const std::string& path() const { return m_strPath; }

    private:
        friend class FaxTerminal;
        struct Stamp
        {
            std::uint64_t device = 0, inode = 0;
            std::int64_t size = -1, modified = 0, changed = 0; // times in nanoseconds
            bool operator==(const Stamp&) const = default;
        };
        static Stamp stampOf(const std::string& path);

        std::string m_strPath;
        Stamp m_stamp;
    };

    // Both take the call's front end, made for the settings' role; without one the fax travels
    // on the line audio (AudioFaxFrontEnd).
    // Sends the pages of the TIFF at `path`; fails unless every page can go out as it is (black
    // and white, complete, 1728, 2048 or 2432 pels wide at a fax resolution).
    [[nodiscard]] static kx::Result<std::unique_ptr<FaxTerminal>, DspError>
    createSender(const Settings& settings, const std::string& path, Events events,
                 std::unique_ptr<FaxFrontEnd> frontEnd = nullptr);
    // The same for a checked document, checked again only when its file changed since.
    [[nodiscard]] static kx::Result<std::unique_ptr<FaxTerminal>, DspError>
    createSender(const Settings& settings, const Document& document, Events events,
                 std::unique_ptr<FaxFrontEnd> frontEnd = nullptr);
    // Whether every page of the TIFF at `path` can be sent (see createSender), decoding each. A
    // file found sendable lately and unchanged since (sent again to the next recipient, or at a
    // retry) is not decoded again.
    [[nodiscard]] static kx::Result<Document, DspError> checkDocument(const std::string& path);
    // The TIFF at `path` that joins the pages of the checked parts in order, each copied as it
    // is or decoded and coded again (FaxPageMerger): sendable without a decode while every part
    // is still as it was checked, checked page by page otherwise.
    [[nodiscard]] static kx::Result<Document, DspError>
    checkJoined(const std::string& path, std::span<const Document> parts);
    // Receives into a new multi-page TIFF at `path`; fails when it cannot be created. A call
    // that stored no page is not done, and leaves no file behind.
    [[nodiscard]] static kx::Result<std::unique_ptr<FaxTerminal>, DspError>
    createReceiver(const Settings& settings, const std::string& path, Events events,
                   std::unique_ptr<FaxFrontEnd> frontEnd = nullptr);
    // Whether a reception into `path` could begin (see createReceiver); nothing is left there.
    [[nodiscard]] static kx::Result<void, DspError> checkReceivable(const std::string& path);

    // Sets on a spandsp T.30 engine what every terminal of the system offers: the modems, the
    // compressions, page sizes and resolutions, and error correction. Besides the terminals'
    // own, the fax benchmarks' bare spandsp terminals take it, so they negotiate what ours do.
    static void offerCapabilities(t30_state_s* t30);

    ~FaxTerminal();
    FaxTerminal(const FaxTerminal&) = delete;
    FaxTerminal& operator=(const FaxTerminal&) = delete;

    // Takes the far end's samples and writes as many of its own into `out` (silence when it has
    // nothing to send). `in` and `out` may differ in size.
    void process(std::span<const std::int16_t> in, std::span<std::int16_t> out);

    // Ends the call now (the line dropped or the user stopped it); a received file is closed
    // with the pages that were complete. Reports `finished` when the call was not over yet.
    void terminate();

    bool finished() const { return m_finished; }
    Outcome outcome() const;
    int completionCode() const { return m_completionCode; } // spandsp's T30_ERR_ code
    int pages() const { return m_pages; }
    const std::string& remoteId() const { return m_remoteId; }

    // What became of the call in words (spandsp's text for its completion code).
    const char* outcomeText() const;

private:
    FaxTerminal(const Settings& settings, bool sending, Events events,
                std::unique_ptr<FaxFrontEnd> frontEnd);
    t30_state_s* t30() { return m_pFrontEnd->t30(); }

    static int onPhaseB(t30_state_s* t30, void* user, int result);
    static int onPhaseD(t30_state_s* t30, void* user, int result);
    static void onPhaseE(t30_state_s* t30, void* user, int completionCode);
    // At the end of a reception: the received pages put in place, or nothing left of a
    // reception without a page.
    void finishReception();
    static std::string receivingPathFor(const std::string& path);
    // The documents found sendable lately, as their files were then.
    static bool knownSendable(const Document& document);
    static void rememberSendable(const Document& document);

    std::unique_ptr<FaxFrontEnd> m_pFrontEnd;
    bool m_sending;
    Events m_events;
    bool m_finished = false;
    bool m_met = false; // the two machines exchanged their capabilities
    int m_completionCode = 0;
    int m_pages = 0;
    std::string m_remoteId;
    std::string m_strReceivePath;   // empty when sending
    std::string m_strReceivingPath; // where spandsp writes until the reception is over
    bool m_bNotPutInPlace = false;  // the received pages could not be put under their name
};

} // namespace kx::dsp
