// CEndpointPeer: what one peer process holds of this process through the window endpoints: the
// atoms of its strings whose messages are not yet done, and the message names it has registered.
// Both are bounded, so that one peer flooding an endpoint cannot fill the atom table or the
// user's registered-message table for everyone: past a bound its requests are refused, and other
// peers are still served. A peer is known by its process id; its tally lasts as long as this
// process, so reconnecting does not start it afresh. The endpoint sessions use it.
#pragma once

#include <memory>
#include <optional>
#include <sys/types.h>

class CEndpointPeer
{
public:
    // A peer posts a string and waits for the answer, so a few atoms at a time is usual; names
    // are mostly registered by the programs themselves, so few arrive new through an endpoint.
    static constexpr int kMaxAtoms = 256;
    static constexpr int kMaxNewNames = 64;

    // The tally of a peer process; a peer the kernel cannot name gets one of its own.
    static std::shared_ptr<CEndpointPeer> ForProcess(std::optional<pid_t> pid);

    // False, and nothing taken, once the peer holds kMaxAtoms atoms.
    bool TakeAtom();
    void ReleaseAtom();
    // False once the peer has registered kMaxNewNames names.
    bool TakeNewName();

private:
    int m_nAtoms = 0;
    int m_nNewNames = 0;
};
