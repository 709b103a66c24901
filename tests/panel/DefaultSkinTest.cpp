// The shipped default skins, as the build made them: every control of their layouts is of a
// known kind with its table row, every bitmap the controls load has its cells at the grid the
// table gives, the basic phone has nothing of answering, and the panel shows every layout. The
// run writes a picture of each layout to $KX_SKIN_SHOTS (default: "skin-shots" in the working
// directory) for review.
#include "PanelFixture.h"
#include "panel/CControlBitmapTable.h"
#include "panel/CControlTable.h"
#include "panel/CControlText.h"
#include "panel/CControlVUMeter.h"
#include "panel/CSkinBracket.h"
#include "platform/resources/CDialogTemplate.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/resources/CResourceModuleStack.h"
#include "uisupport/BitmapHelpers.h"

#include <QPainter>
#include <set>

using namespace kx::test;

namespace {

// Each number serves several lookups: the layout's dialog template, background bitmap and
// accelerator table all carry it as resource id, and ShowEveryLayout hands it to SetLayout.
const std::vector<UINT> kLayouts = {6000, 6001, 6100, 6101, 6200, 6201, 6300, 6301};
// The basic phone does not answer calls: no voice-mail family.
const std::vector<UINT> kBasicLayouts = {6000, 6001, 6200, 6201, 6300, 6301};

// Bitmaps beside the controls' own: the lamps' frames, the voice-mail animation's frames (103 to
// 106, not in the basic phone), the help key's, the hang-up key and the splash.
const std::vector<WORD> kBitmaps = {100, 101, 103, 104, 105, 106, 107, 108, 5059, 6402, 1};
const std::vector<WORD> kBasicBitmaps = {100, 101, 107, 108, 5059, 6402, 1};

// An entry refers to its two lists without copying them, so the lists must outlive it; the
// constants above do.
struct ShippedSkin
{
    // Given to UseDefaultSkin to choose the skin, while pszModule is the file that OpenSkin
    // resolves and opens directly.
    const char* pszName;
    const char* pszModule;
    const std::vector<UINT>& layouts;
    const std::vector<WORD>& bitmaps;
};
// The panel tests pick entries by index, 0 for the advanced skin and 1 for the basic one, so the
// order matters.
const ShippedSkin kSkins[] = {
    {"Sleekset Advanced", "sleekset.kxr", kLayouts, kBitmaps},
    {"Sleekset Basic", "sleekset-basic.kxr", kBasicLayouts, kBasicBitmaps}};

const std::set<QString> kKinds = {"HaldenAlias",        "HaldenAnimation",  "HaldenLED",
                                  "HaldenLEDBar",       "HaldenPushButton", "HaldenRockerSwitch",
                                  "HaldenSevenSegment", "HaldenSlider",     "HaldenText",
                                  "HaldenToggleButton", "HaldenVUMeter",    "KexoraMessageWindow",
                                  "KexoraAddressWindow"};

// A failed open is recorded as a non-fatal failure and returned as null, because a fatal ASSERT
// cannot be used in a function that returns a value. The caller stops the test with its own
// ASSERT.
std::shared_ptr<const CResourceModule> OpenSkin(const char* pszModule)
{
    auto module = CResourceModule::Open(CResourceModuleLocator::Resolve(pszModule));
    EXPECT_TRUE(module) << "the build makes " << pszModule;
    return module ? module.value() : nullptr;
}

// The cell grid a control of the kind loads its bitmap with.
QSize Grid(const QString& kind, const CONTROL_ROW& row)
{
    // Only a push button takes its grid from the table row; the toggle and rocker grids are fixed
    // by kind.
    if (kind == "HaldenPushButton")
        return {row.columns, row.rows};
    if (kind == "HaldenToggleButton")
        return {2, 1};
    if (kind == "HaldenRockerSwitch")
        return {3, 1};
    // Seven-segment displays and VU meters end here. Their sizes are checked by rules of their
    // own, not by this grid.
    return {1, 1};
}

// An ASSERT that fails in here leaves only this function: the skin's remaining layouts, bitmaps
// and strings go unchecked, but the calling test still goes on to the next skin.
void ExpectSkinWhole(const CResourceModule& skin, const ShippedSkin& shipped)
{
    for (UINT layout : shipped.layouts) {
        SCOPED_TRACE(layout);
        auto data = skin.Find(RT_DIALOG, static_cast<WORD>(layout));
        ASSERT_TRUE(data);
        auto parsed = CDialogTemplate::Parse(data.value());
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(skin.LoadBitmap(static_cast<WORD>(layout))) << "the background";
        EXPECT_TRUE(skin.Contains(RT_ACCELERATOR, static_cast<WORD>(layout)));
        for (UINT k = 0; k < 6; ++k)
            EXPECT_TRUE(skin.HasString(CControlPanel::LayoutStringId(layout, k)));
        for (const DialogItem& item : parsed.value().m_items) {
            SCOPED_TRACE(item.id);
            // The row is needed even for items skipped below, and it must be non-null before Grid
            // reads it.
            const CONTROL_ROW* row = CControlTable::Find(item.id);
            ASSERT_NE(row, nullptr);
            // This control needs a table row, but neither its class nor a bitmap is checked.
            if (item.id == 5073)
                continue;
            const QString kind = item.ClassName();
            ASSERT_TRUE(kKinds.count(kind)) << kind.toStdString();
            // These kinds are not held to a bitmap under their own control id; the prefix test
            // covers both Kexora window classes.
            if (kind == "HaldenAlias" || kind == "HaldenText" || kind == "HaldenLEDBar" ||
                kind == "HaldenAnimation" || kind.startsWith("Kexora"))
                continue;
            // The cell bitmap: one whole cell of the item's size at every grid position.
            QByteArray dib;
            DibPalette palette;
            // The control's id is also the id of its bitmap.
            ASSERT_TRUE(LoadDibWithPalette(skin, item.id, dib, palette)) << "with a colour table";
            const QSize grid = Grid(kind, *row);
            ASSERT_GE(grid.width(), 1);
            // A DIB stored top-down has a negative height, so the size is compared by its absolute
            // value.
            const QSize picture(GetDibWidth(dib), std::abs(GetDibHeight(dib)));
            if (kind == "HaldenPushButton" || kind == "HaldenToggleButton" ||
                kind == "HaldenRockerSwitch") {
                // For a 20 by 10 item, a toggle needs a 40 by 10 picture, a rocker 60 by 10, and a
                // push button with 3 columns and 2 rows 60 by 20.
                EXPECT_EQ(picture, QSize(item.cx * grid.width(), item.cy * grid.height()));
            } else if (kind == "HaldenSevenSegment") {
                // The width must split into 11 equal parts: 110 passes, 115 leaves 5 over. The
                // item's own size is not compared.
                EXPECT_EQ(picture.width() % 11, 0);
            } else if (kind == "HaldenVUMeter") {
                EXPECT_EQ(picture, QSize(item.cx, item.cy));
            }
        }
    }
    for (WORD id : shipped.bitmaps)
        EXPECT_TRUE(skin.LoadBitmap(id)) << id;
    EXPECT_TRUE(skin.Contains(RT_DIALOG, 1));
    for (UINT id : {1u, 2107u, 5019u, 3000u, 3026u, 3050u, 3076u})
        EXPECT_TRUE(skin.HasString(id)) << id;
    // This goes through the whole control table, not the layouts' items, so the basic skin too
    // needs a tooltip string for every row, whether or not a layout of its own shows that control.
    for (const CONTROL_ROW& row : CControlTable::Rows())
        EXPECT_TRUE(skin.HasString(static_cast<UINT>(row.id))) << "tooltip " << row.id;
}

TEST(DefaultSkin, EveryItemIsAKnownKindAndEveryBitmapHasItsCellsAtItsGrid)
{
    for (const ShippedSkin& shipped : kSkins) {
        SCOPED_TRACE(shipped.pszModule);
        const auto skin = OpenSkin(shipped.pszModule);
        ASSERT_TRUE(skin);
        ExpectSkinWhole(*skin, shipped);
    }
}

TEST(DefaultSkin, TheBasicPhoneHasNothingOfAnswering)
{
    const auto skin = OpenSkin("sleekset-basic.kxr");
    ASSERT_TRUE(skin);
    for (UINT layout : {6100u, 6101u})
        EXPECT_FALSE(skin->Contains(RT_DIALOG, static_cast<WORD>(layout))) << layout;
    // Screening, recording into a mailbox and the voice-mail key.
    const std::set<WORD> answering = {5010, 5064, 5014};
    for (UINT layout : kBasicLayouts) {
        auto data = skin->Find(RT_DIALOG, static_cast<WORD>(layout));
        // Each template must be found and parsed first; otherwise the search for answering
        // controls would pass with nothing to look at.
        ASSERT_TRUE(data) << layout;
        auto parsed = CDialogTemplate::Parse(data.value());
        ASSERT_TRUE(parsed);
        for (const DialogItem& item : parsed.value().m_items)
            EXPECT_FALSE(answering.count(item.id)) << layout << ": " << item.id;
    }
}

class DefaultSkinPanel : public PanelFixture
{
protected:
    void ShowEveryLayout(const ShippedSkin& shipped, const QString& prefix);

    // The panel is not made here. Each test calls MakePanel itself, directly or through
    // ShowEveryLayout, so it can change the skin or settings beforehand.
    void SetUp() override
    {
        PanelFixture::SetUp();
        UseDefaultSkin();
        OpenStore();
        AddMailbox(0);
    }

    // Fills the current layout with sample values. The casts skip a null or a control of another
    // kind, so one set of values serves every layout.
    void ShowSample()
    {
        const auto text = [&](UINT nID, const char* value) {
            if (auto* control = dynamic_cast<CControlText*>(m_panel->GetControl(nID)))
                control->SetWindowText(value);
        };
        text(5003, "Alice Martin");
        text(5002, "+1 555 0123");
        text(5050, "Ready");
        text(5001, "555 0100");
        text(5036, "General mailbox");
        text(5092, "05");
        text(5093, "Alice Martin");
        text(5126, "+1 555 0123");
        for (UINT nID : {5065u, 5066u})
            if (auto* meter = dynamic_cast<CControlVUMeter*>(m_panel->GetControl(nID)))
                meter->SetValue(nID == 5065 ? 70 : 40);
        if (auto* lamp = dynamic_cast<CControlBitmapTable*>(m_panel->GetControl(5013)))
            lamp->SetRow(1, FALSE);
    }
};

TEST_F(DefaultSkinPanel, ShowsEveryLayoutAndWritesItsPicture)
{
    ShowEveryLayout(kSkins[0], "layout");
}

// The tip is read from the shared control table after a panel is made. The setting is changed
// between two panels, and the second turns the path "/opt/tools/myterm" into the bare program name
// "myterm".
TEST_F(DefaultSkinPanel, TheTerminalTipNamesAChosenProgramButNotTheDesktopsAlias)
{
    ASSERT_TRUE(MakePanel());
    EXPECT_EQ(std::string(CControlTable::Find(5057)->text), "Terminal");
    m_panel->DestroyWindow();
    ASSERT_TRUE(kxhelpSetConfigString(kxhelpGetCurrentConfigurationName(), "TerminalFilename",
                                      "/opt/tools/myterm"));
    ASSERT_TRUE(MakePanel());
    EXPECT_EQ(std::string(CControlTable::Find(5057)->text), "myterm");
}

TEST_F(DefaultSkinPanel, TheBasicPhoneShowsEveryLayoutAndWritesItsPicture)
{
    // The skin must be chosen before ShowEveryLayout makes the panel.
    UseDefaultSkin(kSkins[1].pszName);
    ShowEveryLayout(kSkins[1], "basic-layout");
}

TEST_F(DefaultSkinPanel, ASkinChangeIsReadByTheNextBracketOpenedOutsideAnyOther)
{
    // Held beyond the outer bracket so that the module stays alive; its address can then still be
    // compared after the bracket has closed.
    std::shared_ptr<const CResourceModule> advanced;
    {
        CSkinBracket outer(m_app->GetResources(), m_app->GetSettings());
        ASSERT_TRUE(outer.IsOpen());
        advanced = outer.ModuleShared();
        // The setting changes while the outer bracket is open, which is the case under test.
        UseDefaultSkin(kSkins[1].pszName);
        // Two rounds show that closing one inner bracket does not let the next one pick up the new
        // skin.
        for (int i = 0; i < 2; ++i) {
            CSkinBracket inner(m_app->GetResources(), m_app->GetSettings());
            EXPECT_EQ(inner.ModuleShared(), advanced) << "a bracket inside another keeps its skin";
        }
        // With both inner brackets closed, the outer one's module must still be the current one.
        EXPECT_EQ(&CResourceModuleStack::Process().Current(), advanced.get());
    }
    EXPECT_NE(&CResourceModuleStack::Process().Current(), advanced.get());
    CSkinBracket after(m_app->GetResources(), m_app->GetSettings());
    ASSERT_TRUE(after.IsOpen());
    EXPECT_NE(after.ModuleShared(), advanced) << "the change is read once no bracket is open";
    // Names are compared, so the check does not rely on two separate opens giving the same object.
    EXPECT_EQ(after.Module().Name(), OpenSkin(kSkins[1].pszModule)->Name());
}

void DefaultSkinPanel::ShowEveryLayout(const ShippedSkin& shipped, const QString& prefix)
{
    ASSERT_TRUE(MakePanel());
    // An unset variable and an empty one both lead to the default directory.
    const QString dir = qEnvironmentVariableIsEmpty("KX_SKIN_SHOTS")
                            ? QDir::current().filePath("skin-shots")
                            : qEnvironmentVariable("KX_SKIN_SHOTS");
    QDir().mkpath(dir);
    m_panel->ShowWindow(SW_SHOWNORMAL);
    for (UINT layout : shipped.layouts) {
        SCOPED_TRACE(layout);
        m_panel->SetLayout(layout, 0);
        // Stops at the first layout the panel refuses, so no picture of another layout is saved
        // under this number.
        ASSERT_EQ(m_panel->GetCurrentLayout(), layout);
        ShowSample();
        QWidget* widget = m_panel->GetWidget();
        const QImage frame = Render(widget);
        // Guards against a frame left black: the middle pixel must have some other colour.
        EXPECT_NE(frame.pixelColor(widget->width() / 2, widget->height() / 2), QColor(Qt::black));
        EXPECT_TRUE(frame == RenderSelfPainted(widget))
            << "the panel paints its controls as they do";
        // What the user sees: the frame inside the window's shape.
        QImage shot(frame.size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels. Clearing it first keeps everything outside the
        // window's shape transparent, since the clipped drawing never touches it.
        shot.fill(Qt::transparent);
        QPainter painter(&shot);
        painter.setClipRegion(m_panel->GetWindowShape());
        painter.drawImage(0, 0, frame);
        // Painting has to be finished before the image is saved.
        painter.end();
        // The prefix keeps the two skins' pictures apart, as in "layout-6000.png" and
        // "basic-layout-6000.png"; the suffix selects the PNG format.
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/%1-%2.png").arg(prefix).arg(layout)));
    }
}

} // namespace
