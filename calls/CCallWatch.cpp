/*
 * Enters each watch in the handler's list and takes it out again, unless the handler, and its
 * list, went first.
 */
#include "calls/CCallWatch.h"

#include "calls/CCallHandler.h"

#include <algorithm>

CCallWatch::CCallWatch(CCallHandler& handler)
    : m_pHandler(&handler), m_nSerial(handler.m_nNextWatchSerial++)
{
    handler.m_aWatches.push_back(this);
}

CCallWatch::~CCallWatch()
{
    if (!m_pHandler)
        return;
    auto& watches = m_pHandler->m_aWatches;
    watches.erase(std::find(watches.begin(), watches.end(), this));
}
