"""Calls as other SIP stacks and gateways make them, which baresip does not: sipp (nobody's here)
runs each call's SIP through the registrar, kamailio, and a sound peer of the journey's own
sends the caller's G.711 and touch tones and hears the program. An offer of the static payload
type 0 without `a=rtpmap`, an UPDATE during the call, and a hold as `a=inactive` and back each
leave a whole message; touch tones sent as events at a payload type other than 101 reach the
owner's menu; and a call the program places that hears early media (183 with SDP) first is
answered and carried on the answer's address."""

import os

import kxjourney
from kxjourney import sip, sipp, tones, wait_until
from kxjourney.panel import CALL_KEY, IN_CALL, PHONE_LAYOUT, Panel

INBOX = 1
SPEECH_SECONDS = 4
CODE = "2468"
GREETING, ENTER_CODE, OWNER_MENU = "D1", "A64", "A21"


def sdp(media, version=1, direction=""):
    lines = ["v=0", f"o=gw 4711 {version} IN IP4 127.0.0.1", "s=-", "c=IN IP4 127.0.0.1",
             "t=0 0", f"m=audio [rtp_port] RTP/AVP {media[0]}", *media[1:]]
    if direction:
        lines.append(f"a={direction}")
    return "\n".join(lines) + "\n"


def request(method, cseq, body="", first=False):
    """A request of the call: the INVITE that opens it (first) or one within its dialog."""
    uri = "sip:[service]@[remote_ip]:[remote_port]" if first else "[next_url]"
    to = "<sip:[service]@[remote_ip]:[remote_port]>" + ("" if first else "[peer_tag_param]")
    headers = [f"{method} {uri} SIP/2.0",
               "Via: SIP/2.0/UDP [local_ip]:[local_port];rport;branch=[branch]",
               'From: "Gate Way" <sip:gateway@[local_ip]:[local_port]>'
               ';tag=[pid]SIPpTag00[call_number]',
               f"To: {to}", "Call-ID: [call_id]", f"CSeq: {cseq} {method}",
               *([] if first else ["[routes]"]),
               "Contact: <sip:gateway@[local_ip]:[local_port]>", "Max-Forwards: 70",
               *(["Content-Type: application/sdp"] if body else []), "Content-Length: [len]"]
    text = "\n".join(headers)
    # A request is sent again until answered; an ACK has no answer.
    retrans = "" if method == "ACK" else ' retrans="500"'
    return f'<send{retrans}><![CDATA[\n{text}\n\n{body}]]></send>\n'


def ack(cseq):
    return request("ACK", cseq)


def answered(shows=None, record_route=False):
    """The provisional answers, then the 200 OK to the request; shows: a regular expression
    its body must match."""
    check = ""
    if shows:
        check = (f'<action><ereg regexp="{shows}" search_in="body" check_it="true" '
                 'assign_to="seen"/><log message="answered with [$seen]"/></action>')
    rrs = ' rrs="true"' if record_route else ""
    provisional = "".join(f'<recv response="{code}" optional="true"/>\n'
                          for code in (100, 180, 183))
    return f'{provisional}<recv response="200"{rrs}>{check}</recv>\n'


def pause(seconds):
    return f'<pause milliseconds="{int(seconds * 1000)}"/>\n'


def caller_scenario(media, during, seconds):
    """An INVITE with that offer and the steps during the call; then, within that many seconds,
    the program's BYE (it ends a message at the caller's silence) or else the caller's."""
    return ('<?xml version="1.0" encoding="ISO-8859-1"?>\n<scenario name="caller">\n'
            + request("INVITE", 1, sdp(media), first=True) + answered(record_route=True)
            + ack(1) + during
            + f'<recv request="BYE" timeout="{seconds * 1000}" ontimeout="hang-up"/>\n'
            + BYE_ANSWERED + '<nop next="end"/>\n<label id="hang-up"/>\n'
            + request("BYE", 20) + answered() + '<label id="end"/>\n</scenario>\n')


BYE_ANSWERED = """<send><![CDATA[
SIP/2.0 200 OK
[last_Via:]
[last_From:]
[last_To:]
[last_Call-ID:]
[last_CSeq:]
Content-Length: 0

]]></send>
"""
PCMU_EVENTS = ("0 101", "a=rtpmap:0 PCMU/8000", "a=rtpmap:101 telephone-event/8000")
REMAINDER = 17  # the caller's sound (the greeting's silence, speech, silence) and a margin


class SipStackOffers(sip.SipJourney):
    def call(self, name, scenario, peer):
        caller = sipp.Sipp(self.scratch, name, scenario, self.registrar, user=sip.USER,
                           keys={"rtp_port": peer.port})
        self.addCleanup(caller.stop)
        return caller

    def test_offers_of_gateways_and_other_stacks_leave_whole_messages(self):
        kexora = self.sip_kexora(rings=1, env=self.tone_prompts())
        sound = sip.write_caller_sound(os.path.join(self.workdir, "message.wav"),
                                       greeting_seconds=9, speech_seconds=SPEECH_SECONDS)
        hold = (pause(1) + request("INVITE", 2, sdp(PCMU_EVENTS, 2, "inactive"))
                + answered(shows="a=inactive") + ack(2) + pause(12)
                + request("INVITE", 3, sdp(PCMU_EVENTS, 3))
                + answered(shows="m=audio [1-9][0-9]* RTP/AVP 0") + ack(3))
        # The program does not list UPDATE in its Allow: it may refuse it as not implemented,
        # and the call goes on as it was.
        update = (pause(1) + request("UPDATE", 2, sdp(PCMU_EVENTS, 2))
                  + '<recv response="200" optional="true" next="updated"/>\n'
                  + '<recv response="501"/>\n<label id="updated"/>\n')
        cases = [("payload 0 without rtpmap", ("0",), ""),
                 ("update during the call", PCMU_EVENTS, update),
                 ("held inactive and taken back", PCMU_EVENTS, hold)]
        for count, (name, media, during) in enumerate(cases, start=1):
            with self.subTest(name):
                peer = sipp.RtpPeer()
                self.addCleanup(peer.close)
                peer.play(tones.read_samples(sound))
                caller = self.call(name.replace(" ", "-"),
                                   caller_scenario(media, during, REMAINDER), peer)
                self.assertEqual(caller.wait_exit(), 0, caller.log())
                wait_until(lambda: len(kexora.folder(0, INBOX) or []) == count, timeout=120,
                           what=f"message {count} in the Inbox")
                kept = kexora.folder(0, INBOX)[-1]
                self.assertGreaterEqual(sum(p.get("seconds", 0) for p in kept["parts"]),
                                        SPEECH_SECONDS, kept)
                self.assertEqual(peer.payload_types() - {0, 101}, set())
        self.assertNotIn("far end", kexora.error_log())
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_touch_tones_at_another_payload_type_reach_the_owner_menu(self):
        kexora = self.sip_kexora(code=CODE, rings=1, env=self.tone_prompts())
        for event_pt in (96, 127):
            with self.subTest(event_pt=event_pt):
                peer = sipp.RtpPeer(event_pt=event_pt)
                self.addCleanup(peer.close)
                media = (f"0 {event_pt}", f"a=rtpmap:{event_pt} telephone-event/8000",
                         f"a=fmtp:{event_pt} 0-16")
                caller = self.call(f"events-{event_pt}", caller_scenario(media, "", 40),
                                   peer)
                heard = lambda prompt: prompt in tones.heard(peer.heard())
                explain = lambda: f"heard {tones.heard(peer.heard())}\n{caller.log()}"
                wait_until(lambda: heard(GREETING), timeout=60, what="the greeting",
                           explain=explain)
                peer.press("0")
                wait_until(lambda: heard(ENTER_CODE), what="the prompt for the code",
                           explain=explain)
                peer.press(CODE + "#")
                wait_until(lambda: heard(OWNER_MENU), what="the owner's menu", explain=explain)
                self.assertEqual(caller.wait_exit(), 0, caller.log())
        self.assertEqual(kexora.folder(0, INBOX), [])
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_a_call_placed_through_early_media_is_carried_on_the_answer(self):
        kexora = self.sip_kexora()
        panel = Panel(kexora)
        peer = sipp.RtpPeer()
        self.addCleanup(peer.close)
        peer.play(sip.voice(60))
        telephone = sipp.Sipp(self.scratch, "telephone", ANSWERER, self.registrar,
                              keys={"rtp_port": peer.port})
        self.addCleanup(telephone.stop)
        registering = sipp.Sipp(self.scratch, "register", REGISTER, self.registrar,
                                user=sip.CALLER_USER, keys={"contact_port": telephone.port})
        self.addCleanup(registering.stop)
        self.assertEqual(registering.wait_exit(), 0, registering.log())

        panel.type_number(sip.CALLER_NUMBER)
        panel.click(CALL_KEY)
        wait_until(lambda: panel.call_key_colour(PHONE_LAYOUT + IN_CALL) == "red", timeout=60,
                   what="the call key red: the call is up", explain=telephone.log)
        # The program's sound reaches the address the answer gave, and the far end's is heard.
        wait_until(peer.hearing, what="the program's sound at the answer's address",
                   explain=telephone.log)
        wait_until(lambda: "200 OK" in telephone.messages(), what="the answer sent",
                   explain=telephone.log)
        self.shot("panel-early-media-call", panel.window())
        panel.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        self.assertEqual(telephone.wait_exit(), 0, telephone.log())
        wait_until(lambda: panel.call_key_colour() == "green", what="the call key green again",
                   explain=lambda: panel.call_key_colour())
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


def register(cseq, credentials=""):
    """The telephone's REGISTER as the account "caller", its Contact the answering sipp's port;
    credentials: the line that answers the registrar's challenge."""
    headers = ["REGISTER sip:[remote_ip]:[remote_port] SIP/2.0",
               "Via: SIP/2.0/UDP [local_ip]:[local_port];rport;branch=[branch]",
               "From: <sip:caller@[remote_ip]:[remote_port]>;tag=[pid]SIPpTag00[call_number]",
               "To: <sip:caller@[remote_ip]:[remote_port]>", "Call-ID: [call_id]",
               f"CSeq: {cseq} REGISTER", "Contact: <sip:caller@[local_ip]:[contact_port]>",
               *([credentials] if credentials else []), "Expires: 600", "Max-Forwards: 70",
               "Content-Length: 0"]
    text = "\n".join(headers)
    return f'<send retrans="500"><![CDATA[\n{text}\n\n]]></send>\n'


REGISTER = ('<?xml version="1.0" encoding="ISO-8859-1"?>\n<scenario name="register">\n'
            + register(1) + '<recv response="401" auth="true"/>\n'
            + register(2, "[authentication username=caller password=caller-secret]")
            + '<recv response="200"/>\n</scenario>\n')

# A gateway's answer: ringing, then early media (183 with SDP) for three seconds, then 200 OK
# with the same SDP; the call ends with the program's BYE.
ANSWER_SDP = sdp(PCMU_EVENTS)
REPLY_HEADERS = """[last_Via:]
[last_From:]
[last_To:];tag=[pid]SIPpTag01[call_number]
[last_Call-ID:]
[last_CSeq:]
[last_Record-Route:]
Contact: <sip:caller@[local_ip]:[local_port]>"""
ANSWERER = f"""<?xml version="1.0" encoding="ISO-8859-1"?>
<scenario name="answerer">
<recv request="INVITE" crlf="true"/>
<send><![CDATA[
SIP/2.0 180 Ringing
{REPLY_HEADERS}
Content-Length: 0

]]></send>
<send><![CDATA[
SIP/2.0 183 Session Progress
{REPLY_HEADERS}
Content-Type: application/sdp
Content-Length: [len]

{ANSWER_SDP}]]></send>
{pause(3)}
<send retrans="500"><![CDATA[
SIP/2.0 200 OK
{REPLY_HEADERS}
Content-Type: application/sdp
Content-Length: [len]

{ANSWER_SDP}]]></send>
<recv request="ACK"/>
<recv request="BYE"/>
{BYE_ANSWERED}</scenario>
"""


if __name__ == "__main__":
    kxjourney.main()
