// CCallLog: the call log, one SQLite file "CALLLOG.DB" in the default data directory.
//
// The call-log lines (one per watched line) hand every change of a call to Update with the
// call's record and, for an activity, the activity's record: a record without an entry value is
// added and gets one, a record with one replaces the stored entry. Delete removes a call with
// its activities. View answers the entries as the log's window lists them, newest first.
// Serialize writes the whole log to a device, or reads such a copy back and adds its entries.
// Close ends the use of the file; every later operation answers Closed. Dial is the log
// window's "call back": the base refuses, the application's log (CKexoraCallLog) dials.
//
// The file is opened in WAL mode with a busy time-out, every change runs in its own immediate
// transaction and every value is bound as a parameter, so several processes may keep the log.
// The application makes one at start-up (through its CKexoraCallLog) and owns it.
#pragma once

#include "platform/base/CSqliteConnection.h"
#include "platform/base/Result.h"
#include "platform/calllog/CallLogTypes.h"
#include "platform/file/NewSqliteFile.h"

#include <memory>
#include <string>

class CWnd;
class QIODevice;
struct sqlite3;

class CCallLog
{
public:
    enum class Error
    {
        OpenFailed, // the file could not be opened or set up
        Database,   // SQLite reported an error
        Closed,     // the log was closed, or never opened
        NoEntry,    // the record's entry is not (or no longer) in the log
        BadCopy,    // a copy to read back is damaged, short or of another kind
        WriteFailed // the device did not take the whole copy
    };
    static const char* toString(Error error);

    enum class Direction
    {
        Store,
        Load,
    };

    // Opens (creating when missing) the log in the directory; a failure leaves the log closed
    // (IsOpen) and every operation answers the error.
    explicit CCallLog(const std::string& strDefaultDir);
    virtual ~CCallLog();
    // The log's file in the directory as the constructor makes it when it is missing, for a
    // start that makes it together with other new files (kx::MakeSqliteFilesIfMissing).
    static kx::NewSqliteFile NewLogFile(const std::string& strDefaultDir);
    CCallLog(const CCallLog&) = delete;
    CCallLog& operator=(const CCallLog&) = delete;

    bool IsOpen() const { return m_pDb != nullptr; }
    const std::string& GetFilePath() const { return m_strPath; }

    // With pActivity, the activity is added or replaced on the call's entry as well.
    [[nodiscard]] kx::Result<void, Error> Update(CLOGINFO& info,
                                                 CLOGACTIVITYINFO* pActivity = nullptr);
    // Clears the record's entry value.
    [[nodiscard]] kx::Result<void, Error> Delete(CLOGINFO& info);
    [[nodiscard]] virtual kx::Result<std::vector<CCallLogEntry>, Error> View();
    // Store: the whole log to the device. Load: every entry of a stored copy is added (with new
    // entry values); a damaged copy adds nothing.
    [[nodiscard]] virtual kx::Result<void, Error> Serialize(QIODevice& device, Direction direction);
    void Close();

    // The user chose an entry in the log's window to call back; TRUE when a dial started.
    virtual BOOL Dial(const CLOGINFO* pInfo);
    // The log's window: shown (or brought to the front) over the parent; TRUE when it shows.
    // The library's log keeps no window of its own; the application's log has one.
    virtual BOOL ShowWindow(CWnd* /*pParent*/) { return FALSE; }
    // The window while it is open, else null.
    virtual CWnd* GetWindow() const { return nullptr; }
    // The desktop's settings changed (the section named); an open window shows the log anew.
    virtual void WinIniChanged(const std::string& /*strSection*/) {}

private:
    kx::Result<void, Error> Store(QIODevice& device);
    kx::Result<void, Error> Load(QIODevice& device);
    kx::Result<void, Error> Insert(CLOGINFO& info);
    kx::Result<void, Error> StoreActivity(const CLOGINFO& info, CLOGACTIVITYINFO& activity);

    kx::SqliteConnection m_pDb;
    std::string m_strPath;
};
