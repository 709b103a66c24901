// CAddressBook: the phone book, one SQLite file "ADDRBOOK.DB" in the default data directory.
//
// The book holds persons (the fields of an ADDR_RECORD, a speed-dial mark) and groups of persons.
// Every person or group is an entry with a 32-bit entry id; a person's person id is its entry id.
// Windows that list entries register with a callback (Register) and receive the entries with
// InsertKXEntries; every later change of the book reaches every registration as a notification
// with the registration's own id: AB_ENTRY_ADDED, AB_ENTRY_CHANGED, AB_ENTRY_DELETED and
// AB_ENTRIES_CLEARED. A notification carries a plain entry record; nothing is attached to it.
//
// The file is opened in WAL mode with a busy time-out, every change runs in its own immediate
// transaction and every text is bound as a parameter. A file that cannot be read as a phone book
// is reported (Damaged) and kept as it is: the book then stays closed, and nothing creates a new
// file over it. The application opens the book at start-up (InitInstance) and closes it at exit.
#pragma once

#include "platform/addrbook/AddrRecord.h"
#include "platform/base/CSqliteConnection.h"
#include "platform/base/Result.h"
#include "platform/file/NewSqliteFile.h"
#include "platform/win/HWND.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

inline constexpr DWORD AB_ENTRY_ADDED = 1;
inline constexpr DWORD AB_ENTRY_CHANGED = 2;
inline constexpr DWORD AB_ENTRY_DELETED = 4;
inline constexpr DWORD AB_ENTRIES_CLEARED = 8;

// Image numbers of entries in the application's image list of kind 4.
inline constexpr int AB_IMAGE_PERSON = 0;
inline constexpr int AB_IMAGE_GROUP = 1;

// One entry as the lists show it.
struct AB_ENTRY
{
    DWORD dwEntryId = 0;
    BOOL bGroup = FALSE;
    std::string strDisplayName;
    std::string strSortField;
    int iImage = AB_IMAGE_PERSON;
    BOOL bSpeedDial = FALSE;
};

struct AB_NOTIFICATION
{
    DWORD dwCode = 0;
    AB_ENTRY entry; // empty for AB_ENTRIES_CLEARED
};

class CAddressBook
{
public:
    enum class Error
    {
        OpenFailed, // the file could not be opened or created
        Damaged,    // the file is no phone book, or a damaged one; it is kept
        Database,   // SQLite reported an error
        Closed,     // the book was closed, or never opened
        NoEntry,    // no person or group with that id
        BadRecord,  // a person record without a name or with an id that does not fit the call
    };
    static const char* toString(Error error);

    // Sort preferences: the sort field starts with the last name, or with the first name.
    enum class SortPreference
    {
        LastName = 0,
        FirstName = 1,
    };

    // Callback of a registration: (context, notification, registration id); the answer is the
    // receiver's own.
    using Callback = std::function<LRESULT(void* context, const AB_NOTIFICATION&, WORD id)>;

    // The phone book of this process: the application opens it at start-up and closes it at exit;
    // the windows that list or pick persons use it.
    static CAddressBook& Process();

    CAddressBook();
    ~CAddressBook();
    CAddressBook(const CAddressBook&) = delete;
    CAddressBook& operator=(const CAddressBook&) = delete;

    // Opens (creating when missing) the book in the directory.
    [[nodiscard]] kx::Result<void, Error> InitInstance(const std::string& strDefaultDir);
    // The book's file in the directory as InitInstance makes it when it is missing, for a start
    // that makes it together with other new files (kx::MakeSqliteFilesIfMissing).
    static kx::NewSqliteFile NewBookFile(const std::string& strDefaultDir);
    void ExitInstance();
    bool IsOpen() const { return m_pDb != nullptr; }
    const std::string& GetFilePath() const { return m_strPath; }

    // Registrations: a window, its flags and an optional callback with its context. The id is
    // never 0 and is not reused while the book lives; 0 answers a closed book.
    WORD Register(HWND hWnd, DWORD dwFlags, Callback callback, void* pContext);
    void UnRegister(WORD wId);
    // Delivers every entry, in sort order, to the registration as AB_ENTRY_ADDED notifications.
    // FALSE for an unknown registration or a book that cannot be read.
    BOOL InsertKXEntries(WORD wId, SortPreference preference = SortPreference::LastName);
    // There is no other source of entries on this system: nothing is delivered.
    BOOL InsertMAPIEntries(WORD wId);
    // Tells the registration that its entries are gone (AB_ENTRIES_CLEARED).
    void DeleteEntries(WORD wId);

    // Entries.
    std::optional<AB_ENTRY> GetEntry(DWORD dwEntryId,
                                     SortPreference preference = SortPreference::LastName) const;
    std::string GetDisplayName(DWORD dwEntryId) const;
    std::string GetSortField(DWORD dwEntryId,
                             SortPreference preference = SortPreference::LastName) const;
    int GetImageNumber(DWORD dwEntryId) const;
    // The person id of an entry, or -1 (0xFFFFFFFF) for a group or an unknown entry.
    DWORD GetKXPersonID(DWORD dwEntryId) const;
    // Every entry in sort order.
    [[nodiscard]] kx::Result<std::vector<AB_ENTRY>, Error>
    Entries(SortPreference preference = SortPreference::LastName) const;

    // Persons. GetPerson fills the record of the id it holds.
    [[nodiscard]] kx::Result<void, Error> GetPerson(ADDR_RECORD& record) const;
    // Stores a new person (the record's id is -1 or any id; it gets a new one) and writes the id
    // into the record.
    [[nodiscard]] kx::Result<void, Error> AddToPhoneBook(HWND hWnd, ADDR_RECORD& record);
    [[nodiscard]] kx::Result<void, Error> UpdatePerson(const ADDR_RECORD& record);
    [[nodiscard]] kx::Result<void, Error> DeleteEntry(DWORD dwEntryId);
    [[nodiscard]] kx::Result<void, Error> SetSpeedDial(DWORD dwPersonId, BOOL bSpeedDial);
    // The persons marked for speed dial, in sort order.
    std::vector<AB_ENTRY> SpeedDialEntries(SortPreference preference) const;
    // The first person (lowest id) with a telephone entry of that number: the digits of the
    // connection's number must equal the entry's; an area code in the connection must equal the
    // entry's too (digits only). With a match the record is filled and TRUE answered.
    BOOL FindPersonByPhone(const std::string& strAreaCode, const std::string& strNumber,
                           ADDR_RECORD& record) const;

    // Groups.
    [[nodiscard]] kx::Result<DWORD, Error> AddGroup(const std::string& strName,
                                                    const std::vector<DWORD>& members);
    [[nodiscard]] kx::Result<void, Error> SetGroupMembers(DWORD dwGroupId,
                                                          const std::vector<DWORD>& members);
    // The member person ids of a group, in sort order; empty for a person or an unknown id.
    std::vector<DWORD> GroupMembers(DWORD dwGroupId) const;

private:
    struct Registration
    {
        HWND hWnd;
        DWORD dwFlags;
        Callback callback;
        void* pContext;
    };

    void NotifyAll(DWORD dwCode, const AB_ENTRY& entry);
    static AB_ENTRY MakeEntry(DWORD dwId, BOOL bGroup, const ADDR_RECORD* pRecord,
                              const std::string& strGroupName, BOOL bSpeedDial,
                              SortPreference preference);

    kx::SqliteConnection m_pDb;
    std::string m_strPath;
    std::map<WORD, Registration> m_registrations;
    WORD m_wNextId = 1;
};
