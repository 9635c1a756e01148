"""The far end of a protected call, and the judge of captured packets. scapy does all AH and ESP.

    ipsec_peer.py call PSK            answers IKE, checks the voice, and sends it back
    ipsec_peer.py esp PCAP KEY KEY    prints what the ESP tunnel packets of a capture hold
"""
import hashlib
import hmac
import os
import select
import socket
import struct
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from scapy.layers.inet import IP, UDP
from scapy.layers.ipsec import AH, ESP, SecurityAssociation
from scapy.layers.l2 import Ether  # noqa: F401 (rdpcap needs it)
from scapy.layers.rtp import RTP
from scapy.packet import bind_layers, split_layers
from scapy.utils import rdpcap

OWN, PHONE = "192.168.100.1", "192.168.100.21"
# The first group of RFC 2409.
PRIME = int(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A63A3620FFFFFFFFFFFFFFFF",
    16)
SA, PROPOSAL, KE, ID, HASH, NONCE = 1, 2, 4, 5, 8, 10
MAIN, QUICK = 2, 32


def prf(key, *parts):
    return hmac.digest(key, b"".join(parts), "sha1")


def unchain(kind, data):
    payloads = []
    while kind:
        following, size = struct.unpack_from("!BxH", data)
        payloads.append((kind, data[4:size]))
        kind, data = following, data[size:]
    return payloads


def chain(payloads):
    kinds = [kind for kind, _ in payloads[1:]] + [0]
    return b"".join(struct.pack("!BxH", kind, 4 + len(body)) + body
                    for kind, (_, body) in zip(kinds, payloads))


class Responder:
    """Main Mode and Quick Mode, from RFC 2409. It agrees to whatever is proposed."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind((OWN, 500))
        self.seen = set()
        self.cookies = self.key = self.vector = None

    def cipher(self):
        return Cipher(algorithms.TripleDES(self.key), modes.CBC(self.vector))

    def receive(self):
        while (data := self.socket.recv(2048)) in self.seen:
            pass
        self.seen.add(data)
        self.cookies = self.cookies or data[:8] + os.urandom(8)
        self.exchange, body = data[18], data[28:]
        if self.exchange == QUICK and data[20:24] != self.id:
            self.vector = hashlib.sha1(self.vector + data[20:24]).digest()[:8]
        self.id = data[20:24]
        if self.key:
            body, self.vector = self.cipher().decryptor().update(body), body[-8:]
        return unchain(data[16], body)

    def send(self, payloads):
        body = chain(payloads)
        if self.key:
            body = self.cipher().encryptor().update(body + bytes(-len(body) % 8))
            self.vector = body[-8:]
        header = struct.pack("!4B4sI", payloads[0][0], 0x10, self.exchange, bool(self.key), self.id,
                             28 + len(body))
        self.socket.sendto(self.cookies + header + body, (PHONE, 500))

    def main_mode(self, psk):
        offer = dict(self.receive())[SA]
        self.send([(SA, offer)])
        theirs = dict(self.receive())
        secret, nonce = int.from_bytes(os.urandom(32), "big"), os.urandom(16)
        public = pow(2, secret, PRIME).to_bytes(96, "big")
        self.send([(KE, public), (NONCE, nonce)])

        shared = pow(int.from_bytes(theirs[KE], "big"), secret, PRIME).to_bytes(96, "big")
        skeyid = prf(psk, theirs[NONCE], nonce)
        self.skeyid_d = prf(skeyid, shared, self.cookies, b"\0")
        self.skeyid_a = prf(skeyid, self.skeyid_d, shared, self.cookies, b"\1")
        skeyid_e = prf(skeyid, self.skeyid_a, shared, self.cookies, b"\2")
        first = prf(skeyid_e, b"\0")
        self.key = (first + prf(skeyid_e, first))[:24]
        self.vector = hashlib.sha1(theirs[KE] + public).digest()[:8]

        proof = dict(self.receive())
        assert proof[HASH] == prf(skeyid, theirs[KE], public, self.cookies, offer, proof[ID])
        name, swapped = b"\1\0\0\0" + socket.inet_aton(OWN), self.cookies[8:] + self.cookies[:8]
        self.send([(ID, name), (HASH, prf(skeyid, public, theirs[KE], swapped, offer, name))])

    def quick_mode(self):
        """Returns the (AH, ESP) associations from the telephone, and those to it."""
        (_, digest), (_, offer), (_, their_nonce), *names = request = self.receive()
        assert digest == prf(self.skeyid_a, self.id, chain(request[1:]))
        theirs = [body for _, body in unchain(PROPOSAL, offer[8:])]
        assert [body[:2] for body in theirs] == [b"\1\2", b"\1\3"], "not AH and ESP together"
        ours = [body[:4] + os.urandom(4) + body[8:] for body in theirs]
        nonce = os.urandom(16)
        reply = [(SA, offer[:8] + chain([(PROPOSAL, body) for body in ours])), (NONCE, nonce), *names]
        self.send([(HASH, prf(self.skeyid_a, self.id, their_nonce, chain(reply))), *reply])
        assert self.receive() == [(HASH, prf(self.skeyid_a, b"\0", self.id, their_nonce, nonce))]

        def keys(proposal):
            seed = proposal[1:2] + proposal[4:8] + their_nonce + nonce
            first = prf(self.skeyid_d, seed)
            return int.from_bytes(proposal[4:8], "big"), first + prf(self.skeyid_d, first, seed)

        def bundle(proposals, source, destination):
            (ah_spi, ah_key), (esp_spi, esp_key) = map(keys, proposals)
            return (SecurityAssociation(AH, ah_spi, auth_algo="HMAC-MD5-96", auth_key=ah_key[:16]),
                    esp_tunnel(esp_spi, esp_key[:24], esp_key[24:], source, destination))

        return bundle(ours, PHONE, OWN), bundle(theirs, OWN, PHONE)


def esp_tunnel(spi, cipher_key, check_key, source=PHONE, destination=OWN):
    return SecurityAssociation(ESP, spi, crypt_algo="3DES", crypt_key=cipher_key,
                               auth_algo="HMAC-MD5-96", auth_key=check_key,
                               tunnel_header=IP(src=source, dst=destination))


def authenticate(ah, packet):
    """scapy must not see the ESP inside, or it puts the check value of AH where that of ESP goes."""
    split_layers(IP, ESP, proto=socket.IPPROTO_ESP)
    signed = bytes(ah.encrypt(IP(packet)))
    bind_layers(IP, ESP, proto=socket.IPPROTO_ESP)
    return signed


def call(psk):
    wire = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_AH)
    wire.setsockopt(socket.IPPROTO_IP, socket.IP_HDRINCL, 1)
    responder = Responder()
    responder.main_mode(psk.encode())
    (ah_in, esp_in), (ah_out, esp_out) = responder.quick_mode()
    count = 0
    while count < 50 and select.select([wire], [], [], 5)[0]:
        # Each of the two raises an error when its check value is wrong.
        inner = esp_in.decrypt(IP(bytes(ah_in.decrypt(IP(wire.recv(2048))))))
        if inner[UDP].dport != 20000:
            continue
        voice = RTP(bytes(inner[UDP].payload))
        assert (voice.version, voice.payload_type, len(voice.payload)) == (2, 0, 160)
        count += 1
        echo = IP(src=OWN, dst=PHONE) / UDP(sport=20000, dport=9000) / voice
        wire.sendto(authenticate(ah_out, bytes(esp_out.encrypt(echo))), (PHONE, 0))
    print(count, "packets of RTP")


def esp(capture, cipher_key, check_key):
    for frame in rdpcap(capture):
        if ESP in frame and frame[IP].proto == socket.IPPROTO_ESP:
            tunnel = esp_tunnel(frame[ESP].spi, bytes.fromhex(cipher_key), bytes.fromhex(check_key))
            print(bytes(tunnel.decrypt(frame[IP])[UDP].payload))


{"call": call, "esp": esp}[sys.argv[1]](*sys.argv[2:])
