"""A caller who hangs up as soon as the answering machine answers and calls straight back is
answered again: the BYE and the next INVITE reach the program together, while it is still ending
the first call, and the second call is taken, not refused as busy; nor are the calls after it.
The caller is a SIP sender of the journey's own, on a socket of its own through the registrar
(kamailio), so that the BYE and the next INVITE leave back to back."""

import re
import socket
import time

import kxjourney
from kxjourney import sip

ANSWER_SECONDS = 30


def header(message, name):
    """The value of the message's first header of that name, or ''."""
    for line in message.split("\r\n"):
        if line.lower().startswith(name.lower() + ":"):
            return line.split(":", 1)[1].strip()
    return ""


class Sender:
    """INVITEs to the program's user through the registrar, their ACKs and BYEs."""

    def __init__(self, registrar):
        self.registrar = ("127.0.0.1", registrar.port)
        self.target = f"sip:{sip.USER}@{registrar.address}"
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.port = self.socket.getsockname()[1]
        self.branches = 0
        self.dialog = None  # the answered call's target, To and Route

    def close(self):
        self.socket.close()

    def request(self, method, uri, call, to, cseq, route="", body=""):
        self.branches += 1
        sdp = "Content-Type: application/sdp\r\n" if body else ""
        message = (f"{method} {uri} SIP/2.0\r\n"
                   f"Via: SIP/2.0/UDP 127.0.0.1:{self.port};rport;"
                   f"branch=z9hG4bK{call}x{self.branches}\r\n"
                   "Max-Forwards: 70\r\n"
                   f"From: \"Call Back\" <sip:back@127.0.0.1>;tag={call}\r\n"
                   f"To: {to}\r\n{route}"
                   f"Call-ID: {call}\r\nCSeq: {cseq} {method}\r\n"
                   f"Contact: <sip:back@127.0.0.1:{self.port}>\r\n"
                   f"{sdp}Content-Length: {len(body)}\r\n\r\n{body}")
        self.socket.sendto(message.encode(), self.registrar)

    def final(self, call, method, deadline):
        """The first final answer (200 and up) to the call's request of that method."""
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return ""
            self.socket.settimeout(left)
            try:
                reply = self.socket.recv(65536).decode(errors="replace")
            except socket.timeout:
                return ""
            if (reply.startswith("SIP/2.0 ") and int(reply[8:11]) >= 200
                    and header(reply, "Call-ID") == call
                    and header(reply, "CSeq").endswith(method)):
                return reply

    def invite(self, call, port):
        body = ("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                f"m=audio {port} RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\n"
                "a=rtpmap:101 telephone-event/8000\r\n")
        self.request("INVITE", self.target, call, f"<{self.target}>", 1, body=body)

    def answer_to(self, call):
        """The INVITE's final answer; a 200 OK is acknowledged, a refusal too."""
        answer = self.final(call, "INVITE", time.monotonic() + ANSWER_SECONDS)
        if answer.startswith("SIP/2.0 200"):
            contact = re.search(r"<([^>]+)>", header(answer, "Contact"))
            routes = [line.split(":", 1)[1] for line in answer.split("\r\n")
                      if line.lower().startswith("record-route:")]
            route = "".join(f"Route:{value}\r\n" for value in reversed(routes))
            self.dialog = (contact.group(1) if contact else self.target,
                           header(answer, "To"), route)
            uri, to, route = self.dialog
            self.request("ACK", uri, call, to, 1, route)
        elif answer:
            self.request("ACK", self.target, call, header(answer, "To"), 1)
        return answer

    def bye(self, call):
        uri, to, route = self.dialog
        self.request("BYE", uri, call, to, 2, route)


class SipCallBack(sip.SipJourney):
    def test_a_caller_who_hangs_up_at_the_answer_and_calls_back_is_answered(self):
        """Three rounds, each a call ended by the caller at its answer with the next INVITE
        right behind the BYE; every INVITE is answered, and a last call made once the program
        has answered the last BYE is answered too. Nothing in the error log says a call could
        not be answered."""
        kexora = self.sip_kexora(rings=1, env=self.tone_prompts())
        sender = Sender(self.registrar)
        self.addCleanup(sender.close)
        sender.invite("back-0", 40000)
        for round in range(1, 4):
            answer = sender.answer_to(f"back-{round - 1}")
            self.assertTrue(answer.startswith("SIP/2.0 200"),
                            f"call {round - 1}: {answer or 'no answer'}\n{kexora.log()}")
            sender.bye(f"back-{round - 1}")
            sender.invite(f"back-{round}", 40000 + 2 * round)
        answer = sender.answer_to("back-3")
        self.assertTrue(answer.startswith("SIP/2.0 200"), answer or "no answer")
        sender.bye("back-3")
        self.assertTrue(sender.final("back-3", "BYE", time.monotonic() + ANSWER_SECONDS)
                        .startswith("SIP/2.0 200"))
        # Once the caller's last BYE is answered, a new call finds the line free.
        sender.invite("back-4", 40010)
        answer = sender.answer_to("back-4")
        self.assertTrue(answer.startswith("SIP/2.0 200"), answer or "no answer")
        sender.bye("back-4")
        self.assertNotIn("could not be answered", kexora.error_log())
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
