#!/usr/bin/env python3
"""A lossy stretch of network in front of the registrar, for the tests: a SIP client that sends to
this relay's SIP port instead of the registrar's reaches the registrar through it (UDP both ways,
each answer back to the client its Via names), and the audio of the calls it makes comes back
through it too: the audio port in each SDP that the registrar sends to the client is replaced by
one of the relay's own, where the client's RTP arrives and from where it goes on to the port the
SDP named, less the given share of the datagrams, drawn by a seeded dice. What is sent the other
way passes whole. The machine's own loopback is shared by every test and cannot be shaped.

Prints "sip 127.0.0.1:PORT" once it listens and "lost N of M" at each datagram it drops."""

import argparse
import random
import re
import selectors
import socket
import sys

HOST = "127.0.0.1"


def udp_socket(port=0):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((HOST, port))
    sock.setblocking(False)
    return sock


class MediaLeg:
    """One relayed port: what arrives from anyone but the target goes to the target (RTP less
    the dice's share), what the target sends goes back to whoever sent last."""

    def __init__(self, sock, target, relay, lossy):
        self.sock = sock
        self.target = target
        self.relay = relay
        self.lossy = lossy
        self.peer = None

    def receive(self):
        datagram, source = self.sock.recvfrom(65536)
        if source == self.target:
            if self.peer:
                self.sock.sendto(datagram, self.peer)
            return
        self.peer = source
        if self.lossy and self.relay.drops():
            return
        self.sock.sendto(datagram, self.target)


class Relay:
    def __init__(self, registrar, loss, seed):
        self.registrar = registrar
        self.loss = loss
        self.dice = random.Random(seed)
        self.sent = 0
        self.lost = 0
        self.selector = selectors.DefaultSelector()
        self.sip = udp_socket()
        self.selector.register(self.sip, selectors.EVENT_READ, self.receive_sip)
        self.legs = {}  # the port an SDP named -> the relay's port for it

    def drops(self):
        self.sent += 1
        if self.dice.randrange(100) >= self.loss:
            return False
        self.lost += 1
        print(f"lost {self.lost} of {self.sent}", flush=True)
        return True

    def relayed_port(self, port):
        """The relay's port for the audio port an SDP names, with the next one for its RTCP."""
        if port not in self.legs:
            while True:
                rtp = udp_socket()
                try:
                    rtcp = udp_socket(rtp.getsockname()[1] + 1)
                    break
                except OSError:
                    rtp.close()
            for sock, target, lossy in ((rtp, port, True), (rtcp, port + 1, False)):
                leg = MediaLeg(sock, (HOST, target), self, lossy)
                self.selector.register(sock, selectors.EVENT_READ, leg.receive)
            self.legs[port] = rtp.getsockname()[1]
        return self.legs[port]

    def rewrite(self, message):
        head, separator, body = message.partition(b"\r\n\r\n")
        if not separator or b"m=audio " not in body:
            return message
        body = re.sub(rb"^m=audio (\d+)",
                      lambda m: b"m=audio %d" % self.relayed_port(int(m.group(1))), body,
                      flags=re.M)
        head = re.sub(rb"^(Content-Length|l)[ \t]*:[ \t]*\d+", lambda m: m.group(1) + b": %d"
                      % len(body), head, flags=re.M | re.I)
        return head + separator + body

    def receive_sip(self):
        message, source = self.sip.recvfrom(65536)
        if source != self.registrar:
            self.sip.sendto(message, self.registrar)
            return
        # An answer for the client: its top Via names where the client listens.
        via = re.search(rb"^(?:Via|v)[ \t]*:[ \t]*SIP/2\.0/UDP[ \t]+([^;:\s]+):(\d+)", message,
                        re.M | re.I)
        if via:
            self.sip.sendto(self.rewrite(message), (via.group(1).decode(), int(via.group(2))))

    def run(self):
        print(f"sip {HOST}:{self.sip.getsockname()[1]}", flush=True)
        while True:
            for key, _ in self.selector.select():
                try:
                    key.data()
                except OSError:
                    pass  # a port that nobody listens on now; the next datagram may find one


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("registrar", help="the registrar's UDP address, 127.0.0.1:PORT")
    parser.add_argument("--loss", type=int, default=5, help="the share of RTP lost, in percent")
    parser.add_argument("--seed", type=int, default=1)
    arguments = parser.parse_args()
    host, port = arguments.registrar.rsplit(":", 1)
    try:
        Relay((host, int(port)), arguments.loss, arguments.seed).run()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
