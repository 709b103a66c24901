// CVPUserList: the video users in their order and the file that keeps them, "VPuser.log" in the
// default data directory: a list version of 1, a 16-bit count, then the CVPUserDetail records as
// object records.
//
// Load keeps the records read before an error. Save writes the whole list to a temporary file
// and replaces the file only when every byte was written, so a crash or a full disk leaves the
// previous list whole. A file that exists but cannot be read is kept under a name that says so
// (KeepUnreadable) before anything is saved over it.
#pragma once

#include "panel/CVPUserDetail.h"
#include "store/StoreFile.h"

#include <memory>
#include <vector>

class CVPUserList
{
public:
    // The list of the file at path; nothing is read yet.
    explicit CVPUserList(std::string path);

    [[nodiscard]] StoreFileResult Load();
    [[nodiscard]] StoreFileResult Save() const;
    // Renames an unreadable file to "<path>.unreadable" (an older one of that name goes); the
    // path then names no file. FALSE when the rename failed.
    BOOL KeepUnreadable() const;

    const std::string& GetPath() const { return m_strPath; }
    std::size_t GetCount() const { return m_users.size(); }
    CVPUserDetail* GetAt(std::size_t index) const;
    std::size_t Append(std::unique_ptr<CVPUserDetail> user);
    void RemoveAt(std::size_t index);

private:
    std::string m_strPath;
    std::vector<std::unique_ptr<CVPUserDetail>> m_users;
};
