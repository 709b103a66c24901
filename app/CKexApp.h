// CKexApp: the system's one application object.
//
// It owns every top-level object of the system and the paths and handles that all subsystems
// share, runs the start-up sequence (InitInstance) that brings the system up as a single
// instance, and the exit sequence (ExitInstance) that takes it down in the reverse order. The
// executable's main() makes exactly one and runs the message loop between the two; every other
// part reaches it through CKexApp::Current().
//
// Members that a later subsystem adds are grouped by the subsystem that reads them.
#pragma once

#include "platform/base/Result.h"

#include <memory>
#include <string>

class CSingleInstanceLock;
namespace kx {
class CRegistry;
}

class CKexApp
{
public:
    enum class StartError
    {
        AlreadyRunning,     // another instance holds the single-instance lock
        NoRuntimeDirectory, // the per-user runtime directory cannot be used
        NoDataDirectory,    // the default data directory cannot be made
        NoRegistry,         // a registry hive cannot be opened
    };
    static const char* toString(StartError error);

    CKexApp();
    ~CKexApp();
    CKexApp(const CKexApp&) = delete;
    CKexApp& operator=(const CKexApp&) = delete;

    // The application object of this process; null before it is made and after it is gone.
    static CKexApp* Current();

    // Start-up. On failure the caller runs ExitInstance, which releases what start-up made.
    [[nodiscard]] kx::Result<void, StartError> InitInstance();
    // Exit: releases everything in the reverse order of start-up; safe to call more than once.
    void ExitInstance();

    // The default data directory, always ending in '/'.
    const std::string& GetDefaultDir() const { return m_strDefaultDir; }
    // The error log "KEXORA.ERR" in the default data directory.
    const std::string& GetErrorLogPath() const { return m_strErrorLogPath; }

    static constexpr const char* kProductName = "Marbek Kexora";

private:
    std::unique_ptr<CSingleInstanceLock> m_pInstanceLock;
    std::unique_ptr<kx::CRegistry> m_pUserHive;
    std::unique_ptr<kx::CRegistry> m_pMachineHive;
    std::string m_strDefaultDir;
    std::string m_strErrorLogPath;
    bool m_bExitDone = false;
};
