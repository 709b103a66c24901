// CKexApp: the path macro, the command-line options and the shared resources (image lists, skin
// modules, MAPI).
#include "app/CKexApp.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/UiSupportIds.h"
#include "store/StoreFiles.h"
#include "store/StorePath.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/FileUtils.h"
#include "uisupport/ResourceLanguage.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// The sounds the program ships, copied into the data directory at start-up.
constexpr const char* kDefaultSounds[] = {
    "Answering Machine Greeting.wav",
    "Default Mailbox Greeting.wav",
    "Default System Greeting.wav",
    "On-Hold Courtesy Message.wav",
    "On-Hold Music.wav",
    "ModRing.wav",
};

struct ImageListSource
{
    WORD nBitmapId;
    QRgb crMask;
};

// By kind: 0 the message dialogs' lists, 1 folders, messages and components, 2 and 5 spare,
// 3 states of received messages, 4 the panel's lists.
constexpr ImageListSource kImageLists[CKexApp::kImageListCount] = {
    {IDB_IMAGELIST_DIALOGS, qRgb(255, 0, 255)}, {IDB_IMAGELIST_TREE, qRgb(0, 0, 255)},
    {IDB_IMAGELIST_SPARE, qRgb(0, 0, 255)},     {IDB_IMAGELIST_STATES, qRgb(0, 0, 255)},
    {IDB_IMAGELIST_PANEL, qRgb(255, 255, 255)}, {IDB_IMAGELIST_PANEL_SPARE, qRgb(255, 255, 255)},
};
constexpr int kImageWidth = 16;

std::string withCase(std::string_view text, int (*convert)(int))
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    return result;
}

// The macro stands for the directory without its trailing separator.
std::string withoutSeparator(std::string directory)
{
    if (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

} // namespace

void CKexApp::CollapseDefDir(std::string& path) const
{
    path = ::CollapseDefDir(path, withoutSeparator(m_strDefaultDir));
}

void CKexApp::ExpandDefDir(std::string& path) const
{
    path = ::ExpandDefDir(path, withoutSeparator(m_strDefaultDir));
}

void CKexApp::SerializePath(CArchive& ar, std::string& path) const
{
    ::SerializePath(ar, path);
}

void CKexApp::SetCommandLine(std::string strCmdLine, int nCmdShow)
{
    m_strCmdLine = std::move(strCmdLine);
    m_nCmdShow = nCmdShow;
}

int CKexApp::FindCommandLineOption(std::string_view name, std::size_t nStart, BOOL bExactCase) const
{
    if (nStart > m_strCmdLine.size())
        return -1;
    const std::string_view line = std::string_view(m_strCmdLine).substr(nStart);
    auto find = [&](const std::string& option) -> int {
        for (char lead : {'/', '-'}) {
            const std::size_t found = line.find(lead + option);
            if (found != std::string_view::npos)
                return static_cast<int>(nStart + found);
        }
        return -1;
    };
    if (bExactCase)
        return find(std::string(name));
    const int upper = find(withCase(name, ::toupper));
    return upper >= 0 ? upper : find(withCase(name, ::tolower));
}

int CKexApp::GetCommandLineMailbox() const
{
    const int found = FindCommandLineOption("MBX:", 0, FALSE);
    if (found < 0)
        return -1;
    // The id follows in double quotes: MBX:"12".
    const std::size_t open = static_cast<std::size_t>(found) + 5;
    if (open >= m_strCmdLine.size() || m_strCmdLine[open] != '"')
        return -1;
    const std::size_t close = m_strCmdLine.find('"', open + 1);
    if (close == std::string::npos)
        return -1;
    const char* first = m_strCmdLine.data() + open + 1;
    const char* last = m_strCmdLine.data() + close;
    int id = -1;
    const auto [end, error] = std::from_chars(first, last, id);
    return error == std::errc() && end == last && id >= 0 ? id : -1;
}

int CKexApp::GetCommandLineStartMode() const
{
    const std::string line = withCase(m_strCmdLine, ::tolower);
    if (line == "/gophone")
        return 0;
    if (line == "/gotam")
        return 1;
    return -1;
}

BOOL CKexApp::IsSplashSuppressed() const
{
    DWORD splash = 1;
    if (auto value = m_settings.GetRegistryLocalBinary("", "SplashScreen");
        value && value->size() == 4)
        splash = (*value)[0] | ((*value)[1] << 8) | ((*value)[2] << 16) |
                 (static_cast<DWORD>((*value)[3]) << 24);
    return splash == 0 || FindCommandLineOption("NOSPLASH", 0, FALSE) >= 0 || m_nCmdShow == SW_HIDE
               ? TRUE
               : FALSE;
}

BOOL CKexApp::LoadMapiModule()
{
    // The profile switch is honoured as far as it can be: the user learns from the error log
    // why mail through MAPI stays off.
    if (GetProfileInt("Kexora", "MAPIEnabled", 0) != 0)
        AppendErrorLog("MAPIEnabled is set, but Simple MAPI is not available on this system; "
                       "mail through MAPI stays off.");
    return FALSE;
}

int CKexApp::InstallDefaultSounds()
{
    std::vector<std::pair<std::string, std::string>> copies;
    for (const char* pszName : kDefaultSounds) {
        const std::string target = m_strDefaultDir + pszName;
        if (FileExists(target))
            continue;
        // Without the shipped file there is nothing to copy: the call handler says so when it
        // needs the sound.
        const std::string source = m_settings.GetPromptFile(pszName);
        if (!FileExists(source))
            continue;
        copies.emplace_back(source, target);
    }
    // A first start copies them all: as one batch, for fewer flushes to the disk.
    const std::vector<bool> copied = storefiles::CopyFilesWithTimes(copies);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (!copied[i])
            AppendErrorLog("The sound " + copies[i].first + " could not be copied to " +
                           copies[i].second + ".");
    }
    return static_cast<int>(std::count(copied.begin(), copied.end(), true));
}

namespace {

// One kind's list from the module; none when the module has no usable strip for it.
std::unique_ptr<CImageList> loadImageList(const CResourceModule& module, int kind)
{
    auto strip = module.LoadBitmap(kImageLists[kind].nBitmapId);
    if (!strip)
        return nullptr;
    auto list = CImageList::FromStrip(strip.value(), kImageWidth, kImageLists[kind].crMask);
    if (list.GetImageCount() == 0)
        return nullptr;
    return std::make_unique<CImageList>(std::move(list));
}

} // namespace

void CKexApp::LoadImageLists()
{
    m_pImageListModule = GetResources().CurrentShared();
}

int CKexApp::DestroyImageLists()
{
    m_pImageListModule.reset();
    int destroyed = 0;
    for (auto& list : m_pImageLists) {
        if (list) {
            list.reset();
            ++destroyed;
        }
    }
    return destroyed;
}

const CImageList* CKexApp::GetImageList(int nKind) const
{
    if (nKind < 0 || nKind >= kImageListCount)
        return nullptr;
    if (!m_pImageLists[nKind] && m_pImageListModule)
        m_pImageLists[nKind] = loadImageList(*m_pImageListModule, nKind);
    return m_pImageLists[nKind].get();
}

WORD CKexApp::GetLanguageId() const
{
    return CurrentResourceLanguage(GetResources());
}
