// CFaxDriver: the fax printer driver's side in the running system.
//
// Registering the fax driver (RegisterFaxDriver) creates one of these: a hidden window named
// "KexoraFaxPrinter" whose endpoint other programs of the user reach. The print intake
// (kexora-print) puts a finished job into the print spool and announces it with the registered
// message "kexoraAllocPrintJob" (the job id as a string); the driver answers at once and then,
// in its own time, runs the job through the registered callback: request 0 (a job begins), 4
// (choose the recipients), 2 (the job's files) and, after "kexoraDeallocPrintJob", 1 (the job
// ends), and removes the job from the spool. Jobs run one at a time, in the order announced. A job
// printed inside this process (PrintDocument) runs the same way before the call returns. While a
// trap is set the next job is captured instead: its pages are copied to a file of their own whose
// path goes into the trap record. Listeners hear when a job begins and ends (the wait of printing a
// document listens).
#pragma once

#include "platform/base/Result.h"
#include "platform/faxutil/CPrintSpool.h"
#include "platform/faxutil/FaxUtilRecords.h"
#include "platform/win/CWnd.h"

#include <functional>
#include <map>
#include <string>

namespace kx {

class CFaxDriver : public CWnd
{
public:
    static constexpr const char* kWindowName = "KexoraFaxPrinter";
    static constexpr const char* kAllocMessage = "kexoraAllocPrintJob";
    static constexpr const char* kDeallocMessage = "kexoraDeallocPrintJob";

    enum class JobEvent
    {
        Begun,
        Ended,
    };
    using JobListener = std::function<void(JobEvent)>;

    CFaxDriver(std::string product, FaxDriverCallbackFn callback);
    ~CFaxDriver() override;

    [[nodiscard]] Result<void, WinError> Start();
    bool IsBusy() const { return !m_jobs.empty(); }
    const std::string& Product() const { return m_strProduct; }

    // Prints a rendered document to the fax printer from inside this process.
    [[nodiscard]] Result<void, SpoolError> PrintDocument(const RenderedDocument& document);

    void SetTrap(FAX_TRAP_RECORD* record) { m_pTrap = record; }
    void ClearTrap() { m_pTrap = nullptr; }

    int AddJobListener(JobListener listener);
    void RemoveJobListener(int id);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Job
    {
        SpoolJob spool;
        void* pContext = nullptr;
        bool bProcessed = false;
        bool bEndAnnounced = false;
    };

    int BeginJob(SpoolJob spool);
    void ProcessJob(int serial);
    void EndJob(int serial);
    int Call(DWORD request, Job& job, void* data);
    bool Capture(const Job& job);
    void Notify(JobEvent event);
    int FindJob(const QString& id) const;

    std::string m_strProduct;
    FaxDriverCallbackFn m_pCallback;
    UINT m_uAllocMessage = 0;
    UINT m_uDeallocMessage = 0;
    std::map<int, Job> m_jobs; // by serial
    int m_nNextSerial = 1;
    int m_nRunning = 0; // the serial of the job whose recipients are being chosen
    FAX_TRAP_RECORD* m_pTrap = nullptr;
    std::map<int, JobListener> m_listeners;
    int m_nNextListener = 1;
};

} // namespace kx
