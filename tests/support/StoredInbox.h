// What a kexora process left on disk, read back the way its next start reads it: the test process
// runs the application object over the program's directories and counts the messages in the first
// mailbox's inbox. For the process tests, after the program has ended.
#pragma once

#include "app/CKexApp.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"

#include <QDir>
#include <optional>

// Nothing when the application does not start over the directories or the mailbox cannot be read.
inline std::optional<std::size_t> StoredInboxSize(const QDir& root)
{
    qputenv("KEXORA_DATA_DIR", root.filePath("data").toUtf8());
    qputenv("KEXORA_CONFIG_DIR", root.filePath("config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", root.filePath("run").toUtf8());
    CKexApp app;
    std::optional<std::size_t> size;
    if (app.InitInstance()) {
        if (CMailboxDoc* mailbox = app.OpenMailbox(0, FALSE)) {
            if (const CFolder* inbox = mailbox->GetFolder(CFolder::kInbox))
                size = inbox->GetChildList().size();
            app.CloseMailbox(0);
        }
    }
    app.ExitInstance();
    return size;
}
