/*
 * The tests read dialog templates out of the test module and hand the raw bytes to the parser,
 * checking first that a good template gives the stored values and then that damaged copies are
 * refused. Each damaged case starts from valid bytes, so only the changed field can cause the
 * refusal. Words are patched at fixed byte positions of the classic Win32 template layout, or
 * counted back from its end.
 */
#include "TestModules.h"
#include "platform/resources/CDialogTemplate.h"
#include "platform/resources/CResourceModule.h"
#include "tests/platform/resources/testdata/TestIds.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray templateData(WORD id)
{
    // The checks here are EXPECT rather than ASSERT because ASSERT returns without a value, which
    // a function returning QByteArray does not allow.
    auto module = CResourceModule::Open(testModulePath("kxtest.kxr"));
    EXPECT_TRUE(module.ok());
    auto data = module.value()->Find(RT_DIALOG, id);
    EXPECT_TRUE(data.ok());
    return data.value();
}

void setWord(QByteArray& data, int at, unsigned value)
{
    // Template words are little-endian, low byte first: 0x4000 is stored as 00 40. Both positions
    // must already exist in the array.
    data[at] = static_cast<char>(value & 0xFF);
    data[at + 1] = static_cast<char>(value >> 8);
}

} // namespace

TEST(DialogTemplate, ThreeItemsReadAsStored)
{
    auto parsed = CDialogTemplate::Parse(templateData(IDD_THREE_ITEMS));
    ASSERT_TRUE(parsed.ok()) << parsed.error().toString();
    const CDialogTemplate& t = parsed.value();
    EXPECT_EQ(t.m_x, 10);
    EXPECT_EQ(t.m_cx, 200);
    EXPECT_EQ(t.m_wPointSize, 8);
    EXPECT_EQ(t.m_strTypeface, QString("Sans Serif"));
    EXPECT_EQ(t.m_strTitle, QString("Three items"));
    ASSERT_EQ(t.m_items.size(), 3u);
    struct Expected
    {
        int x, y, cx, cy;
        WORD id;
        const char* className;
        const char* text;
    };
    const Expected expected[] = {{7, 9, 40, 8, 0xFFFF, "STATIC", "&Name:"},
                                 {50, 7, 100, 14, IDC_FIRST, "EDIT", ""},
                                 {143, 79, 50, 14, 1, "BUTTON", "OK"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DialogItem& item = t.m_items[i];
        EXPECT_EQ(item.x, expected[i].x);
        EXPECT_EQ(item.y, expected[i].y);
        EXPECT_EQ(item.cx, expected[i].cx);
        EXPECT_EQ(item.cy, expected[i].cy);
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.ClassName(), QString(expected[i].className));
        EXPECT_EQ(item.text.text, QString(expected[i].text));
    }
    // The class is stored as an ordinal, not as text; ClassName() above turned 0x82 into "STATIC".
    EXPECT_EQ(t.m_items[0].windowClass.ordinal, 0x0082);
}

TEST(DialogTemplate, PredefinedClassNames)
{
    const char* names[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    for (WORD i = 0; i < 6; ++i)
        EXPECT_STREQ(CDialogTemplate::PredefinedClassName(static_cast<WORD>(0x80 + i)), names[i]);
    EXPECT_EQ(CDialogTemplate::PredefinedClassName(0x86), nullptr);
    // The way back from name to ordinal ignores case, and 0 stands for a class that has no
    // ordinal.
    EXPECT_EQ(CDialogTemplate::PredefinedClassOrdinal("Static"), 0x82);
    EXPECT_EQ(CDialogTemplate::PredefinedClassOrdinal("SysTreeView32"), 0);
}

TEST(DialogTemplate, EveryTruncationIsRefused)
{
    const QByteArray valid = templateData(IDD_ALL_CLASSES);
    ASSERT_TRUE(CDialogTemplate::Parse(valid).ok());
    for (qsizetype size = 0; size < valid.size(); ++size) {
        // The last item's padding is not part of the data it needs.
        auto parsed = CDialogTemplate::Parse(valid.left(size));
        ASSERT_FALSE(parsed.ok()) << "accepted at " << size << " of " << valid.size();
        EXPECT_EQ(parsed.error().code, ResourceError::Damaged);
    }
}

TEST(DialogTemplate, DamagedFieldsAreRefused)
{
    const QByteArray valid = templateData(IDD_THREE_ITEMS);
    struct Case
    {
        const char* what;
        std::function<void(QByteArray&)> damage;
    };
    const Case cases[] = {
        {"item count larger than the items", [](QByteArray& d) { setWord(d, 8, 4); }},
        {"item count of 65535", [](QByteArray& d) { setWord(d, 8, 0xFFFF); }},
        {"typeface without terminator", [](QByteArray& d) { d.truncate(24 + 2 + 20); }},
        {"unknown class ordinal",
         [&](QByteArray& d) {
             // The class field is the marker 0xFFFF followed by the ordinal. The label's id is
             // 0xFFFF too, but the search includes 82 00 and so lands on the class marker; the
             // ordinal is two bytes further on. The explicit length 4 keeps the final zero byte in
             // the pattern.
             const int item = static_cast<int>(d.indexOf(QByteArray("\xFF\xFF\x82\x00", 4)));
             setWord(d, item + 2, 0x99);
         }},
        {"creation data longer than the template",
         [](QByteArray& d) { setWord(d, static_cast<int>(d.size()) - 2, 0x4000); }},
        {"creation data length 1",
         [](QByteArray& d) { setWord(d, static_cast<int>(d.size()) - 2, 1); }},
        {"extended form", [](QByteArray& d) { setWord(d, 0, 1), setWord(d, 2, 0xFFFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray damaged = valid;
        c.damage(damaged);
        EXPECT_FALSE(CDialogTemplate::Parse(damaged).ok());
    }
}

TEST(DialogTemplate, CreationDataIsKept)
{
    QByteArray data = templateData(IDD_THREE_ITEMS);
    // The template ends with the last item's creation data length, and that length counts its own
    // two bytes: 6 means the word itself plus the four bytes appended next. This is also why a
    // length of 1 is refused above.
    setWord(data, static_cast<int>(data.size()) - 2, 6);
    data.append("abcd", 4);
    auto parsed = CDialogTemplate::Parse(data);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().m_items[2].creationData, QByteArray("abcd"));
}
