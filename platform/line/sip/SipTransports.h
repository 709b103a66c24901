// What both modules that run libre (the SIP line's stack, the video stack's own agent) share of
// libre's SIP transports: the transport of an account's kind, and the TLS transport's check of
// the first hop it connects to. Each module calls these on its SIP thread.
#pragma once

#include "platform/line/sip/SipTypes.h"

#include <string>

extern "C" {
#include <re.h>
}

enum sip_transp libreTransport(SipTransport transport);

// Makes every connection of the TLS context check the first hop: it must show a certificate for
// its own name or address (the host of hostPort, "host[:port]") from an authority in caFile (a
// PEM file; empty: the system's store), or the connection fails. When the check refuses a
// certificate, *refusal (when given) says which and why ("the certificate ... was refused:
// ..."); it must outlive the context. False when the check cannot be set up.
[[nodiscard]] bool checkFirstHop(struct tls* context, const std::string& hostPort,
                                 const std::string& caFile, std::string* refusal);
