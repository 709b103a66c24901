// The records that the fax-utility library exchanges with its callers: the fax-image request of
// document components, the trap record of text components, the cover-page data of outgoing
// messages, and the request block and request data that the fax printer driver hands to the
// driver callback. Fixed-layout records keep the offsets their callers fill and read.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kx {

constexpr std::size_t kFaxPathSize = 260;

// GenerateFaxImages: the caller fills dwSize (30), szDocument and dwFlags (3); the library fills
// the two paths of the files it wrote.
struct FAX_IMAGE_REQUEST
{
    DWORD dwSize;
    char szDocument[kFaxPathSize];
    DWORD dwFlags;
    char szReserved[kFaxPathSize];
    char szTextFile[kFaxPathSize];
    char szTiffFile[kFaxPathSize];
};
static_assert(offsetof(FAX_IMAGE_REQUEST, dwFlags) == 264);
static_assert(offsetof(FAX_IMAGE_REQUEST, szTextFile) == 528);
static_assert(offsetof(FAX_IMAGE_REQUEST, szTiffFile) == 788);
static_assert(sizeof(FAX_IMAGE_REQUEST) == 1048);

// TrapFaxImages: the caller sets bCaptured 0 and dwKind 2; a capture sets bCaptured and the path.
struct FAX_TRAP_RECORD
{
    DWORD bCaptured;
    DWORD dwKind;
    char szReserved[520];
    char szTiffFile[kFaxPathSize];
};
static_assert(offsetof(FAX_TRAP_RECORD, szTiffFile) == 528);

// The 26 texts a cover page can show, in the order the message store fills them.
struct COVERPAGE_DATA
{
    enum Field
    {
        RecipientName,
        RecipientTitle,
        RecipientCompany,
        RecipientFaxNumber,
        RecipientVoiceNumber,
        RecipientAddress,
        RecipientCity,
        RecipientState,
        RecipientZip,
        RecipientCountry,
        RecipientList,
        CopyList,
        SenderName,
        SenderTitle,
        SenderCompany,
        SenderFaxNumber,
        SenderVoiceNumber,
        SenderAddress,
        SenderEmail,
        Date,
        Time,
        Subject,
        Note,
        PageCount,
        Reserved1,
        Reserved2,
        FieldCount
    };
    std::array<std::string, FieldCount> fields;
};

// Request codes of the driver callback.
enum FaxDriverRequest : DWORD
{
    kFaxJobBegin = 0,
    kFaxJobEnd = 1,
    kFaxJobFiles = 2,
    kFaxJobRecipients = 4,
};

// Answers of the driver callback.
enum FaxDriverAnswer : int
{
    kFaxAnswerBegun = 1,
    kFaxAnswerEnded = 3,
    kFaxAnswerNoMailbox = 4,
    kFaxAnswerMessageMade = 7,
    kFaxAnswerRecipientsChosen = 8,
    kFaxAnswerCancelled = 9,
};

// The request block: the callback keeps its job context in pContext from request 0 on.
struct FAX_DRIVER_REQUEST
{
    DWORD dwRequest;
    void* pContext;
    void* pData;
};

// Data of request 2: the printed job's name and files.
struct FAX_JOB_FILES
{
    DWORD dwReserved;
    char szDocumentName[kFaxPathSize];
    char szTextFile[kFaxPathSize];
    char szFaxFile[kFaxPathSize];
};
static_assert(offsetof(FAX_JOB_FILES, szDocumentName) == 4);
static_assert(offsetof(FAX_JOB_FILES, szTextFile) == 264);
static_assert(offsetof(FAX_JOB_FILES, szFaxFile) == 524);

// Data of request 4: the printing side's window, parent of the recipient dialog (a job from
// another program has no window of this process: the value is then 0), and the printed document,
// which the dialog names: its title and its number of pages.
struct FAX_RECIPIENT_REQUEST
{
    DWORD dwReserved;
    std::uintptr_t hwndParent;
    char szDocumentName[kFaxPathSize];
    DWORD dwPages;
};

using FaxDriverCallbackFn = int (*)(FAX_DRIVER_REQUEST* request);

// Copies text into a fixed path field, cut at its size and always terminated.
void CopyToField(char (&field)[kFaxPathSize], const std::string& text);

} // namespace kx
