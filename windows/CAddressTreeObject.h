// CAddressTreeObject: one phone-book entry in the phone panel's address list: the entry's id,
// the telephone entry the panel chose (-1 none) and the book's sort field. The panel sets its
// description and image; the alphabet tabs show or hide it by the first character of its sort
// key (ApplyFilter), and the list orders entries by sort key, then by description (Compare).
#pragma once

#include "store/CTreeObject.h"

#include <string>

class CAddressTreeObject : public CTreeObject
{
public:
    static constexpr DWORD kType = 0x20000001;

    CAddressTreeObject(DWORD dwEntryId, const std::string& strDescription,
                       const std::string& strSortKey);

    DWORD GetType() const override { return kType; }
    // Every command is enabled.
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    // The description and image stay as the panel set them.
    void Refresh() override {}
    using CTreeObject::SetDescription;

    // Shown when either range text is empty, or when for some position i (walking both texts
    // together) first[i] <= the key's first character <= last[i], case ignored; else hidden.
    void ApplyFilter(const std::string& first, const std::string& last);
    // Sort keys first, case ignored; equal keys by description, case counting.
    static int Compare(const CAddressTreeObject& a, const CAddressTreeObject& b);

    DWORD m_dwEntryId;
    int m_nPhoneIndex = -1;
    std::string m_strSortKey;
};
