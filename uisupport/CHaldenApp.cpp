/*
 * Keeps the process-wide application pointer and puts resource, palette and profile access behind
 * one object. The profile readers and writers go through GetProfile, which creates and loads the
 * profile object on first use and keeps it until SetProfilePath discards it. The colour and long
 * readers fetch the entry as text and parse it themselves.
 */
#include "uisupport/CHaldenApp.h"

#include "platform/resources/CResourceModuleStack.h"
#include "uisupport/BitmapHelpers.h"

#include <cassert>
#include <cstdio>

namespace {
CHaldenApp* g_pHaldenApp = nullptr;
}

CHaldenApp::CHaldenApp(CResourceModuleStack& resources) : m_resources(resources)
{
    assert(!g_pHaldenApp && "only one application object per process");
    g_pHaldenApp = this;
}

CHaldenApp::~CHaldenApp()
{
    // From here on GetApp returns null, which callers such as the balloon code test for before
    // reading the profile.
    g_pHaldenApp = nullptr;
}

CHaldenApp* CHaldenApp::GetApp()
{
    return g_pHaldenApp;
}

BOOL CHaldenApp::LoadResourceLibrary(const std::string& fileName)
{
    return m_resources.LoadResourceLibrary(fileName) ? TRUE : FALSE;
}

BOOL CHaldenApp::FreeResourceLibrary()
{
    return m_resources.FreeResourceLibrary() ? TRUE : FALSE;
}

BOOL CHaldenApp::LoadAppPalette(WORD nBitmapId)
{
    // The old palette goes first, so it does not outlast a failed load. The bitmap data read into
    // dib is dropped on return.
    DeleteAppPalette();
    QByteArray dib;
    return LoadDibWithPalette(m_resources.Current(), nBitmapId, dib, m_palette);
}

BOOL CHaldenApp::DeleteAppPalette()
{
    m_palette.clear();
    return TRUE;
}

UINT CHaldenApp::RealizeAppPalette(QPainter*, BOOL)
{
    return 0;
}

void CHaldenApp::SetProfilePath(std::string strPath)
{
    m_strProfilePath = std::move(strPath);
    // Dropping the loaded profile makes the next GetProfile read from the new path. References
    // that GetProfile returned earlier dangle after this.
    m_pProfile.reset();
}

kx::CProfileFile& CHaldenApp::GetProfile()
{
    if (!m_pProfile) {
        m_pProfile = std::make_unique<kx::CProfileFile>(
            m_strProfilePath.empty() ? kx::CProfileFile::defaultPath() : m_strProfilePath);
        // An unreadable file reads as empty; the profile file itself refuses to write over it.
        (void)m_pProfile->Load();
    }
    return *m_pProfile;
}

int CHaldenApp::GetProfileInt(std::string_view section, std::string_view entry, int nDefault)
{
    return GetProfile().GetProfileInt(section, entry, nDefault);
}

std::string CHaldenApp::GetProfileString(std::string_view section, std::string_view entry,
                                         std::string_view strDefault)
{
    return GetProfile().GetProfileString(section, entry, strDefault);
}

BOOL CHaldenApp::WriteProfileInt(std::string_view section, std::string_view entry, int nValue)
{
    return GetProfile().WriteProfileInt(section, entry, nValue) ? TRUE : FALSE;
}

BOOL CHaldenApp::WriteProfileString(std::string_view section, std::string_view entry,
                                    std::string_view value)
{
    return GetProfile().WriteProfileString(section, entry, value) ? TRUE : FALSE;
}

DWORD CHaldenApp::GetProfileColor(std::string_view section, std::string_view entry, DWORD crDefault)
{
    const std::string text = GetProfileString(section, entry);
    int red = 0, green = 0, blue = 0;
    if (text.empty() || std::sscanf(text.c_str(), "%d, %d, %d", &red, &green, &blue) != 3)
        return crDefault;
    // Keeps the low eight bits, so 256 becomes 0 and -1 becomes 255. "255, 128, 0" gives 0xFF |
    // 0x8000 | 0, which is 0x0080FF.
    auto byte = [](int value) { return static_cast<DWORD>(value) & 0xFF; };
    return byte(red) | (byte(green) << 8) | (byte(blue) << 16);
}

long CHaldenApp::GetProfileLong(std::string_view section, std::string_view entry, long nDefault)
{
    const std::string text = GetProfileString(section, entry);
    if (text.empty())
        return nDefault;
    long value = 0;
    // Parsing stops at the first character that does not fit: "12abc" gives 12, "abc" gives 0.
    return std::sscanf(text.c_str(), "%ld", &value) == 1 ? value : 0;
}
