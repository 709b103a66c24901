/*
 * Takes the place of the message box presenter for its own lifetime, records each request and
 * replies from a queue of answers. Nested objects must end in reverse order, since each destructor
 * puts back the presenter its constructor found.
 */
#include "uisupport/CScriptedMessageBoxes.h"

CScriptedMessageBoxes::CScriptedMessageBoxes() : m_pPrevious(SetMessageBoxPresenter(this)) {}

CScriptedMessageBoxes::~CScriptedMessageBoxes()
{
    SetMessageBoxPresenter(m_pPrevious);
}

void CScriptedMessageBoxes::Answer(std::initializer_list<int> answers)
{
    m_answers.insert(m_answers.end(), answers);
}

std::vector<UINT> CScriptedMessageBoxes::ShownIds() const
{
    std::vector<UINT> ids;
    for (const MessageBoxRequest& request : m_shown)
        ids.push_back(request.nTextId);
    return ids;
}

int CScriptedMessageBoxes::Show(const MessageBoxRequest& request)
{
    m_shown.push_back(request);
    if (m_answers.empty())
        return request.DefaultResult();
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}
