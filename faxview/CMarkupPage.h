// CMarkupPage: the user's view of one page of a fax file: which file page it is, the position at
// which it is shown and saved (0 once the user deleted it), its rotation and its annotations,
// which it owns, in drawing order (the last lies on top).
#pragma once

#include "faxview/CMarkupObject.h"

#include <QRect>
#include <memory>
#include <vector>

class CMarkupPage
{
public:
    explicit CMarkupPage(int page) : m_nPage(page), m_nPosition(page) {}

    bool HasObjects() const { return !m_Objects.empty(); }

    int m_nPage;
    int m_nPosition;
    int m_nRotation = 0;
    QRect m_rcSaved; // the page's display rectangle while it is printed
    std::vector<std::unique_ptr<CMarkupObject>> m_Objects;
};
