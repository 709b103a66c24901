/*
 * Enters each call in a process-wide handle table on construction and removes it on destruction,
 * so a handle finds only a living call.
 */
#include "platform/media/QRVCall.h"

#include "platform/media/QRVHandleTable.h"

namespace {

QRVHandleTable<QRVCall>& liveCalls()
{
    static QRVHandleTable<QRVCall> calls;
    return calls;
}

} // namespace

QRVCall::QRVCall(DWORD mediaMode) : m_dwMediaMode(mediaMode), m_handle(liveCalls().Add(this)) {}

QRVCall::~QRVCall()
{
    liveCalls().Remove(m_handle);
}

QRVCall* QRVCall::FromHandle(LPARAM handle)
{
    return liveCalls().Find(handle);
}
