/*
 * Keeps the video users in memory and moves them to and from one archive file. Load reads a
 * version, a count and that many objects, and hands those that prove to be CVPUserDetail over to
 * the list; Save writes the same sequence back. Callers address users by index, so a removal
 * shifts the users behind it.
 */
#include "panel/CVPUserList.h"

#include "platform/file/CDurableFile.h"
#include "store/CArchive.h"

#include <QFile>
#include <array>

namespace {

constexpr WORD kListVersion = 1;

CClassTable UserClasses()
{
    static const std::array<const CRuntimeClass*, 1> classes = {&CVPUserDetail::classCVPUserDetail};
    return classes;
}

} // namespace

CVPUserList::CVPUserList(std::string path) : m_strPath(std::move(path)) {}

StoreFileResult CVPUserList::Load()
{
    return LoadArchiveFile(QString::fromStdString(m_strPath), UserClasses(), [this](CArchive& ar) {
        if (ar.ReadWord() != kListVersion) {
            ar.SetError(ArchiveError::BadSchema);
            return;
        }
        const WORD count = ar.ReadWord();
        // Users are added to what m_users already holds, so a second Load would repeat them.
        for (WORD i = 0; i < count && !ar.failed(); ++i) {
            std::unique_ptr<CObject> object = ar.ReadObject();
            if (ar.failed())
                return;
            auto* user = dynamic_cast<CVPUserDetail*>(object.get());
            if (!user) {
                ar.SetError(ArchiveError::BadClass);
                return;
            }
            // Ownership moves here: object lets go before the list's unique_ptr takes the same
            // pointer, or the user would be deleted twice.
            object.release();
            m_users.emplace_back(user);
        }
    });
}

StoreFileResult CVPUserList::Save() const
{
    return SaveArchiveFile(QString::fromStdString(m_strPath), [this](CArchive& ar) {
        ar.WriteWord(kListVersion);
        // The count must fit 16 bits: 65536 users would be written as 0 and none read back.
        ar.WriteWord(static_cast<WORD>(m_users.size()));
        for (const auto& user : m_users)
            ar.WriteObject(user.get());
    });
}

BOOL CVPUserList::KeepUnreadable() const
{
    const QString path = QString::fromStdString(m_strPath);
    const QString kept = path + QStringLiteral(".unreadable");
    return kx::PutInPlaceDurably(path, kept, kx::CDurableFile::Reporting::ByCaller) ? TRUE : FALSE;
}

CVPUserDetail* CVPUserList::GetAt(std::size_t index) const
{
    return index < m_users.size() ? m_users[index].get() : nullptr;
}

std::size_t CVPUserList::Append(std::unique_ptr<CVPUserDetail> user)
{
    m_users.push_back(std::move(user));
    return m_users.size() - 1;
}

void CVPUserList::RemoveAt(std::size_t index)
{
    if (index < m_users.size())
        m_users.erase(m_users.begin() + static_cast<std::ptrdiff_t>(index));
}
