// The one-time upgrade of the mailbox store of the previous release (1.8) to this one (2.0).
//
// Index entries get record-file names of the current form, the index and the global data are
// written in their current versions, every mailbox is loaded (while the host reports the upgrade
// its names are mapped as they are read, and its record's and parts' files are converted once the
// manager has read it: CMailboxDoc::ConvertUpgradedFiles) and saved again, the Fax on
// Demand folder is folded into Drafts, and mailboxes numbered 10 and above are dissolved into
// mailbox 0: their messages move there, and only a mailbox whose messages all moved loses its
// entry and directory. The application runs it at start-up while IsUpgradingMailboxes holds;
// what it did and what it left alone is written to UPGRADE.LOG in the default data directory.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class CStoreContext;

// The record file of a mailbox: its directory and "%08ld.mbx".
std::string GetMailboxRecordPath(CStoreContext& context, DWORD mailboxId);
// Gives the mailbox's index entry the record-file name of the current form (no save).
void UpdateMailboxFilename(CStoreContext& context, DWORD mailboxId);

// Runs the upgrade; the lines of its log. Stops early, leaving what it has not reached, when the
// index or the global data cannot be read.
std::vector<std::string> UpgradeMailboxesFrom18To20(CStoreContext& context);

// Where the upgrade puts component files: the default data directory, and the directory of
// mailbox 0, where the files of dissolved mailboxes move.
struct UpgradeFolders
{
    std::string data;
    std::string system;
};
UpgradeFolders UpgradeFoldersOf(const CStoreContext& context);
// An old component file's path under the data directory: its mailbox directory's name and its
// file name; empty when the path names no directory.
std::string ReRootComponentPath(const std::string& dataDir, const std::string& path);
// The conversion of an old component file's path after its part was loaded in the upgrade: the
// path is re-rooted under the default data directory (empty when it has no directory); the file
// of a mailbox numbered 10 or above is copied into mailbox 0's directory under a free name with
// the extension and the old one deleted. The new path.
std::string UpgradeComponentPath(const UpgradeFolders& folders, const std::string& path,
                                 const std::string& extension);
// The same for a fax part's image: an old received-fax file (".kxx") is re-rooted and converted
// into a TIFF through the installed COldFaxConverter. All its pages converted, the old file goes;
// some, the TIFF is used and the old file stays; none (or no converter), the part keeps the old
// file, which the upgrade logs.
std::string UpgradeFaxPath(const UpgradeFolders& folders, const std::string& path);
// The same for a text part's plain text of the old release: the text becomes a rich-text file of
// the same name with ".rtf" (moved into mailbox 0 for a dissolved mailbox), the plain text goes.
std::string UpgradeTextPath(const UpgradeFolders& folders, const std::string& path);
