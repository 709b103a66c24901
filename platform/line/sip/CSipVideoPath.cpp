/*
 * Keeps the state of one call's video and passes on only what fits it. The owner's calls (request,
 * answerOffer, remove, send) change the state or go on to the stack; the stack's reports
 * (onOpened, onRefused and the like) move it on and emit the matching signal. What arrives in a
 * state that does not expect it is dropped, so a late answer or packet has no effect.
 */
#include "platform/line/sip/CSipVideoPath.h"

#include "platform/line/sip/CSipStack.h"

#include <utility>

CSipVideoPath::CSipVideoPath(std::function<CSipStack*()> stack, QObject* parent)
    : CLineVideoPath(parent), m_stack(std::move(stack))
{
}

void CSipVideoPath::request()
{
    if (m_state == State::Open) {
        emit opened();
        return;
    }
    if (m_state == State::Asking)
        return;
    CSipStack* stack = m_stack();
    if (!stack) {
        m_state = State::Off;
        emit refused();
        return;
    }
    // Set before the stack is asked, since onOpened and onRefused count only while Asking.
    m_state = State::Asking;
    stack->setVideo(true);
}

void CSipVideoPath::answerOffer(bool bAccept)
{
    if (m_state != State::Offered)
        return;
    m_state = State::Off;
    // Declined: the far end has had its answer without video already.
    if (bAccept)
        request();
}

void CSipVideoPath::remove()
{
    if (m_state == State::Off)
        return;
    // An offer not yet taken up was never put on the call, so only the state is dropped; Asking
    // and Open need setVideo(false) as well.
    const bool bOnCall = m_state != State::Offered;
    m_state = State::Off;
    if (CSipStack* stack = m_stack(); stack && bOnCall)
        stack->setVideo(false);
}

void CSipVideoPath::send(std::vector<std::vector<std::uint8_t>> payloads, std::uint32_t nTimestamp)
{
    if (m_state != State::Open)
        return;
    if (CSipStack* stack = m_stack())
        stack->sendVideo(std::move(payloads), nTimestamp);
}

void CSipVideoPath::requestKeyFrame()
{
    if (m_state != State::Open)
        return;
    if (CSipStack* stack = m_stack())
        stack->requestVideoKeyFrame();
}

void CSipVideoPath::onOpened()
{
    // An answer to a request the system has taken back since asks for nothing.
    if (m_state != State::Asking)
        return;
    m_state = State::Open;
    emit opened();
}

void CSipVideoPath::onRefused()
{
    if (m_state != State::Asking)
        return;
    m_state = State::Off;
    emit refused();
}

void CSipVideoPath::onOffered()
{
    // An offer that comes while one waits, or during Asking or Open, is not reported.
    if (m_state != State::Off)
        return;
    m_state = State::Offered;
    emit offered();
}

void CSipVideoPath::onClosed()
{
    if (m_state == State::Off)
        return;
    m_state = State::Off;
    emit closed();
}

void CSipVideoPath::onPacket(const Packet& packet)
{
    if (m_state == State::Open)
        emit packetReceived(packet);
}
