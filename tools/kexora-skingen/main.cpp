// kexora-skingen: draws the pictures of the default skin from its layouts.
//
//     kexora-skingen <layouts.rc> <output directory>
//
// It compiles the layouts, draws each layout's background and the cells of every control the
// layouts place (at the item's size; an id used twice must have one size), reduces every picture
// to 8 bits with a colour table of its own, and writes them as bitmap files with "bitmaps.rc",
// the statements that name them, for the skin's source to include. Exit code 1 with a message on
// any error.
#include "platform/file/CDurableFile.h"
#include "platform/resources/CDialogTemplate.h"
#include "platform/resources/CResourceModule.h"
#include "tools/kexora-skingen/CColourReducer.h"
#include "tools/kexora-skingen/CSkinArtist.h"
#include "tools/kxrc/CRcCompiler.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <map>

namespace {

constexpr UINT kLayouts[] = {6000, 6001, 6100, 6101, 6200, 6201, 6300, 6301};
constexpr UINT kFallbackLayout = 6000;
constexpr UINT kCallKey = 5011;
// The picture the call key blinks with while the line rings (the panel's hang-up picture).
constexpr UINT kRingingBitmap = 6402;
constexpr UINT kHelpKey = 57666;
constexpr UINT kHelpBitmap = 5059;

class Output
{
public:
    explicit Output(QString dir) : m_dir(std::move(dir)) {}

    bool Write(UINT id, const QImage& picture, const QList<QRgb>& keys = {})
    {
        const QString name = QStringLiteral("bitmap%1.bmp").arg(id);
        kx::CDurableFile file(m_dir + "/" + name);
        if (!file.open(QIODevice::WriteOnly) ||
            !CColourReducer::Reduce(picture, keys).save(&file, "BMP") || !file.commit()) {
            std::fprintf(stderr, "kexora-skingen: cannot write %s\n", qPrintable(name));
            return false;
        }
        m_lines << QStringLiteral("%1 BITMAP \"%2\"").arg(id).arg(name);
        return true;
    }
    bool Finish()
    {
        QString text =
            QStringLiteral("// Written by kexora-skingen: the default skin's pictures.\n");
        for (const QString& line : m_lines)
            text += line + '\n';
        return kx::SaveFileDurably(m_dir + "/bitmaps.rc", text.toUtf8()).ok();
    }

private:
    QString m_dir;
    QStringList m_lines;
};

// Whether the control shows a picture of its own, which then fits only one size.
bool HasPicture(const SkinItem& item)
{
    return item.cls != QLatin1String("HaldenText") && item.cls != QLatin1String("HaldenLEDBar") &&
           !item.cls.startsWith(QLatin1String("Kexora"));
}

int Fail(const std::string& text)
{
    std::fprintf(stderr, "kexora-skingen: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return Fail("usage: kexora-skingen <layouts.rc> <output directory>");
    CRcCompiler compiler({});
    if (auto compiled = compiler.Compile(argv[1]); !compiled)
        return Fail(compiled.error());
    auto module = CResourceModule::FromData(compiler.Module().Build(), argv[1]);
    if (!module)
        return Fail("the compiled layouts do not read back");
    const QString dir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(dir);
    Output output(dir);

    // Every control id's first item, and the background it sits on.
    std::map<UINT, std::pair<SkinItem, QImage>> controls;
    for (UINT layout : kLayouts) {
        auto data = module.value()->Find(RT_DIALOG, static_cast<WORD>(layout));
        // The idle phone is every skin's fallback layout; the other families are a skin's choice.
        if (!data && layout != kFallbackLayout)
            continue;
        if (!data)
            return Fail("layout " + std::to_string(layout) + " is missing");
        auto parsed = CDialogTemplate::Parse(data.value());
        if (!parsed)
            return Fail("layout " + std::to_string(layout) + " does not parse");
        std::vector<SkinItem> items;
        for (const DialogItem& item : parsed.value().m_items)
            items.push_back({item.id, item.ClassName(), QRect(item.x, item.y, item.cx, item.cy),
                             item.text.text});
        const QImage background =
            CSkinArtist::Background(QSize(parsed.value().m_cx, parsed.value().m_cy), items);
        if (!output.Write(layout, background, {CSkinArtist::kTransparent}))
            return 1;
        for (const SkinItem& item : items) {
            const auto known = controls.find(item.id);
            if (known == controls.end())
                controls.emplace(item.id, std::make_pair(item, background));
            else if (known->second.first.rect.size() != item.rect.size() &&
                     HasPicture(known->second.first))
                return Fail("control " + std::to_string(item.id) + " has two sizes");
        }
    }

    for (const auto& [id, placed] : controls) {
        const auto& [item, background] = placed;
        SkinItem key = item;
        const bool bTwoState = key.label.endsWith(QLatin1String("|2"));
        key.label.chop(bTwoState ? 2 : 0);
        bool ok = true;
        if (item.cls == QLatin1String("HaldenPushButton")) {
            const QImage cells = CSkinArtist::KeyCells(background, key, 2, bTwoState ? 2 : 1);
            ok = output.Write(id, cells);
            if (ok && id == kCallKey)
                ok = output.Write(
                    kRingingBitmap,
                    CSkinArtist::KeyCells(background, key, 2, 2, CSkinArtist::CallCells::Ringing));
            if (ok && id == kHelpKey)
                ok = output.Write(kHelpBitmap, cells);
        } else if (item.cls == QLatin1String("HaldenToggleButton")) {
            ok = output.Write(id, CSkinArtist::KeyCells(background, key, 2, 1));
        } else if (item.cls == QLatin1String("HaldenRockerSwitch")) {
            ok = output.Write(id, CSkinArtist::Rocker(background, key));
        } else if (item.cls == QLatin1String("HaldenSlider")) {
            ok = output.Write(id, CSkinArtist::Knob(key));
        } else if (item.cls == QLatin1String("HaldenVUMeter")) {
            ok = output.Write(id, CSkinArtist::MeterLit(item.rect.size()));
        } else if (item.cls == QLatin1String("HaldenSevenSegment")) {
            ok = output.Write(id, CSkinArtist::Digits(item.rect.size()));
        } else if (id == 5045) {
            for (int phase = 0; ok && phase < 4; ++phase)
                ok = output.Write(103 + static_cast<UINT>(phase),
                                  CSkinArtist::TapeFrame(item.rect.size(), phase));
        } else if (id == 5000) {
            ok = output.Write(100,
                              CSkinArtist::Lamp(item.rect.size(), QColor(80, 230, 90), false)) &&
                 output.Write(101, CSkinArtist::Lamp(item.rect.size(), QColor(80, 230, 90), true));
        } else if (id == 5079) {
            // The ring lamp rests on its first frame, 108.
            ok = output.Write(108,
                              CSkinArtist::Lamp(item.rect.size(), QColor(255, 80, 60), false)) &&
                 output.Write(107, CSkinArtist::Lamp(item.rect.size(), QColor(255, 80, 60), true));
        }
        if (!ok)
            return 1;
    }
    if (!output.Write(1, CSkinArtist::Splash()) || !output.Finish())
        return Fail("cannot write the pictures");
    return 0;
}
