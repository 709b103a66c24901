// CSaveFailureNotice: how the program tells the user that a file could not be saved.
//
// Start-up installs one for the life of the application (SaveFailureReport's listener). Each
// failure, once per file until that file is saved again, goes to the error log and, where a
// window of the program is open, to a message box that names the file and the reason (string
// IDS_FILE_NOT_SAVED). The box is shown from the event loop after the save has returned, never
// inside it, and may be reported from any thread.
#pragma once

#include "platform/file/SaveFailureReport.h"

class CResourceModuleStack;

class CSaveFailureNotice final : public kx::ISaveFailureListener
{
public:
    // The box's text comes from the stack's current module when it is shown.
    explicit CSaveFailureNotice(const CResourceModuleStack& resources);
    ~CSaveFailureNotice() override;
    CSaveFailureNotice(const CSaveFailureNotice&) = delete;
    CSaveFailureNotice& operator=(const CSaveFailureNotice&) = delete;

    void SaveFailed(const kx::DurableFileError& error) override;

private:
    const CResourceModuleStack& m_resources;
};
