#include "store/CFolder.h"

#include "store/CArchive.h"
#include "store/CMailboxData.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "store/CStoreHost.h"

KX_IMPLEMENT_SERIAL(CFolder, 1)

namespace {

constexpr DWORD kMessageBit = 0x40000000;
constexpr DWORD kFolderBit = 1;
constexpr DWORD kComponentBit = 0x80000000;
constexpr DWORD kAudioType = 0x80020000;
constexpr int kFolderImageList = 1;
constexpr int kFolderImage = 2;

struct StandardName
{
    DWORD type;
    UINT stringId;
    const char* literal;
};
constexpr StandardName kStandardNames[] = {
    {CFolder::kInbox, 1600, "Inbox"},        {CFolder::kOutbox, 1601, "Outbox"},
    {CFolder::kSentMail, 1602, "Sent Mail"}, {CFolder::kFaxOnDemand, 1674, "Fax on Demand"},
    {CFolder::kDrafts, 1661, "Drafts"},      {CFolder::kConversation, 1676, "Conversation"},
};

} // namespace

std::string DefaultFolderName(DWORD folderType)
{
    for (const auto& entry : kStandardNames) {
        if (entry.type == folderType) {
            std::string name = StoreHost().LoadString(entry.stringId);
            return name.empty() ? entry.literal : name;
        }
    }
    return {};
}

CFolder::CFolder()
{
    CFolder::Refresh();
}

CFolder::CFolder(const FOLDER_RECORD& record)
{
    m_Rec.dwFolderType = record.dwFolderType;
    m_Rec.dwMailboxId = record.dwMailboxId;
    m_Rec.strName = record.strName;
    CFolder::Refresh();
}

void CFolder::Serialize(CArchive& ar)
{
    CTreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteDword(m_Rec.dwFolderType);
        ar.WriteDword(m_Rec.dwMailboxId);
        ar.WriteString(m_Rec.strName);
        ar.WriteString(m_Rec.strReserved1);
        ar.WriteWord(m_Rec.wReserved);
        ar.WriteString(m_Rec.strReserved2);
        Refresh();
        return;
    }
    m_Rec.dwFolderType = ar.ReadDword();
    m_Rec.dwMailboxId = ar.ReadDword();
    m_Rec.strName = ar.ReadString();
    const bool upgrading = StoreHost().IsUpgradingMailboxes();
    if (upgrading) {
        std::string name = DefaultFolderName(m_Rec.dwFolderType);
        if (!name.empty())
            m_Rec.strName = std::move(name);
    }
    if (StoreHost().GetMailboxData().GetTreeLoadVersion() > 1) {
        m_Rec.strReserved1 = ar.ReadString();
        m_Rec.wReserved = ar.ReadWord();
        m_Rec.strReserved2 = ar.ReadString();
    } else {
        m_Rec.strReserved1.clear();
        m_Rec.wReserved = 1;
        m_Rec.strReserved2.clear();
    }
    if (upgrading && !ar.failed())
        DropAudioComponents();
    Refresh();
}

void CFolder::DropAudioComponents()
{
    for (std::size_t i = 0; i < m_Children.size();) {
        CTreeObject* message = m_Children[i].get();
        for (CTreeObject* part = message->GetFirstChild(); part != nullptr;) {
            CTreeObject* next = message->GetNextChild();
            if (part->GetType() == kAudioType) {
                auto detached = message->DetachChild(part);
                static_cast<CMsgComponent*>(detached.get())->DeleteFiles();
            }
            part = next;
        }
        if (message->GetChildList().empty())
            m_Children.erase(m_Children.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

std::unique_ptr<CTreeObject> CFolder::Clone() const
{
    auto target = std::make_unique<CFolder>(m_Rec);
    CloneInto(*target);
    return target;
}

void CFolder::CloneInto(CTreeObject& target) const
{
    if (auto* folder = dynamic_cast<CFolder*>(&target))
        folder->SetRecord(m_Rec);
    CTreeObject::CloneInto(target);
}

void CFolder::Refresh()
{
    m_iImageList = kFolderImageList;
    m_iImage = kFolderImage;
    if (m_Rec.dwFolderType == kOldFaxQueue || m_Rec.dwFolderType == kType10)
        m_bShown = HasDescendantWithTypeBits(kComponentBit);
    else if (m_Rec.dwFolderType == kConversation)
        m_bShown = StoreHost().CanRecordConversation() || !m_Children.empty();
    m_strDescription = m_Rec.strName;
}

BOOL CFolder::QueryCommand(UINT id, BOOL* enabled)
{
    if (id != kCmdEmptyFolder)
        return CTreeObject::QueryCommand(id, enabled);
    *enabled = HoldsMessages();
    return TRUE;
}

BOOL CFolder::HoldsMessages() const
{
    return GetFirstMessagePosition() != kEnd;
}

CFolder::Position CFolder::NextWithBits(Position from, DWORD bits) const
{
    for (auto i = static_cast<std::size_t>(from); i < m_Children.size(); ++i) {
        if ((m_Children[i]->GetType() & bits) != 0)
            return static_cast<Position>(i);
    }
    return kEnd;
}

CFolder::Position CFolder::GetFirstMessagePosition() const
{
    return NextWithBits(0, kMessageBit);
}

CMessage* CFolder::GetNextMessage(Position& position) const
{
    if (position == kEnd)
        return nullptr;
    auto* message = static_cast<CMessage*>(m_Children[static_cast<std::size_t>(position)].get());
    position = NextWithBits(position + 1, kMessageBit);
    return message;
}

CFolder::Position CFolder::GetFirstSubfolderPosition() const
{
    return NextWithBits(0, kFolderBit);
}

CFolder* CFolder::GetNextSubfolder(Position& position) const
{
    if (position == kEnd)
        return nullptr;
    auto* folder = static_cast<CFolder*>(m_Children[static_cast<std::size_t>(position)].get());
    position = NextWithBits(position + 1, kFolderBit);
    return folder;
}

void CFolder::RefreshAllMessages()
{
    for (Position pos = GetFirstMessagePosition(); pos != kEnd;)
        GetNextMessage(pos)->Refresh();
}

void CFolder::SetRecord(const FOLDER_RECORD& record)
{
    if (record.strName == m_Rec.strName)
        return;
    m_Rec.strName = record.strName;
    Refresh();
    MarkMailboxModified(TRUE);
}

void CFolder::MarkMailboxModified(BOOL open)
{
    StoreHost().MarkMailboxModified(m_Rec.dwMailboxId,
                                    open ? CStoreHost::MarkMode::OpenAndSave
                                         : CStoreHost::MarkMode::OpenDocumentOnly);
}
