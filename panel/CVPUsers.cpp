/*
 * Puts rules around the stored user list: the last user cannot be deleted, and the current index
 * follows deletions. Construction loads the file and fills in a default user where needed;
 * afterwards adding, editing, updating and deleting change the list in memory first and then go
 * through SaveChanges. Indices arrive as int and are checked by GetUser, which answers null for
 * one out of range.
 */
#include "panel/CVPUsers.h"

#include "panel/CVPUserDetailDlg.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/tapi/CTapiLocation.h"
#include "resources/module/PanelWindowIds.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/MessageBox.h"

#include <QFile>

namespace {

constexpr const char* kRegistrationKey = "SOFTWARE\\Marbek Corporation\\User Registration";
constexpr const char* kUserFile = "VPuser.log";
// The list's count is stored in 16 bits.
constexpr std::size_t kMaxUsers = 0xFFFF;

// The text itself, or the string resource when it is empty; a missing resource gives an empty
// string.
std::string orString(const CResourceModuleStack& resources, std::string text, UINT nStringId)
{
    if (!text.empty())
        return text;
    return resources.Current().LoadString(nStringId).value_or(std::string());
}

} // namespace

CVPUsers::CVPUsers(const CSettings& settings, CResourceModuleStack& resources, std::string path)
    : m_settings(settings), m_resources(resources),
      m_list(path.empty() ? settings.GetDefaultDirectory() + "/" + kUserFile : std::move(path))
{
    const auto loaded = m_list.Load();
    // A missing file counts as a first start: nothing is logged or renamed.
    if (!loaded && loaded.error().cause != StoreFileError::Cause::FileNotFound) {
        // The file is there but cannot be read (or breaks off): keep it for the user, and save
        // over nothing that might still be recovered.
        AppendErrorLog(loaded.error().toString());
        if (!m_list.KeepUnreadable())
            AppendErrorLog("The video user list " + m_list.GetPath() + " could not be set aside.");
    }
    // After a failed load the default goes behind the users that were read, say at index 2 after
    // two of them, while index 0 stays current. It is not saved until the first change.
    if (!loaded || m_list.GetCount() == 0)
        m_list.Append(std::make_unique<CVPUserDetail>(DefaultUser()));
}

void CVPUsers::SetCurrentIndex(int index)
{
    if (GetUser(index))
        m_nCurrent = static_cast<std::size_t>(index);
}

CVPUserDetail* CVPUsers::GetUser(int index) const
{
    return index < 0 ? nullptr : m_list.GetAt(static_cast<std::size_t>(index));
}

std::optional<std::string> CVPUsers::FormatUserName(const std::string& first,
                                                    const std::string& last)
{
    if (first.empty() && last.empty())
        return std::nullopt;
    const auto trim = [](std::string_view text) {
        const auto begin = text.find_first_not_of(' ');
        if (begin == std::string_view::npos)
            return std::string();
        return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
    };
    // " Ann " and "Lee " give "Ann ", then "Ann Lee ", then "Ann Lee". Without a first name no
    // blank is put in front, and two names of blanks give an empty text, not nothing.
    std::string name = trim(first);
    if (!name.empty())
        name += ' ';
    name += last;
    return trim(name);
}

int CVPUsers::AddUser(CWnd* pParent)
{
    CVPUserDetailDlg dialog(pParent);
    if (dialog.DoModal() != IDOK)
        return -1;
    return AppendUser(dialog.GetFields());
}

int CVPUsers::AppendUser(CVPUserDetail::Fields fields)
{
    if (m_list.GetCount() >= kMaxUsers)
        return -1;
    const std::size_t index = m_list.Append(std::make_unique<CVPUserDetail>(std::move(fields)));
    // The index is returned even when saving fails, as the user stays in memory; LastSaveSucceeded
    // tells the difference.
    SaveChanges();
    return static_cast<int>(index);
}

BOOL CVPUsers::EditUser(int index, CWnd* pParent)
{
    // The pointer is used again after the modal dialog, so the user must not be deleted while it
    // is open.
    CVPUserDetail* user = GetUser(index);
    if (!user)
        return FALSE;
    CVPUserDetailDlg dialog(pParent);
    dialog.SetFields(user->GetFields());
    if (dialog.DoModal() != IDOK)
        return FALSE;
    user->SetFields(dialog.GetFields());
    SaveChanges();
    return TRUE;
}

BOOL CVPUsers::DeleteUser(int index, CWnd* pParent)
{
    // Tested before the index, so with one user left even a wrong index brings the message.
    if (m_list.GetCount() == 1) {
        MessageBoxId(pParent, IDS_VIDEO_LAST_USER, 0, MB_ICONWARNING);
        return FALSE;
    }
    if (!GetUser(index))
        return FALSE;
    m_list.RemoveAt(static_cast<std::size_t>(index));
    const auto deleted = static_cast<std::size_t>(index);
    // With user 3 current, deleting 1 moves the current index to 2, which still names the same
    // user; deleting 3 makes the first user current, and deleting 5 leaves the index alone.
    if (deleted < m_nCurrent)
        --m_nCurrent;
    else if (deleted == m_nCurrent)
        m_nCurrent = 0;
    SaveChanges();
    return TRUE;
}

void CVPUsers::UpdateUser(int index, CVPUserDetail::Fields fields)
{
    if (CVPUserDetail* user = GetUser(index)) {
        user->SetFields(std::move(fields));
        SaveChanges();
    }
}

CVPUserDetail::Fields CVPUsers::DefaultUser() const
{
    const auto registration = [this](std::string_view value) {
        std::string text =
            m_settings.GetRegistryString(HKEY_LOCAL_MACHINE, kRegistrationKey, value).value_or("");
        if (text.size() > 256)
            text.resize(256);
        return text;
    };
    CVPUserDetail::Fields fields;
    fields[CVPUserDetail::FirstName] =
        orString(m_resources, registration("FirstName"), IDS_VIDEO_DEFAULT_FIRST);
    fields[CVPUserDetail::LastName] =
        orString(m_resources, registration("LastName"), IDS_VIDEO_DEFAULT_LAST);
    // The current location's country; the area code below is that of the first location.
    std::string country;
    if (CTapiLocation current; current.FindLocationCurrent())
        country = std::to_string(current.GetCountryCode());
    fields[CVPUserDetail::CountryCode] = country.empty() ? "000" : country;
    CTapiLocation location;
    // Without such a location the area code stays empty.
    if (location.FindLocationPermanentId(0))
        fields[CVPUserDetail::AreaCode] = location.GetCityCode().substr(0, 256);
    std::string number = m_settings.GetConfigLineString(1, "LocalPhoneNumber", "");
    if (number.size() > 256)
        number.resize(256);
    fields[CVPUserDetail::PhoneNumber] =
        orString(m_resources, std::move(number), IDS_VIDEO_DEFAULT_NUMBER);
    fields[CVPUserDetail::EmailAddress] =
        orString(m_resources, registration("EmailAddress"), IDS_VIDEO_DEFAULT_EMAIL);
    return fields;
}

void CVPUsers::SaveChanges()
{
    const auto saved = m_list.Save();
    // Set before the early return, so a later success clears an earlier failure.
    m_bSaved = saved ? TRUE : FALSE;
    if (saved)
        return;
    AppendErrorLog(saved.error().toString());
    MessageBoxId(nullptr, IDS_VIDEO_USERS_NOT_SAVED, 0, MB_ICONWARNING);
}
