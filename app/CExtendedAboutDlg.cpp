/*
 * Gathers the files of the resource module and the configured skins, then shows each one's version
 * in a list beside the product's own details. ModuleFiles only collects paths from the settings;
 * OnInitDialog drops those that don't exist and reads the version record of the rest. Texts come
 * from the resource stack's current module, and one that is missing shows as empty.
 */
#include "app/CExtendedAboutDlg.h"

#include "app/AboutTexts.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/AboutIds.h"
#include "resources/module/StoreIds.h"
#include "uisupport/CVersionInfo.h"
#include "uisupport/FileUtils.h"

#include <QFileInfo>
#include <QListWidget>
#include <QWidget>
#include <algorithm>

// Both references are kept, not copied, so the settings and the stack must outlive the dialog.
CExtendedAboutDlg::CExtendedAboutDlg(const CSettings& settings,
                                     const CResourceModuleStack& resources, CWnd* pParent)
    : CDialog(IDD_EXTENDED_ABOUT, pParent), m_settings(settings), m_resources(resources)
{
}

std::vector<std::string> CExtendedAboutDlg::ModuleFiles() const
{
    std::vector<std::string> files{ResourceModuleFile(m_settings)};
    for (const char* pszSkin : {"\\CPI\\Sleekset Advanced", "\\CPI\\Sleekset Basic"}) {
        const auto name = m_settings.GetRegistryLocalString(pszSkin, "Filename");
        if (!name)
            continue;
        // Names are resolved before the comparison, so two settings that lead to the same path
        // give one entry. The search keeps the order: resource module, advanced skin, basic skin.
        const std::string file = CResourceModuleLocator::Resolve(*name);
        if (std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    return files;
}

BOOL CExtendedAboutDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    const CResourceModule& strings = m_resources.Current();
    auto load = [&](UINT id) { return strings.LoadString(id).value_or(std::string()); };
    if (QWidget* widget = GetWidget())
        widget->setWindowTitle(QString::fromStdString(load(IDS_ABOUT_CAPTION)));

    const CVersionInfo product(ResourceModuleFile(m_settings));
    SetDlgItemText(IDC_ABOUT_PRODUCT_NAME, product.GetString("ProductName"));
    SetDlgItemText(IDC_ABOUT_VERSION, FormatProductVersion(m_settings, m_resources, 2));
    SetDlgItemText(IDC_ABOUT_RELEASE_TYPE, load(IDS_RELEASE_TYPE));
    SetDlgItemText(IDC_ABOUT_OS_VERSION, FormatOsVersionLong(m_resources));
    SetDlgItemText(IDC_ABOUT_COPYRIGHT, product.GetString("LegalCopyright"));

    // If the control is missing or isn't a list widget, only the list is left out; the fields
    // above are already set.
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_ABOUT_MODULES))) {
        const std::string strSpacing = load(IDS_SPACING);
        for (const std::string& strFile : ModuleFiles()) {
            if (!FileExists(strFile))
                continue;
            const CVersionInfo module(strFile);
            std::string strLine =
                QFileInfo(QString::fromStdString(strFile)).fileName().toStdString();
            strLine += strSpacing;
            // Without the version template the line keeps just the file name and the spacing.
            // Otherwise a module with version numbers 1, 0 and 1 gets its name, the spacing and
            // the text for 1.0.1, followed by the pre-release mark if its record has that flag.
            if (auto version =
                    strings.FormatString(IDS_VERSION_THREE_PARTS, {int{module.GetProductMajor()},
                                                                   int{module.GetProductMinor()},
                                                                   int{module.GetProductBuild()}}))
                strLine += version.value();
            if (module.IsPreRelease())
                strLine += strSpacing + load(IDS_PRE_RELEASE);
            list->addItem(QString::fromStdString(strLine));
        }
    }
    return result;
}
