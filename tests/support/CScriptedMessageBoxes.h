// CScriptedMessageBoxes: a message-box presenter for tests of every subsystem.
//
// While the object lives, every message box goes to it instead of the screen: it records the box
// (string id, text, caption, buttons and icon) and answers with the next scripted answer, or with
// the box's default button when the script is used up. Made on the test's stack; its destructor
// puts the previous presenter back.
#pragma once

#include "uisupport/MessageBox.h"

#include <deque>
#include <initializer_list>
#include <vector>

class CScriptedMessageBoxes : public IMessageBoxPresenter
{
public:
    CScriptedMessageBoxes() : m_pPrevious(SetMessageBoxPresenter(this)) {}
    ~CScriptedMessageBoxes() override { SetMessageBoxPresenter(m_pPrevious); }
    CScriptedMessageBoxes(const CScriptedMessageBoxes&) = delete;
    CScriptedMessageBoxes& operator=(const CScriptedMessageBoxes&) = delete;

    // Queues the answers of the next boxes, in order (IDYES, IDNO, ...).
    void Answer(std::initializer_list<int> answers) { m_answers.insert(m_answers.end(), answers); }

    const std::vector<MessageBoxRequest>& Shown() const { return m_shown; }
    // The string ids of the boxes shown, in order (0 for a box shown by text).
    std::vector<UINT> ShownIds() const
    {
        std::vector<UINT> ids;
        for (const MessageBoxRequest& request : m_shown)
            ids.push_back(request.nTextId);
        return ids;
    }

    int Show(const MessageBoxRequest& request) override
    {
        m_shown.push_back(request);
        if (m_answers.empty())
            return request.DefaultResult();
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

private:
    IMessageBoxPresenter* m_pPrevious;
    std::deque<int> m_answers;
    std::vector<MessageBoxRequest> m_shown;
};
