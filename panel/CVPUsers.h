// CVPUsers: the video users the panel can appear as, one of them current.
//
// The panel owns one and hands it to the video support, the video user directory dialog and the
// settings pages. The list always holds at least one user: when "VPuser.log" cannot be loaded,
// or holds nobody, the default user (from the user-registration key and the line's
// configuration) is added after whatever was read. Every change is saved at once; a failed save
// is written to the error log and shown, and the change stays in memory. The current index is not
// stored.
#pragma once

#include "panel/CVPUserList.h"

#include <optional>

class CResourceModuleStack;
class CSettings;

class CWnd;

class CVPUsers
{
public:
    // Loads the list from path (the default data directory's "VPuser.log" when empty).
    CVPUsers(const CSettings& settings, CResourceModuleStack& resources, std::string path = {});

    CVPUserDetail* GetCurrentUser() const { return m_list.GetAt(m_nCurrent); }
    int GetCurrentIndex() const { return static_cast<int>(m_nCurrent); }
    void SetCurrentIndex(int index);
    CVPUserDetail* GetUser(int index) const;
    int GetCount() const { return static_cast<int>(m_list.GetCount()); }

    // The display name of the two names (trimmed first name, a blank, the last name, trimmed
    // again), or nothing when neither is given.
    static std::optional<std::string> FormatUserName(const std::string& first,
                                                     const std::string& last);

    // The user-detail dialog, empty: the new user's index, or -1.
    int AddUser(CWnd* pParent);
    // Appends a user: its index, or -1 when the list is full.
    int AppendUser(CVPUserDetail::Fields fields);
    BOOL EditUser(int index, CWnd* pParent);
    // Refuses (message 9712) to delete the last user.
    BOOL DeleteUser(int index, CWnd* pParent);
    void UpdateUser(int index, CVPUserDetail::Fields fields);

    // The default user's fields.
    CVPUserDetail::Fields DefaultUser() const;
    // Whether the last save succeeded.
    BOOL LastSaveSucceeded() const { return m_bSaved; }

private:
    const CSettings& m_settings;
    CResourceModuleStack& m_resources;
    void SaveChanges();

    CVPUserList m_list;
    std::size_t m_nCurrent = 0;
    BOOL m_bSaved = TRUE;
};
