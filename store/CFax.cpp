#include "store/CFax.h"

#include "platform/faxutil/FaxUtil.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CArchive.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/MailboxUpgrade.h"
#include "store/StoreFiles.h"
#include "store/StorePath.h"
#include "store/StoreText.h"

#include <QFile>
#include <QFileInfo>

KX_IMPLEMENT_SERIAL(CFax, 1)

namespace {
constexpr UINT kCmdSaveAs = 45501;
constexpr UINT kIdsCoverPage = 1606;
constexpr UINT kIdsPages = 9604;
constexpr UINT kIdsRemoveFax = 9657;
constexpr UINT kIdsImageExtension = 1677;
constexpr UINT kIdsSaveDescription = 1008;
constexpr int kImageListTree = 1;
constexpr int kFaxImage = 16;
constexpr int kFileMissing = -5;

bool IsOldFaxFile(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path))
               .suffix()
               .compare(QStringLiteral("kxx"), Qt::CaseInsensitive) == 0;
}
} // namespace

CFax::CFax()
{
    SetTransportMasks();
    CFax::Refresh();
}

CFax::CFax(const COMPONENT_IDS& ids) : CMsgComponent(ids)
{
    SetTransportMasks();
    CFax::Refresh();
}

void CFax::SetTransportMasks()
{
    m_dwTransports = 71;
    m_dwNoTransports = 0;
    m_dwAskTransports = StoreHost().IsVoiceDeliveryEnabled() ? 4 : 0;
}

void CFax::Serialize(CArchive& ar)
{
    CMsgComponent::Serialize(ar);
    SerializePath(ar, m_strFaxFilename);
    if (ar.IsStoring()) {
        ar.WriteWord(0);
        ar.WriteWordOf(m_bCoverPage);
    } else {
        ar.ReadWord();
        m_bCoverPage =
            StoreHost().GetMailboxData().GetTreeLoadVersion() >= 3 ? ar.ReadWord() : FALSE;
        if (StoreHost().IsUpgradingMailboxes() && !ar.failed()) {
            // Old received-fax files wait for the fax viewer's converter: they stay where they
            // are, only found again under the data directory (the upgrade logs them).
            m_strFaxFilename = IsOldFaxFile(m_strFaxFilename)
                                   ? ReRootComponentPath(m_strFaxFilename)
                                   : UpgradeComponentPath(m_strFaxFilename, "TIF");
        }
    }
    Refresh();
}

std::unique_ptr<CTreeObject> CFax::Clone() const
{
    auto target = std::make_unique<CFax>(m_Ids);
    target->m_bCoverPage = m_bCoverPage;
    std::string path;
    if (const CMessage* message = GetMessage()) {
        std::string ext =
            QFileInfo(QString::fromStdString(m_strFaxFilename)).suffix().toStdString();
        if (ext.empty())
            ext = StoreHost().LoadString(kIdsImageExtension);
        path = CMailboxDoc::CopyComponentFile(message->GetHeader()->dwMailboxId, m_strFaxFilename,
                                              ext);
    }
    target->SetPath(path);
    CMsgComponent::CloneInto(*target);
    return target;
}

void CFax::SetPath(const std::string& path)
{
    m_strFaxFilename = path;
    Refresh();
}

BOOL CFax::QueryCommand(UINT id, BOOL* enabled)
{
    if (id == kCmdSaveAs) {
        *enabled = storefiles::FileExists(m_strFaxFilename);
        return TRUE;
    }
    if (id == kCmdOpenPages) {
        *enabled = TRUE;
        return TRUE;
    }
    return CMsgComponent::QueryCommand(id, enabled);
}

void CFax::Refresh()
{
    m_iImageList = kImageListTree;
    m_iImage = kFaxImage;
    m_strDescription = m_bCoverPage ? StoreHost().LoadString(kIdsCoverPage)
                                    : FormatStoreString(kIdsPages, {FormatArg(GetPageCount())}, 31);
}

BOOL CFax::OnCommand(UINT id, int* result)
{
    switch (id) {
    case kCmdOpen:
    case kCmdOpenPages:
        *result = Open();
        return TRUE;
    case kCmdSaveAs:
        *result = SaveCopy(m_strFaxFilename, kIdsSaveDescription, {5, 6, true});
        return TRUE;
    default:
        return CMsgComponent::OnCommand(id, result);
    }
}

int CFax::Open()
{
    CMessage* message = GetMessage();
    if (message == nullptr)
        return 0;
    message->OpenViewer(nullptr, 1, nullptr);
    if (CMessageViewer* viewer = message->GetViewer())
        viewer->OpenImage(this);
    MarkMessageRead(TRUE);
    return 0;
}

int CFax::PrepareForTransmission(DWORD transports)
{
    if (!storefiles::FileExists(m_strFaxFilename))
        return kFileMissing;
    return CMsgComponent::PrepareForTransmission(transports);
}

int CFax::GetPageCount()
{
    return m_strFaxFilename.empty() ? 0 : kx::CountFaxPages(m_strFaxFilename);
}

BOOL CFax::ConfirmRemove()
{
    return AskYesNo(StoreHost().LoadString(kIdsRemoveFax));
}

void CFax::DeleteFiles()
{
    if (!m_strFaxFilename.empty())
        QFile::remove(QString::fromStdString(m_strFaxFilename));
}

BOOL CFax::Print(const char* printer)
{
    const std::string name = printer != nullptr ? printer : kxhelpGetDefaultPrinter();
    return StoreServices().PrintFaxPages(name, m_strFaxFilename);
}
