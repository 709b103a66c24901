// CCallWatch: whether the call that a piece of call handling works on is still there after a
// wait.
//
// Call handling waits in nested event loops (a prompt played to its end, a stream stopped and
// waited for; every such wait is CCallHandler::WaitInCall). While one runs, every event of the
// line is handled: the caller hangs up, a fax tone or the user takes the call elsewhere, the
// program ends. Code that may wait takes a watch first and asks GoesOn() after: the call handler
// still lives, and no event handled during a wait inside the watch asked for another state or
// took one. Code that finds the call moved on goes no further: what it worked on (the menu's
// record and message, the mailbox, the streams) may be gone, and whatever moved the call has
// already done what comes next.
//
// A state the watching code asks for itself is no move: only what happens while one of its
// waits runs counts. The watch lives on the stack of the code that takes it; the call handler
// keeps a list of the live ones and marks them.
#pragma once

#include <cstdint>

class CCallHandler;

class CCallWatch
{
public:
    explicit CCallWatch(CCallHandler& handler);
    ~CCallWatch();
    CCallWatch(const CCallWatch&) = delete;
    CCallWatch& operator=(const CCallWatch&) = delete;

    // The code after a wait may go on with its call.
    [[nodiscard]] bool GoesOn() const { return m_pHandler && !m_bMoved; }
    // The call handler is still there (for the handler's own clean-up after a wait).
    [[nodiscard]] bool HandlerLives() const { return m_pHandler != nullptr; }

private:
    friend class CCallHandler;

    CCallHandler* m_pHandler;
    std::uint64_t m_nSerial; // the handler's count of watches when this one was taken
    bool m_bMoved = false;
};
