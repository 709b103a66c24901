#include "platform/faxutil/CFaxDriver.h"

#include "platform/base/FilePath.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace kx {

namespace {

// Posted to itself: run the job whose serial is wParam.
constexpr UINT kProcessJob = WM_USER + 1;
// A job whose intake never announced its end is ended this long after it was run.
constexpr UINT kEndGraceMs = 30000;

} // namespace

CFaxDriver::CFaxDriver(std::string product, FaxDriverCallbackFn callback)
    : m_strProduct(std::move(product)), m_pCallback(callback)
{
}

CFaxDriver::~CFaxDriver()
{
    // Jobs still open end now, so that the callback frees their contexts.
    while (!m_jobs.empty())
        EndJob(m_jobs.begin()->first);
}

Result<void, WinError> CFaxDriver::Start()
{
    m_uAllocMessage = RegisterWindowMessage(kAllocMessage);
    m_uDeallocMessage = RegisterWindowMessage(kDeallocMessage);
    return CreateHidden(kWindowName);
}

Result<void, SpoolError> CFaxDriver::PrintDocument(const RenderedDocument& document)
{
    auto spool = CPrintSpool::Create(document);
    if (!spool)
        return fail(spool.error());
    int serial = BeginJob(std::move(spool.value()));
    ProcessJob(serial);
    EndJob(serial);
    return {};
}

int CFaxDriver::AddJobListener(JobListener listener)
{
    int id = m_nNextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void CFaxDriver::RemoveJobListener(int id)
{
    m_listeners.erase(id);
}

LRESULT CFaxDriver::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kProcessJob) {
        // One job's recipients at a time, in the order the jobs came: a job announced while
        // another's dialog is open waits for it, and the next one is taken when it is over.
        if (m_nRunning != 0)
            return 0;
        m_nRunning = static_cast<int>(wParam);
        ProcessJob(m_nRunning);
        m_nRunning = 0;
        for (const auto& [serial, job] : m_jobs) {
            if (!job.bProcessed) {
                PostMessage(kProcessJob, static_cast<WPARAM>(serial), 0);
                break;
            }
        }
        return 0;
    }
    if (message == WM_TIMER) {
        // The grace period of a job that was run but never announced its end.
        int serial = static_cast<int>(wParam);
        KillTimer(wParam);
        if (m_jobs.count(serial) != 0)
            EndJob(serial);
        return 0;
    }
    if (message != 0 && (message == m_uAllocMessage || message == m_uDeallocMessage)) {
        ATOM atom = static_cast<ATOM>(wParam);
        std::optional<std::string> name = GlobalGetAtomName(atom);
        GlobalDeleteAtom(atom);
        if (!name)
            return FALSE;
        QString id = QString::fromStdString(*name);
        if (message == m_uAllocMessage) {
            if (FindJob(id) != 0)
                return FALSE; // announced twice
            auto spool = CPrintSpool::Open(id);
            if (!spool)
                return FALSE;
            // Answer the intake at once: the job runs from the queue, so that the printing
            // program is not held while the recipients are chosen.
            int serial = BeginJob(std::move(spool.value()));
            PostMessage(kProcessJob, static_cast<WPARAM>(serial), 0);
            return TRUE;
        }
        int serial = FindJob(id);
        if (serial == 0)
            return FALSE;
        Job& job = m_jobs.at(serial);
        job.bEndAnnounced = true;
        if (job.bProcessed)
            EndJob(serial);
        return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int CFaxDriver::BeginJob(SpoolJob spool)
{
    int serial = m_nNextSerial++;
    Job& job = m_jobs[serial];
    job.spool = std::move(spool);
    if (m_pTrap == nullptr)
        Call(kFaxJobBegin, job, nullptr);
    Notify(JobEvent::Begun);
    return serial;
}

void CFaxDriver::ProcessJob(int serial)
{
    auto it = m_jobs.find(serial);
    if (it == m_jobs.end() || it->second.bProcessed)
        return;
    Job& job = it->second;
    if (m_pTrap != nullptr && Capture(job)) {
        m_pTrap = nullptr; // a capture ends the trap
    } else {
        if (job.pContext == nullptr)
            Call(kFaxJobBegin, job, nullptr); // begun while a trap was set that did not capture
        FAX_RECIPIENT_REQUEST recipients{};
        CopyToField(recipients.szDocumentName, job.spool.title.toStdString());
        recipients.dwPages = static_cast<DWORD>(job.spool.pages);
        if (Call(kFaxJobRecipients, job, &recipients) == kFaxAnswerRecipientsChosen) {
            FAX_JOB_FILES files{};
            CopyToField(files.szDocumentName, job.spool.title.toStdString());
            CopyToField(files.szTextFile, ToNativePath(job.spool.textFile));
            CopyToField(files.szFaxFile, ToNativePath(job.spool.faxFile));
            Call(kFaxJobFiles, job, &files);
        }
    }
    // The callback may have run a dialog in which the job ended; look it up again.
    it = m_jobs.find(serial);
    if (it == m_jobs.end())
        return;
    it->second.bProcessed = true;
    if (it->second.bEndAnnounced)
        EndJob(serial);
    else if (IsWindow())
        SetTimer(static_cast<UINT_PTR>(serial), kEndGraceMs);
}

void CFaxDriver::EndJob(int serial)
{
    auto it = m_jobs.find(serial);
    if (it == m_jobs.end())
        return;
    Job job = std::move(it->second);
    m_jobs.erase(it);
    if (IsWindow())
        KillTimer(static_cast<UINT_PTR>(serial));
    if (job.pContext != nullptr)
        Call(kFaxJobEnd, job, nullptr);
    CPrintSpool::Remove(job.spool);
    Notify(JobEvent::Ended);
}

int CFaxDriver::Call(DWORD request, Job& job, void* data)
{
    if (m_pCallback == nullptr)
        return 0;
    FAX_DRIVER_REQUEST block{request, job.pContext, data};
    int answer = m_pCallback(&block);
    job.pContext = block.pContext;
    return answer;
}

bool CFaxDriver::Capture(const Job& job)
{
    QTemporaryFile copy(QDir::temp().filePath("kexora-capture-XXXXXX.tif"));
    QFile pages(job.spool.faxFile);
    if (!copy.open() || !pages.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = pages.readAll();
    if (pages.error() != QFileDevice::NoError || copy.write(data) != data.size() || !copy.flush())
        return false;
    copy.setAutoRemove(false);
    CopyToField(m_pTrap->szTiffFile, ToNativePath(copy.fileName()));
    m_pTrap->bCaptured = 1;
    return true;
}

void CFaxDriver::Notify(JobEvent event)
{
    // A listener may remove itself while it is told.
    std::map<int, JobListener> listeners = m_listeners;
    for (auto& [id, listener] : listeners) {
        if (m_listeners.count(id) != 0)
            listener(event);
    }
}

int CFaxDriver::FindJob(const QString& id) const
{
    for (const auto& [serial, job] : m_jobs) {
        if (job.spool.id == id)
            return serial;
    }
    return 0;
}

} // namespace kx
