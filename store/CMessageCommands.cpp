// CMessage: the message commands with their enable rules, printing, deletion into the Deleted
// folder or for good, undeletion, and the checks that warn before a message goes by a transport
// that cannot carry some of its parts.
#include "platform/file/CDurableFile.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/kxhelp/kxhelpRichText.h"
#include "resources/module/FaxPrinterIds.h"
#include "resources/module/StoreIds.h"
#include "store/CAudio.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CMessageViewer.h"
#include "store/CMsgComponent.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreServices.h"
#include "store/CStoreUser.h"
#include "store/CTextMsg.h"
#include "store/ComponentFiles.h"
#include "store/StoreFiles.h"
#include "store/StoreText.h"

#include <QFile>
#include <QString>

namespace {

constexpr DWORD kFaxOnDemandFolder = 5;
constexpr DWORD kDraftsFolder = 6;
constexpr DWORD kDeletedFolder = 7;
constexpr DWORD kAlwaysForGood = 4; // message id deleted for good, never kept in Deleted

using Answer = CStoreUser::Answer;
using Buttons = CStoreUser::Buttons;
using Icon = CStoreUser::Icon;

// For text that is already formatted with its inserts. Questions that need none go through
// StoreMessageBox with their string id.
Answer Ask(const CStoreContext& context, QObject* owner, const std::string& text, Buttons buttons)
{
    return context.User().MessageBox(owner, text, buttons, Icon::Warning);
}

// Documents, faxes and text parts all count as image content here; sound does not. The callers
// combine this with a test for CAudio to find messages that mix both.
bool HoldsImage(const CMessage& message)
{
    return message.HasDescendantOfType(CDocFile::kType) ||
           message.HasDescendantOfType(CFax::kType) || message.HasDescendantOfType(CTextMsg::kType);
}

// Every address of both lists and every component, as pairs.
template <typename Fn> void ForEachAddressAndComponent(const CMessage& message, Fn&& fn)
{
    // Two recipients, one copy recipient and three components give nine calls; a message without
    // addresses gives none. fn must not add or remove addresses or components, because the loops
    // hold iterators into the lists.
    for (const CAddressList* list : {&message.GetRecipients(), &message.GetCopyRecipients()}) {
        for (const auto& address : *list) {
            for (const auto& child : message.GetChildList()) {
                if (auto* component = dynamic_cast<CMsgComponent*>(child.get()))
                    fn(*address, *component);
            }
        }
    }
}

// The report of a refused or failed print: the format gets the number length first, then the
// mailbox id and the printer.
std::string PrintReport(const CStoreContext& context, UINT id, DWORD mailboxId,
                        const std::string& printer)
{
    // The result of this first pass is itself a format, with places left for the id and the
    // printer, so the two passes cannot be swapped or merged.
    const std::string format = FormatStoreString(
        context, id, {context.Host().GetMailboxData().GetMailboxNumberLength()}, 512);
    return FormatStoreText(format, {mailboxId, printer}, 512);
}

} // namespace

// Writes *enabled and returns TRUE for every id, even an unknown one, whereas OnCommand answers
// FALSE to an id it does not handle.
BOOL CMessage::QueryCommand(UINT id, BOOL* enabled)
{
    const CMsgComponent* first = GetFirstComponent();
    switch (id) {
    case ID_MESSAGE_DELETE:
        *enabled = IsHeldByOwner();
        return TRUE;
    case ID_MESSAGE_OPEN:
        *enabled = TRUE;
        return TRUE;
    case ID_MESSAGE_UNDELETE:
        *enabled = CanUndelete();
        return TRUE;
    // Only the first component counts: a sound that follows a text part does not enable the
    // command. OnCommand repeats the same test before it plays.
    case ID_MESSAGE_PLAY:
        *enabled = first != nullptr && first->GetType() == CAudio::kType;
        return TRUE;
    case ID_MESSAGE_RECORD_SOUND:
        *enabled = m_Header.dwFolderId == kDraftsFolder;
        return TRUE;
    // The limit of one text part is kept here by the enable rule; OnNewTextPart does not refuse a
    // second one itself.
    case ID_MESSAGE_NEW_TEXT_PART:
        *enabled = m_Header.dwFolderId == kDraftsFolder && !HasDescendantOfType(CTextMsg::kType);
        return TRUE;
    case ID_REQUEST_NEW_TEXT_PART:
        *enabled =
            m_Header.dwFolderId == kFaxOnDemandFolder && !HasDescendantOfType(CTextMsg::kType);
        return TRUE;
    case ID_MESSAGE_ATTACH_FILE:
        *enabled = m_Header.dwFolderId == kDraftsFolder;
        return TRUE;
    case ID_REQUEST_ATTACH_FILE:
        *enabled = m_Header.dwFolderId == kFaxOnDemandFolder;
        return TRUE;
    case ID_MESSAGE_OPEN_DOCUMENT: {
        // The cast yields null both for a message without components and for a first component of
        // another kind. The record is filled and read only when the cast succeeded, and either of
        // its two files is enough to enable the command.
        const auto* document = dynamic_cast<const CDocFile*>(first);
        DOC_RECORD record;
        if (document != nullptr)
            document->GetDocRecordCopy(record);
        *enabled = document != nullptr && (storefiles::FileExists(record.strDocFilename) ||
                                           storefiles::FileExists(record.strDocFilename2));
        return TRUE;
    }
    default:
        // Commands without a rule are known and disabled.
        *enabled = FALSE;
        return TRUE;
    }
}

// Does not ask QueryCommand first. In *result, 0 means handled, 1 that the user declined or no
// open mailbox was found, and -1 a failure or an unknown command.
BOOL CMessage::OnCommand(QObject* owner, UINT id, int* result)
{
    switch (id) {
    case ID_MESSAGE_DELETE:
        *result = OnDeleteMessage(owner);
        // The message may have been destroyed by the deletion, so nothing from here on may touch a
        // member.
        return TRUE;
    case ID_MESSAGE_OPEN:
        OpenViewer(nullptr, 1, nullptr);
        *result = 0;
        return TRUE;
    case ID_MESSAGE_UNDELETE:
        *result = OnUndeleteMessage(owner);
        return TRUE;
    case ID_MESSAGE_PLAY:
        // Whatever the component writes to *result is replaced by 0 below, as it is for opening a
        // document.
        if (CMsgComponent* first = GetFirstComponent(); first && first->GetType() == CAudio::kType)
            first->OnCommand(ID_SOUND_PLAY, result);
        *result = 0;
        return TRUE;
    case ID_MESSAGE_RECORD_SOUND:
        *result = OnRecordSound(owner);
        return TRUE;
    case ID_MESSAGE_NEW_TEXT_PART:
    case ID_REQUEST_NEW_TEXT_PART:
        *result = OnNewTextPart();
        return TRUE;
    case ID_MESSAGE_ATTACH_FILE:
    case ID_REQUEST_ATTACH_FILE:
        *result = OnAttachFile(owner);
        return TRUE;
    case ID_MESSAGE_OPEN_DOCUMENT:
        if (auto* document = dynamic_cast<CDocFile*>(GetFirstComponent()))
            document->OnCommand(ID_DOCUMENT_OPEN, result);
        *result = 0;
        return TRUE;
    default:
        *result = -1;
        return FALSE;
    }
}

// ConfirmDelete leaves m_bDeleting set when it returns TRUE, and Delete relies on the caller
// having asked. After Delete this object may no longer exist, so only a constant is returned.
int CMessage::OnDeleteMessage(QObject* owner)
{
    if (!ConfirmDelete(owner))
        return 1;
    Delete();
    return 0;
}

int CMessage::OnUndeleteMessage(QObject* owner)
{
    if (!ConfirmUndelete(owner))
        return 1;
    Undelete();
    return 0;
}

// Returns 1 when the user picks nothing and -1 when the file does not exist. The chosen file stays
// where it is: AttachFile stores its path and makes no copy.
int CMessage::OnAttachFile(QObject* owner)
{
    const std::optional<std::string> path =
        Context().User().ChooseOpenFile(owner, IDS_SAVE_ANY_FILTER, IDS_ATTACH_FILE_TITLE);
    if (!path || path->empty())
        return 1;
    if (!CanOpenFile(owner, *path))
        return -1;
    CMsgComponent* component = AttachFile(*path);
    if (component != nullptr && m_pViewer != nullptr)
        m_pViewer->SelectComponent(component);
    return 0;
}

BOOL CMessage::CanOpenFile(QObject*, const std::string& path)
{
    return storefiles::FileExists(path);
}

// Reserves a file in the holder mailbox, fills it with an empty document and adds a component that
// points to it. Each failure after the name is reserved removes the file again, so that no orphan
// stays in the mailbox.
int CMessage::OnNewTextPart()
{
    // This looks up a mailbox that is already open, so there is no CloseMailbox to match it,
    // unlike the OpenMailbox calls further down.
    CMailboxDoc* holder = CMailboxDoc::GetOpenMailbox(Context(), m_idHolderMailbox);
    if (holder == nullptr)
        return 1;
    const std::optional<std::string> file =
        holder->GetUniqueFilename(componentfiles::RichTextExtension(Context()));
    // The text starts as an empty document, so that the editor opens it like any other.
    if (!file || !kxhelpCreateEmptyRtfFile(*file)) {
        if (file)
            componentfiles::RemoveFile(*file);
        return -1;
    }
    TEXT_RECORD record;
    int parts = 0;
    for (const auto& child : GetChildList())
        parts += child->GetType() == CTextMsg::kType ? 1 : 0;
    // The new part becomes the last one: 1 of 1 in a message without text, 2 of 2 when one text
    // part is there already.
    record.nPart = record.nPartCount = static_cast<DWORD>(parts + 1);
    record.strRtfFilename = *file;
    const COMPONENT_IDS ids{static_cast<DWORD>(Context().Host().GetMailboxData().NextComponentId()),
                            m_Header.dwMessageId};
    auto text = std::make_unique<CTextMsg>(ids, record);
    // Taken before the move, because the unique_ptr is empty afterwards. It is used only once
    // AddComponent has succeeded and the component lives on in the mailbox.
    CTextMsg* added = text.get();
    if (holder->AddComponent(std::move(text), FALSE) != 0) {
        componentfiles::RemoveFile(*file);
        return -1;
    }
    if (m_pViewer != nullptr)
        m_pViewer->OpenComponent(added);
    return 0;
}

// The recording is made first, under a name chosen by the recorder, and then moved onto a unique
// name in the mailbox. Only after that is the component built, so it never points to a file that
// is not in place.
int CMessage::OnRecordSound(QObject* owner)
{
    CMailboxDoc* holder = CMailboxDoc::GetOpenMailbox(Context(), m_idHolderMailbox);
    if (holder == nullptr)
        return 1;
    MAILBOX_RECORD record;
    holder->GetRecord(record);
    const std::optional<std::string> recorded =
        Context().User().RecordSound(owner, record.strMailboxDir);
    if (!recorded)
        return 1;
    const std::optional<std::string> target = holder->GetUniqueFilename("WAV");
    if (!target)
        return -1;
    // The free name was taken by an empty file: the recording replaces it, flushed with its
    // folder so that a power cut after the message is filed cannot leave the file behind.
    if (!kx::PutInPlaceDurably(QString::fromStdString(*recorded), QString::fromStdString(*target),
                               kx::CDurableFile::Reporting::ByCaller))
        return -1;
    COMPONENT_IDS ids;
    ids.dwComponentId = static_cast<DWORD>(Context().Host().GetMailboxData().NextComponentId());
    ids.dwMessageId = m_Header.dwMessageId;
    auto sound = std::make_unique<CAudio>(ids);
    sound->m_strWaveFilename = *target;
    // The file now lies in the mailbox under a name of its own; AttachFile sets TRUE for a sound
    // that stays at the user's path.
    sound->m_bExternalFile = FALSE;
    sound->UpdateDuration();
    CAudio* added = sound.get();
    if (holder->AddComponent(std::move(sound), FALSE) != 0)
        return -1;
    if (m_pViewer != nullptr)
        m_pViewer->SelectComponent(added);
    return 0;
}

// On TRUE, m_bDeleting stays set and the caller is expected to go on to Delete. On a refusal by
// the user it is cleared, so that the command can be given again.
BOOL CMessage::ConfirmDelete(QObject* owner)
{
    CStoreContext& context = Context();
    if (m_bPhoneLock) {
        context.User().PlayErrorSound();
        StoreMessageBox(context, owner, IDS_PHONE_LOCKED, Buttons::Ok, Icon::Warning);
        return FALSE;
    }
    // A deletion is already being asked about or carried out, so a second request is dropped
    // without a message.
    if (m_bDeleting)
        return FALSE;
    // Set before the question is shown, so that another request arriving while the box is open is
    // turned away by the test above.
    m_bDeleting = TRUE;
    if (context.User().IsShiftDown())
        return TRUE;
    // These values hold when the mailbox cannot be opened: the question then speaks of a single
    // message that will be gone for good.
    bool group = false;
    bool forGood = true;
    const DWORD owning = m_Header.dwMailboxId;
    if (CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, owning, FALSE)) {
        // m_idGroup counts only if it leads to another message that still exists. An id that finds
        // nothing, or finds this message, gets the question for a single one.
        const CMessage* copy = m_idGroup == kNone ? nullptr : mailbox->FindMessage(m_idGroup);
        group = copy != nullptr && copy != this;
        // Uses the same rule as Delete, so that the question matches what is then done. It needs
        // the mailbox, so it runs before the mailbox is closed.
        forGood = IsDeletedForGood(*mailbox);
        CMailboxDoc::CloseMailbox(context, owning);
    }
    // The question says what will happen: gone for good, or kept in the Deleted folder.
    const UINT question =
        forGood ? (group ? IDS_CONFIRM_DELETE_GROUP : IDS_CONFIRM_DELETE)
                : (group ? IDS_CONFIRM_MOVE_GROUP_TO_DELETED : IDS_CONFIRM_MOVE_TO_DELETED);
    if (StoreMessageBox(context, owner, question, Buttons::YesNo, Icon::Warning) == Answer::Yes)
        return TRUE;
    m_bDeleting = FALSE;
    return FALSE;
}

// Has three outcomes: the message waits for its viewer to close, is destroyed at once, or moves to
// the Deleted folder. FALSE is returned only before anything has changed, so the object surely
// still exists then; after TRUE a caller must not count on it.
BOOL CMessage::Delete()
{
    CStoreContext& context = Context();
    if (m_bPhoneLock) {
        m_bDeleting = FALSE;
        return FALSE;
    }
    // Copied to a local, because CloseMailbox at the end needs the id when the message itself may
    // be gone.
    const DWORD owning = m_Header.dwMailboxId;
    CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, owning, FALSE);
    if (mailbox == nullptr) {
        m_bDeleting = FALSE;
        return FALSE;
    }
    {
        // The batch refers to the mailbox, so the inner block ends it before CloseMailbox is
        // called.
        const CMailboxDoc::ChangeBatch batch(*mailbox);
        if (m_idGroup != kNone) {
            if (CMessage* copy = mailbox->FindMessage(m_idGroup); copy != nullptr && copy != this) {
                // The other message of the group must not go on naming an origin once this one
                // leaves its folder. This happens for a move to Deleted as well.
                copy->m_idGroupOrigin = kNone;
                mailbox->SetModifiedFlag();
            }
        }
        for (const auto& child : GetChildList()) {
            if (auto* component = dynamic_cast<CMsgComponent*>(child.get())) {
                int ignored = 0;
                // Sent to each component whatever its kind, before files are deleted or the
                // message moves, so that a sound does not go on playing from a file about to
                // vanish.
                component->OnCommand(ID_SOUND_STOP, &ignored);
            }
        }
        // Read before the move or the destruction, since it is needed afterwards for
        // m_idPrevFolder and for refreshing the views of the folder the message left.
        const DWORD folderType = m_Header.dwFolderId;
        CFolder* folder = mailbox->GetFolder(folderType);
        const bool forGood = IsDeletedForGood(*mailbox);
        if (forGood && m_pViewer != nullptr) {
            // The viewer closes first; the files and the message go once it is destroyed.
            m_bDeletePending = TRUE;
            // m_bDeleting stays set on this path, so ConfirmDelete and RequestDelete refuse
            // further requests while the close is pending.
            m_pViewer->PostClose();
        } else if (forGood) {
            // Files come first: the components hold their names, and RemoveChild destroys the
            // components together with the message.
            DeleteComponentFiles();
            if (folder != nullptr && folder->RemoveChild(this) == 0) // this object is gone now
                folder->MarkMailboxModified(FALSE);
        } else {
            // The message survives the move, so nothing has to wait for the viewer here.
            if (m_pViewer != nullptr)
                m_pViewer->PostClose();
            m_timeDeleted = context.Now();
            // The old folder is noted only after a successful move, because CanUndelete takes it
            // as proof that there is a place to return to. It cannot be the Deleted folder itself,
            // as IsDeletedForGood sends such messages down the other branch.
            if (mailbox->MoveMessage(m_Header.dwMessageId, kDeletedFolder) == 0)
                m_idPrevFolder = folderType;
            // The message lives on, so it must be possible to delete it again from the Deleted
            // folder, that time for good.
            m_bDeleting = FALSE;
        }
        // From here on only locals are used, because the message may have been destroyed above.
        mailbox->UpdateViews(folderType);
        mailbox->Changed();
    }
    CMailboxDoc::CloseMailbox(context, owning);
    return TRUE;
}

// Any one condition is enough. A message in folder 6 moves to folder 7 when first deleted and goes
// for good when deleted from there, while message id 4 goes for good from any folder, as does
// everything in a mailbox without a Deleted folder.
bool CMessage::IsDeletedForGood(CMailboxDoc& mailbox) const
{
    return mailbox.GetFolder(kDeletedFolder) == nullptr || m_Header.dwFolderId == kDeletedFolder ||
           m_Header.dwMessageId == kAlwaysForGood || m_bForceDelete;
}

// Asks no question, but a phone lock still makes Delete refuse. The flag is reset only on failure,
// because after success the object may be gone and must not be written to.
BOOL CMessage::DeletePermanently()
{
    m_bForceDelete = TRUE;
    const BOOL deleted = Delete();
    if (!deleted)
        m_bForceDelete = FALSE;
    return deleted;
}

// Deletes without a question. The phone lock has to be lifted first, as Delete refuses while it is
// set. With no viewer open, Delete cannot take its pending path, so the message is moved or
// destroyed before this returns.
BOOL CMessage::RequestDelete()
{
    if (m_pViewer != nullptr || m_bDeleting)
        return FALSE;
    m_bDeleting = TRUE;
    m_bPhoneLock = FALSE;
    const BOOL deleted = Delete();
    // Reached only when Delete gave up before touching the message, so the member can still be
    // written.
    if (!deleted)
        m_bPhoneLock = TRUE;
    return deleted;
}

// The folder alone is not enough: a message can lie in Deleted without a noted origin, for
// instance when it was not put there by Delete.
BOOL CMessage::CanUndelete() const
{
    return m_Header.dwFolderId == kDeletedFolder && m_idPrevFolder != kNone;
}

BOOL CMessage::ConfirmUndelete(QObject* owner)
{
    CStoreContext& context = Context();
    // Shift skips the question and also the check that the old folder still exists; Undelete then
    // depends on MoveMessage to report a failure.
    if (context.User().IsShiftDown())
        return TRUE;
    std::string folderName;
    const DWORD owning = m_Header.dwMailboxId;
    // The name stays empty when the mailbox cannot be opened or the folder is not found, and both
    // cases end in a refusal below.
    if (CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, owning, FALSE)) {
        if (const CFolder* folder = mailbox->GetFolder(m_idPrevFolder))
            folderName = folder->GetRecord().strName;
        CMailboxDoc::CloseMailbox(context, owning);
    }
    if (folderName.empty())
        return FALSE; // the folder it came from is gone: nothing to restore it into
    const std::string text = FormatStoreString(context, IDS_CONFIRM_UNDELETE, {folderName}, 512);
    return Ask(context, owner, text, Buttons::YesNo) == Answer::Yes;
}

BOOL CMessage::Undelete()
{
    CStoreContext& context = Context();
    const DWORD owning = m_Header.dwMailboxId;
    CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, owning, FALSE);
    if (mailbox == nullptr)
        return FALSE;
    // MoveMessage returns 0 on success. The noted folder is cleared only then, so a failed attempt
    // leaves the message in Deleted and can be repeated.
    const BOOL restored = mailbox->MoveMessage(m_Header.dwMessageId, m_idPrevFolder) == 0;
    if (restored) {
        m_idPrevFolder = kNone;
        mailbox->UpdateNextSendTime();
    }
    CMailboxDoc::CloseMailbox(context, owning);
    return restored;
}

// A null printer means the default one. Returns TRUE only if every component printed; a message
// without components counts as printed.
BOOL CMessage::Print(const char* printer)
{
    const std::string name =
        printer != nullptr ? printer : Context().Settings().GetDefaultPrinter();
    const std::string faxPrinter = Context().Host().LoadString(IDS_FAX_PRINTER_NAME);
    // Printing to the fax printer is refused as a whole, before any component is sent. The names
    // are compared without regard to case, and the check is left out when no fax printer name
    // could be loaded.
    if (!faxPrinter.empty() && QString::fromStdString(name).compare(
                                   QString::fromStdString(faxPrinter), Qt::CaseInsensitive) == 0) {
        Context().Services().ReportError(
            PrintReport(Context(), IDS_MESSAGE_PRINT_REFUSED, m_idHolderMailbox, name));
        return FALSE;
    }
    BOOL all = TRUE;
    for (const auto& child : GetChildList()) {
        auto* component = dynamic_cast<CMsgComponent*>(child.get());
        if (component == nullptr || component->Print(name.c_str()))
            continue;
        // One failure does not stop the rest. A sound that does not print makes the result FALSE
        // but is not reported, so a text that prints beside such a sound gives FALSE with no
        // report.
        all = FALSE;
        if (component->GetType() != CAudio::kType)
            Context().Services().ReportError(
                PrintReport(Context(), IDS_MESSAGE_PRINT_FAILED, m_idHolderMailbox, name));
    }
    return all;
}

// Informs only, with nothing to cancel; the result tells whether a box was shown. With one fax,
// one voice and one other address, two boxes appear, each naming its addressee.
BOOL CMessage::WarnMixedContent(QObject* owner)
{
    if (!HasDescendantOfType(CAudio::kType) || !HoldsImage(*this))
        return FALSE;
    BOOL shown = FALSE;
    for (const CAddressList* list : {&GetRecipients(), &GetCopyRecipients()}) {
        for (const auto& address : *list) {
            const DWORD type = address->m_dwType;
            if (type != CMsgAddress::kTypeFax && type != CMsgAddress::kTypeVoice)
                continue;
            const UINT id = type == CMsgAddress::kTypeFax ? IDS_MIXED_FAX : IDS_MIXED_VOICE;
            Ask(Context(), owner, FormatStoreString(Context(), id, {address->m_strName}, 512),
                Buttons::Ok);
            shown = TRUE;
        }
    }
    return shown;
}

// Shows one box for each pair of address and part, so a document that cannot go to two fax
// addresses is announced twice.
BOOL CMessage::WarnUntransportable(QObject* owner)
{
    BOOL shown = FALSE;
    ForEachAddressAndComponent(*this, [&](const CMsgAddress& address, CMsgComponent& part) {
        const DWORD type = address.m_dwType;
        if (!part.CannotTransport(type))
            return;
        std::string text;
        if (type == CMsgAddress::kTypeFax || type == CMsgAddress::kTypeVoice) {
            if (part.GetType() == CAudio::kType)
                text = FormatStoreString(Context(), IDS_SOUND_CANNOT_GO, {address.m_strName}, 512);
            else if (part.GetType() == CDocFile::kType)
                text = FormatStoreString(Context(),
                                         type == CMsgAddress::kTypeFax ? IDS_DOCUMENT_NO_FAX
                                                                       : IDS_DOCUMENT_NO_VOICE,
                                         {part.GetDescription(), address.m_strName}, 512);
        }
        // A pair for which no text was chosen, such as a text part or an address that is neither
        // fax nor voice, is passed over and does not count as shown.
        if (text.empty())
            return;
        Ask(Context(), owner, text, Buttons::Ok);
        shown = TRUE;
    });
    return shown;
}

// TRUE means that the user cancelled, so the caller must read it as a stop. One Cancel is enough
// to set it, and the questions for the remaining pairs are still asked.
BOOL CMessage::AskUntransportable(QObject* owner)
{
    BOOL cancelled = FALSE;
    ForEachAddressAndComponent(*this, [&](const CMsgAddress& address, CMsgComponent& part) {
        const DWORD type = address.m_dwType;
        if (!part.NeedsConfirmation(type))
            return;
        std::string text;
        if (type == CMsgAddress::kTypeFax && part.GetType() == CAudio::kType) {
            text = FormatStoreString(Context(), IDS_ASK_SOUND_BY_FAX, {address.m_strName}, 256);
        } else if (type == CMsgAddress::kTypeVoice) {
            if (part.GetType() == CFax::kType)
                text = FormatStoreString(Context(), IDS_ASK_FAX_BY_VOICE, {address.m_strName}, 256);
            else if (part.GetType() == CTextMsg::kType)
                text =
                    FormatStoreString(Context(), IDS_ASK_TEXT_BY_VOICE, {address.m_strName}, 256);
            else if (part.GetType() == CDocFile::kType)
                text = FormatStoreString(Context(), IDS_ASK_DOCUMENT_BY_VOICE,
                                         {part.GetDescription(), address.m_strName}, 256);
        }
        if (!text.empty() && Ask(Context(), owner, text, Buttons::OkCancel) == Answer::Cancel)
            cancelled = TRUE;
    });
    return cancelled;
}

// Returns FALSE only when the user cancels. Parts removed before that stay removed and are counted
// in *removed.
BOOL CMessage::ConfirmRemoveEmptyComponents(QObject* owner, int* removed)
{
    CStoreContext& context = Context();
    *removed = 0;
    const DWORD owning = m_Header.dwMailboxId;
    CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, owning, FALSE);
    BOOL goOn = TRUE;
    // Walks by index and reads the size anew each time, because removing a part changes the list
    // and would invalidate iterators.
    for (std::size_t i = 0; i < GetChildList().size() && goOn;) {
        auto* part = dynamic_cast<CMsgComponent*>(GetChildList()[i].get());
        if (part == nullptr || !part->IsEmpty()) {
            ++i;
            continue;
        }
        context.User().PlayErrorSound();
        const std::string text =
            FormatStoreString(context, IDS_REMOVE_EMPTY_PART, {part->GetDescription()}, 512);
        switch (Ask(context, owner, text, Buttons::YesNoCancel)) {
        case Answer::Yes:
            if (mailbox != nullptr) {
                // The index stays where it is: if parts 0 and 1 are both empty and part 0 is
                // removed, the former part 1 is now at 0 and is asked about next.
                mailbox->RemoveComponent(part);
                ++*removed;
            } else {
                // Without an open mailbox nothing can be removed; the index must still advance, or
                // the same question would come back for ever.
                ++i;
            }
            break;
        case Answer::Cancel:
            goOn = FALSE;
            break;
        // No, like any other answer, keeps the part and goes on to the next.
        default:
            ++i;
            break;
        }
    }
    if (mailbox != nullptr)
        CMailboxDoc::CloseMailbox(context, owning);
    return goOn;
}

// Returns 2 for a sound or 3 for a document that cannot go by the given types, 1 for sound mixed
// with image content, and 0 if none of these applies. The first such part in list order decides,
// and the mix is tested only when no part failed alone.
int CMessage::CheckTransport(DWORD types)
{
    for (const auto& child : GetChildList()) {
        auto* part = dynamic_cast<CMsgComponent*>(child.get());
        if (part == nullptr || part->IsTransportable(types))
            continue;
        if (part->GetType() == CAudio::kType)
            return 2;
        if (part->GetType() == CDocFile::kType)
            return 3;
    }
    // types is a set of bits, so one fax or voice bit among others is enough for the mix to
    // matter.
    if ((types & (CMsgAddress::kTypeFax | CMsgAddress::kTypeVoice)) != 0 &&
        HasDescendantOfType(CAudio::kType) && HoldsImage(*this))
        return 1;
    return 0;
}
