// The numbers the media framework shares with its callers: the messages it posts to their
// windows, the result codes of its operations, the status codes a fax stream holds after it
// stopped and the touch-tone digit codes.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/WinMessages.h"

// Messages posted to the notify window of a line or a stream (wParam, lParam):
inline constexpr UINT MSGID_QRV_STREAM_STOPPED = WM_USER + 100; // reason 0 or 1, stream handle
inline constexpr UINT MSGID_QRV_RING = WM_USER + 102;           // ring count, call handle
inline constexpr UINT MSGID_QRV_DTMF = WM_USER + 103;           // digit code (below), 0
inline constexpr UINT MSGID_QRV_CNG = WM_USER + 104;            // 0, 0: a fax calling tone
inline constexpr UINT MSGID_QRV_SILENCE = WM_USER + 105;        // 0, 0: a recording heard silence
inline constexpr UINT MSGID_QRV_LINE_STATE = WM_USER + 106;     // non-zero: line in use, 0
inline constexpr UINT MSGID_QRV_FAX_STATUS = WM_USER + 107;     // fax status string id, 0
inline constexpr UINT MSGID_QRV_FAX_PAGE = WM_USER + 108;       // page number, 0
inline constexpr UINT MSGID_QRV_FAX_REMOTE_ID = WM_USER + 109;  // QRVBlock: remote id, 0
inline constexpr UINT MSGID_QRV_CALLER_ID = WM_USER + 110;      // QRVBlock: caller ID, 0
inline constexpr UINT MSGID_QRV_HANDSET = WM_USER + 111;        // non-zero: off hook, 0
inline constexpr UINT MSGID_QRV_DIAL_REQUEST = WM_USER + 113;   // 0, QRVBlock: a dial request
inline constexpr UINT MSGID_QRV_CONNECTED = WM_USER + 114;      // 0, line handle
inline constexpr UINT MSGID_QRV_DISCONNECTED = WM_USER + 115;   // disconnect mode bits, line handle
// Seconds of the call's audio so far, 0: posted at each second of line time, the clock a
// call's time-outs count by (the far end sets its pace).
inline constexpr UINT MSGID_QRV_LINE_SECOND = WM_USER + 116;

// Stream-stopped reasons.
inline constexpr WPARAM QRV_REASON_DONE = 0;
inline constexpr WPARAM QRV_REASON_ERROR = 1;

// Results of the operations: 0 done, negative the reason it failed.
inline constexpr LONG QRV_OK = 0;
inline constexpr LONG QRVERR_FAILED = -1;    // the library or the device refused
inline constexpr LONG QRVERR_BAD_STATE = -2; // not opened, already started or stopped
inline constexpr LONG QRVERR_NO_FILE = -3;   // a file cannot be read or written
inline constexpr LONG QRVERR_NO_DEVICE = -4; // no sound device, or a line bound to no device
inline constexpr LONG QRVERR_NO_CALL = -5;   // the operation needs a call and there is none
inline constexpr LONG QRVERR_BAD_INPUT = -6; // a bad digit, number or argument
inline constexpr LONG QRVERR_LINE_BUSY = -7; // the line already carries a call
// Results of the modem test (QRVLine::TestModem).
inline constexpr LONG QRVERR_MODEM_NO_RESPONSE = -120;  // the line's device does not respond
inline constexpr LONG QRVERR_MODEM_NO_VOICE_FAX = -121; // it responds but does no voice or fax

// The status a fax stream holds once it stopped (QRVFax::GetStatus).
inline constexpr int QRVFAX_STATUS_NONE = 0;      // not stopped yet
inline constexpr int QRVFAX_STATUS_DONE = 1;      // every page went through
inline constexpr int QRVFAX_STATUS_NO_ANSWER = 2; // busy, or nobody answered the dial
inline constexpr int QRVFAX_STATUS_STOPPED = 3;   // stopped by Stop or by the system's hang-up
inline constexpr int QRVFAX_STATUS_NO_FAX = 4;    // the far end is not a fax machine
inline constexpr int QRVFAX_STATUS_FAILED = 6;    // the transfer broke down during the call
inline constexpr int QRVFAX_STATUS_REFUSED = 7;   // the document cannot be read or taken

// Fax progress string ids posted as MSGID_QRV_FAX_STATUS (above 100: a status text id).
inline constexpr WPARAM QRVFAX_PROGRESS_PAGE = 108; // a page went through (MSGID_QRV_FAX_PAGE)

// Touch-tone digit codes of MSGID_QRV_DTMF: 1-9 the digits, 10 "0", 11 "*", 12 "#"; 0 for a
// character that has none (A-D).
WPARAM QRVDigitCode(char digit);
