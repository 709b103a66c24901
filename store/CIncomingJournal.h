// CIncomingJournal: the messages arriving right now (a recording or a fax on a call), kept on
// disk so that a crash or a kill during a call loses at most the last second of a message, never
// the message.
//
// The call handler notes each file a call is recording or receiving into when it makes it (its
// mailbox, its file, the caller as the call log has it) and drops the note once the message was
// filed and saved, or the file removed. A recording reaches the disk as it is made
// (SoundFileWriter); a fax once its reception is over. At the next start the application takes
// every note left over (CKexApp::FileCutShortMessages): a file that a message of its mailbox
// names is done with; one that holds sound or pages is filed as a message of its mailbox, marked
// as cut short; one without is removed.
//
// The journal is the file "INCOMING.LST" in the data directory, one line per file, saved whole
// at each change through CDurableFile; it holds only the calls of the one program running on
// the data directory. A file under the data directory is written "<<DefDir>>/...", so that a
// copy of the directory, or one moved or restored elsewhere, names its own files.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CTime.h"

#include <string>
#include <vector>

class CIncomingJournal
{
public:
    enum class Kind
    {
        Recording,
        Fax,
    };
    struct Entry
    {
        Kind kind = Kind::Recording;
        DWORD dwMailboxId = 0;
        std::string strPath;
        CTime timeStarted;
        std::string strCallerNumber;
        std::string strCallerName;
        std::string strSubject; // what the message's subject would have been
    };

    explicit CIncomingJournal(std::string strDataDir);

    // FALSE when the note could not be saved (the call goes on all the same).
    BOOL Begin(const Entry& entry);
    void End(const std::string& strPath);
    // The notes on disk, as the last run left them.
    std::vector<Entry> Read() const;
    void Clear();

private:
    BOOL Save(const std::vector<Entry>& entries) const;

    std::string m_strDataDir; // without a trailing separator
    std::string m_strPath;
};
