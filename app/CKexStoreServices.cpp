/*
 * Passes the message operations' error reports to the error log, text unchanged.
 */
#include "app/CKexStoreServices.h"

#include "uisupport/ErrorLog.h"

void CKexStoreServices::ReportError(const std::string& text)
{
    AppendErrorLog(text);
}
