/*
 * Sessions with the same process id share one tally through a static map, so their counts add up.
 * ReleaseAtom checks nothing, so it must follow a TakeAtom that returned true, once for each.
 */
#include "platform/win/CEndpointPeer.h"

#include <map>

std::shared_ptr<CEndpointPeer> CEndpointPeer::ForProcess(std::optional<pid_t> pid)
{
    static std::map<pid_t, std::shared_ptr<CEndpointPeer>> peers;
    if (!pid)
        return std::make_shared<CEndpointPeer>();
    auto& peer = peers[*pid];
    if (!peer)
        peer = std::make_shared<CEndpointPeer>();
    return peer;
}

bool CEndpointPeer::TakeAtom()
{
    if (m_nAtoms >= kMaxAtoms)
        return false;
    ++m_nAtoms;
    return true;
}

void CEndpointPeer::ReleaseAtom()
{
    --m_nAtoms;
}

bool CEndpointPeer::TakeNewName()
{
    if (m_nNewNames >= kMaxNewNames)
        return false;
    ++m_nNewNames;
    return true;
}
