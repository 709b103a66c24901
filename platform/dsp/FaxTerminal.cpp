#include "platform/dsp/FaxTerminal.h"

#include "platform/base/FilePath.h"
#include "platform/dsp/AudioFaxFrontEnd.h"
#include "platform/file/CDurableFile.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"

#include <QFile>
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <spandsp.h>
#include <sys/stat.h>
#include <utility>

namespace kx::dsp {

namespace {

// A resolution the terminal sends as it stands: about 204 pels an inch across, and normal,
// fine or superfine lines down. spandsp would send any other as the nearest it knows, or refuse
// it only once the far end has answered.
bool isFaxResolution(int dpiX, int dpiY)
{
    const auto near = [](int dpi, int nominal) { return std::abs(dpi - nominal) * 25 <= nominal; };
    return near(dpiX, kx::CFaxImage::kDpiX) &&
           (near(dpiY, 98) || near(dpiY, 196) || near(dpiY, 391));
}

// Every page must decode to its last row, be black and white, as wide as a fax page and of a
// fax resolution. A page whose data is missing would otherwise go out holding only its header
// line, and an unsendable one would fail only after the far end was dialled and had answered.
bool documentSendable(const std::string& path)
{
    auto reader = kx::CFaxTiffReader::Open(kx::ToQtPath(path));
    if (!reader || reader.value()->PageCount() == 0)
        return false;
    for (int n = 0; n < reader.value()->PageCount(); ++n) {
        auto page = reader.value()->CheckPage(n);
        if (!page || !kx::CFaxImage::IsFaxWidth(page.value().width) ||
            !isFaxResolution(page.value().dpiX, page.value().dpiY))
            return false;
    }
    return true;
}

// The documents found sendable lately (FaxTerminal::knownSendable), for every terminal of the
// process.
struct SendableDocuments
{
    std::mutex mutex;
    std::deque<FaxTerminal::Document> documents;
};

SendableDocuments& sendableDocuments()
{
    static SendableDocuments sendable;
    return sendable;
}

bool canCreate(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

FaxTerminal::FaxTerminal(const Settings& settings, bool sending, Events events,
                         std::unique_ptr<FaxFrontEnd> frontEnd)
    : m_pFrontEnd(frontEnd ? std::move(frontEnd)
                           : std::make_unique<AudioFaxFrontEnd>(settings.role)),
      m_sending(sending), m_events(std::move(events))
{
    assert(m_pFrontEnd->role() == settings.role);
    t30_state_t* t30 = this->t30();
    t30_set_tx_ident(t30, settings.localId.substr(0, 20).c_str());
    if (!settings.headerInfo.empty())
        t30_set_tx_page_header_info(t30, settings.headerInfo.substr(0, 50).c_str());
    offerCapabilities(t30);
    t30_set_supported_modems(t30, m_pFrontEnd->modems());
    t30_set_ecm_capability(t30, m_pFrontEnd->errorCorrection() ? TRUE : FALSE);
    t30_set_phase_b_handler(t30, &onPhaseB, this);
    t30_set_phase_d_handler(t30, &onPhaseD, this);
    t30_set_phase_e_handler(t30, &onPhaseE, this);
}

void FaxTerminal::offerCapabilities(t30_state_s* t30)
{
    t30_set_supported_modems(t30, T30_SUPPORT_V27TER | T30_SUPPORT_V29 | T30_SUPPORT_V17);
    t30_set_supported_compressions(t30, T30_SUPPORT_T4_1D_COMPRESSION |
                                            T30_SUPPORT_T4_2D_COMPRESSION |
                                            T30_SUPPORT_T6_COMPRESSION);
    // Every width and length the TIFF layer takes (A4, B4 and A3 across); spandsp offers only
    // A4 width unless told.
    t30_set_supported_image_sizes(
        t30, T30_SUPPORT_215MM_WIDTH | T30_SUPPORT_255MM_WIDTH | T30_SUPPORT_303MM_WIDTH |
                 T30_SUPPORT_UNLIMITED_LENGTH | T30_SUPPORT_A4_LENGTH | T30_SUPPORT_B4_LENGTH |
                 T30_SUPPORT_US_LETTER_LENGTH | T30_SUPPORT_US_LEGAL_LENGTH);
    t30_set_supported_resolutions(t30,
                                  T30_SUPPORT_STANDARD_RESOLUTION | T30_SUPPORT_FINE_RESOLUTION |
                                      T30_SUPPORT_SUPERFINE_RESOLUTION | T30_SUPPORT_R8_RESOLUTION);
    t30_set_ecm_capability(t30, TRUE);
}

kx::Result<std::unique_ptr<FaxTerminal>, DspError>
FaxTerminal::createSender(const Settings& settings, const std::string& path, Events events,
                          std::unique_ptr<FaxFrontEnd> frontEnd)
{
    auto document = checkDocument(path);
    if (!document)
        return kx::fail(document.error());
    return createSender(settings, document.value(), std::move(events), std::move(frontEnd));
}

kx::Result<std::unique_ptr<FaxTerminal>, DspError>
FaxTerminal::createSender(const Settings& settings, const Document& document, Events events,
                          std::unique_ptr<FaxFrontEnd> frontEnd)
{
    // A file replaced, written to or gone since the check is checked afresh.
    if (Document::stampOf(document.path()) != document.m_stamp) {
        if (auto checked = checkDocument(document.path()); !checked)
            return kx::fail(checked.error());
    }
    std::unique_ptr<FaxTerminal> terminal(
        new FaxTerminal(settings, true, std::move(events), std::move(frontEnd)));
    t30_set_tx_file(terminal->t30(), document.path().c_str(), -1, -1);
    return terminal;
}

kx::Result<FaxTerminal::Document, DspError> FaxTerminal::checkDocument(const std::string& path)
{
    Document document;
    document.m_strPath = path;
    // Stamped before the pages are read: a change while they are makes the sender look again.
    document.m_stamp = Document::stampOf(path);
    if (document.m_stamp.size < 0)
        return kx::fail(DspError::FaxFileUnreadable);
    if (knownSendable(document))
        return document;
    if (!documentSendable(path))
        return kx::fail(DspError::FaxFileUnreadable);
    rememberSendable(document);
    return document;
}

kx::Result<FaxTerminal::Document, DspError>
FaxTerminal::checkJoined(const std::string& path, std::span<const Document> parts)
{
    // A page joined from a sendable part decodes as it did there, at the same width and
    // resolution; a part changed since its check may have brought others.
    for (const Document& part : parts) {
        if (Document::stampOf(part.path()) != part.m_stamp)
            return checkDocument(path);
    }
    Document joined;
    joined.m_strPath = path;
    joined.m_stamp = Document::stampOf(path);
    if (joined.m_stamp.size < 0)
        return kx::fail(DspError::FaxFileUnreadable);
    return joined;
}

bool FaxTerminal::knownSendable(const Document& document)
{
    SendableDocuments& sendable = sendableDocuments();
    std::lock_guard lock(sendable.mutex);
    return std::ranges::any_of(sendable.documents, [&](const Document& known) {
        return known.m_strPath == document.m_strPath && known.m_stamp == document.m_stamp;
    });
}

void FaxTerminal::rememberSendable(const Document& document)
{
    // A few: the documents of the faxes being sent now and retried.
    constexpr std::size_t kRemembered = 16;
    SendableDocuments& sendable = sendableDocuments();
    std::lock_guard lock(sendable.mutex);
    std::erase_if(sendable.documents,
                  [&](const Document& known) { return known.m_strPath == document.m_strPath; });
    if (sendable.documents.size() == kRemembered)
        sendable.documents.pop_front();
    sendable.documents.push_back(document);
}

FaxTerminal::Document::Stamp FaxTerminal::Document::stampOf(const std::string& path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0)
        return {};
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size), nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

kx::Result<std::unique_ptr<FaxTerminal>, DspError>
FaxTerminal::createReceiver(const Settings& settings, const std::string& path, Events events,
                            std::unique_ptr<FaxFrontEnd> frontEnd)
{
    if (!canCreate(path))
        return kx::fail(DspError::FaxFileNotWritable);
    std::unique_ptr<FaxTerminal> terminal(
        new FaxTerminal(settings, false, std::move(events), std::move(frontEnd)));
    terminal->m_strReceivePath = path;
    // spandsp writes the pages beside the target, which gets them only once the call is over and
    // they are on the disk: a crash during the call never leaves a cut fax under its name.
    terminal->m_strReceivingPath = receivingPathFor(path);
    if (!canCreate(terminal->m_strReceivingPath))
        return kx::fail(DspError::FaxFileNotWritable);
    t30_set_rx_file(terminal->t30(), terminal->m_strReceivingPath.c_str(), -1);
    return terminal;
}

kx::Result<void, DspError> FaxTerminal::checkReceivable(const std::string& path)
{
    const bool creatable = canCreate(path) && canCreate(receivingPathFor(path));
    std::remove(receivingPathFor(path).c_str());
    std::remove(path.c_str());
    if (!creatable)
        return kx::fail(DspError::FaxFileNotWritable);
    return {};
}

FaxTerminal::~FaxTerminal()
{
    // Release without further callbacks: the owner is going away.
    m_events = {};
    m_pFrontEnd.reset();
    finishReception();
}

void FaxTerminal::process(std::span<const std::int16_t> in, std::span<std::int16_t> out)
{
    m_pFrontEnd->process(in, out);
}

void FaxTerminal::terminate()
{
    if (m_finished)
        return;
    // t30_terminate runs phase E (closing a file being received) while a call is up.
    t30_terminate(t30());
    if (!m_finished) {
        m_completionCode = T30_ERR_CALLDROPPED;
        m_finished = true;
        finishReception();
        if (m_events.finished)
            m_events.finished();
    }
}

FaxTerminal::Outcome FaxTerminal::outcome() const
{
    switch (m_completionCode) {
    case T30_ERR_OK:
        // spandsp ends a call that carried no page without error: nothing was received then.
        if (m_bNotPutInPlace)
            return Outcome::TransferFailed;
        return m_sending || m_pages > 0 ? Outcome::Done : Outcome::TransferFailed;
    case T30_ERR_RX_DCNWHY:
        // The sender heard our capabilities and hung up: it cannot send what we take.
        return Outcome::DocumentRefused;
    case T30_ERR_FILEERROR:
    case T30_ERR_NOPAGE:
    case T30_ERR_BADTIFF:
    case T30_ERR_BADPAGE:
    case T30_ERR_BADTAG:
    case T30_ERR_BADTIFFHDR:
    case T30_ERR_NOMEM:
    case T30_ERR_INCOMPATIBLE:
    case T30_ERR_RX_INCAPABLE:
    case T30_ERR_TX_INCAPABLE:
    case T30_ERR_NORESSUPPORT:
    case T30_ERR_NOSIZESUPPORT:
        return Outcome::DocumentRefused;
    default:
        return m_met ? Outcome::TransferFailed : Outcome::NoFaxMachine;
    }
}

const char* FaxTerminal::outcomeText() const
{
    if (m_bNotPutInPlace)
        return "the received pages could not be saved";
    if (m_completionCode == T30_ERR_OK && outcome() != Outcome::Done)
        return "no page was received";
    return t30_completion_code_to_str(m_completionCode);
}

void FaxTerminal::finishReception()
{
    if (m_sending || m_strReceivingPath.empty())
        return;
    const std::string receiving = std::exchange(m_strReceivingPath, std::string());
    // Nothing of a reception without a page is worth keeping; the file made when the path was
    // checked, or the empty TIFF spandsp began, goes, and so does the name kept for it.
    if (m_pages == 0) {
        std::remove(receiving.c_str());
        std::remove(m_strReceivePath.c_str());
        return;
    }
    if (!kx::PutInPlaceDurably(kx::ToQtPath(receiving), kx::ToQtPath(m_strReceivePath)))
        m_bNotPutInPlace = true;
}

std::string FaxTerminal::receivingPathFor(const std::string& path)
{
    return kx::ToNativePath(kx::ReceivingPath(kx::ToQtPath(path)));
}

int FaxTerminal::onPhaseB(t30_state_s* t30, void* user, int /*result*/)
{
    auto* self = static_cast<FaxTerminal*>(user);
    self->m_met = true;
    const char* ident = t30_get_rx_ident(t30);
    const std::string remote = ident ? ident : "";
    if (remote != self->m_remoteId) {
        self->m_remoteId = remote;
        if (self->m_events.remoteId)
            self->m_events.remoteId(self->m_remoteId);
    }
    return T30_ERR_OK;
}

int FaxTerminal::onPhaseD(t30_state_s* t30, void* user, int /*result*/)
{
    auto* self = static_cast<FaxTerminal*>(user);
    t30_stats_t stats;
    t30_get_transfer_statistics(t30, &stats);
    const int pages = self->m_sending ? stats.pages_tx : stats.pages_rx;
    if (pages != self->m_pages) {
        self->m_pages = pages;
        if (self->m_events.pageDone)
            self->m_events.pageDone(pages);
    }
    return T30_ERR_OK;
}

void FaxTerminal::onPhaseE(t30_state_s* t30, void* user, int completionCode)
{
    auto* self = static_cast<FaxTerminal*>(user);
    if (self->m_finished)
        return;
    t30_stats_t stats;
    t30_get_transfer_statistics(t30, &stats);
    self->m_pages = self->m_sending ? stats.pages_tx : stats.pages_rx;
    self->m_completionCode = completionCode;
    self->m_finished = true;
    self->finishReception();
    if (self->m_events.finished)
        self->m_events.finished();
}

} // namespace kx::dsp
