// The phone panel's address entries: the alphabet tabs' filter and the list's order.
#include "windows/CAddressTreeObject.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Tests single address entries without a tree or a book. ApplyFilter compares an entry's key with
// the ranges of an alphabet tab and leaves the answer in m_bShown, while Compare gives the order
// of two entries from key and description.
TEST(AddressTreeObject, FilterTable)
{
    // The two strings are read in step: character n of first and character n of last bound one
    // range. "AM" with "CO" means A to C and M to O; with "C" alone, M has no partner and Miller
    // stays hidden.
    struct Case
    {
        const char* first;
        const char* last;
        const char* key;
        bool bShown;
    };
    const Case cases[] = {
        {"", "", "Smith", true},
        {"", "Z", "Smith", true},
        {"A", "C", "brown", true},
        {"A", "C", "Baker", true},
        {"A", "C", "Cole", true},
        {"A", "C", "Dole", false},
        {"A", "C", "", false},
        {"AM", "CO", "Miller", true}, // a second pair adds M-O
        {"AM", "CO", "Park", false},
        {"AM", "C", "Miller", false}, // the walk ends with "C"
        {"S", "S",
         "\xC3\x9C"
         "ber",
         false},
        {"\xC3\x9C", "\xC3\x9C",
         "\xC3\xBC"
         "ber",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "-" + c.last + " " + c.key);
        // The description is the same in every case, so only the key can decide.
        CAddressTreeObject entry(1, "name", c.key);
        entry.ApplyFilter(c.first, c.last);
        EXPECT_EQ(entry.m_bShown != FALSE, c.bShown);
    }
}

TEST(AddressTreeObject, SortTable)
{
    struct Entry
    {
        DWORD id;
        const char* description;
        const char* key;
    };
    // Entries 1, 3 and 4 have the same key apart from case, which leaves their order to the
    // description.
    const Entry table[] = {{1, "bob", "Brown, Bob"},
                           {2, "Anna", "smith, anna"},
                           {3, "Bob", "Brown, Bob"},
                           {4, "Carl", "brown, bob"},
                           {5, "Zed", "Adams, Zed"}};
    // Owns the entries, while order holds plain pointers to them. Only order is sorted, so
    // entries[0] is still the entry with id 1 further down.
    std::vector<std::unique_ptr<CAddressTreeObject>> entries;
    std::vector<CAddressTreeObject*> order;
    for (const Entry& e : table) {
        entries.push_back(std::make_unique<CAddressTreeObject>(e.id, e.description, e.key));
        order.push_back(entries.back().get());
    }
    // Compare is three-way; a negative result means that the first entry goes before the second.
    std::stable_sort(order.begin(), order.end(),
                     [](auto* a, auto* b) { return CAddressTreeObject::Compare(*a, *b) < 0; });
    std::vector<DWORD> ids;
    for (auto* entry : order)
        ids.push_back(entry->m_dwEntryId);
    // Keys without case; equal keys by description with case ("Bob" < "Carl" < "bob").
    EXPECT_EQ(ids, (std::vector<DWORD>{5, 3, 4, 1, 2}));
    // Starts as FALSE, so a TRUE afterwards must have been set by QueryCommand.
    BOOL bEnabled = FALSE;
    EXPECT_TRUE(entries[0]->QueryCommand(45204, &bEnabled));
    EXPECT_TRUE(bEnabled);
    EXPECT_EQ(entries[0]->GetType(), 0x20000001u);
}
