/*
 * Holds the line provider between Initialize and Shutdown and publishes the object through one
 * global pointer. The pointer is set only once the provider has all its lines, and a second
 * Shutdown does nothing.
 */
#include "platform/media/QRVApp.h"

#include "platform/line/CLineKind.h"
#include "platform/line/CLineProvider.h"
#include "platform/media/QRVBlock.h"
#include "platform/win/RuntimeDirectory.h"

namespace {
QRVApp* g_pCurrent = nullptr;
}

QRVApp::QRVApp() = default;

QRVApp::~QRVApp()
{
    Shutdown();
}

BOOL QRVApp::Initialize(const std::string& runtimeDir, const QStringList& lineNames)
{
    // The old provider goes before anything can fail, so a failed restart leaves no lines open.
    Shutdown();
    std::string dir = runtimeDir;
    if (dir.empty()) {
        auto runtime = kx::RuntimeDirectory();
        if (!runtime.ok())
            return FALSE;
        dir = runtime.value();
    }
    if (!lineNames.isEmpty())
        m_lineNames = lineNames;
    m_pProvider = m_lineNames.isEmpty()
                      ? std::make_unique<CLineProvider>(QString::fromStdString(dir))
                      : std::make_unique<CLineProvider>(QString::fromStdString(dir), m_lineNames);
    for (CLineKind* kind : m_lineKinds)
        for (auto& line : kind->makeLines())
            m_pProvider->addLine(std::move(line));
    g_pCurrent = this;
    return TRUE;
}

void QRVApp::Shutdown()
{
    if (!m_pProvider)
        return;
    ++m_nGeneration;
    m_pProvider.reset(); // closes every line: their calls end, far ends hear a hang-up
    QRVBlock::FreeAll();
    // Another object may have been initialised since; its pointer must stay.
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
}

QRVApp* QRVApp::Current()
{
    return g_pCurrent;
}
