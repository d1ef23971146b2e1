#!/usr/bin/env python3
"""The benchmark's network: the test authority is trusted through the
wrapper only, the site answers over TLS (and with HTTP/2 offered in front of
it), and the proxy holds each direction for its delay without losing or
reordering a byte."""

import os
import shutil
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import slow_tls  # noqa: E402

DELAY = 0.1


free_port = slow_tls.free_port


class EchoServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            while data := self.request.recv(65536):
                self.request.sendall(data)

    def __init__(self):
        super().__init__(("127.0.0.1", 0), self.Handler)
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.shutdown()
        self.server_close()


class SlowTlsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="zolvat-slow-tls-test-")
        cls.authority = slow_tls.TestAuthority(cls.folder, "localhost")
        pages = Path(cls.folder, "pages", "obm")
        pages.mkdir(parents=True)
        cls.page = b"<!DOCTYPE html><title>board</title>" + b"x" * 300000
        (pages / "index.html").write_bytes(cls.page)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def site(self):
        return slow_tls.TlsSite(Path(self.folder, "pages"), self.authority)

    def test_the_site_is_trusted_with_the_authority_and_refused_without_it(self):
        with self.site() as site:
            url = f"https://localhost:{site.port}/obm/"
            trusting = ssl.create_default_context(cafile=self.authority.certificate)
            with urllib.request.urlopen(url, context=trusting, timeout=20) as reply:
                self.assertEqual(reply.read(), self.page)
            with self.assertRaises(urllib.error.URLError) as refused:
                urllib.request.urlopen(url, context=ssl.create_default_context(), timeout=20)
            self.assertIsInstance(refused.exception.reason, ssl.SSLCertVerificationError)
            self.assertIsNotNone(site.seen("/obm/"))

    def test_each_round_trip_through_the_proxy_takes_twice_the_delay(self):
        with EchoServer() as echo:
            port = free_port()
            with slow_tls.DelayProxy(port, echo.server_address[1], DELAY):
                with socket.create_connection(("127.0.0.1", port), timeout=20) as client:
                    for _ in range(3):
                        start = time.monotonic()
                        client.sendall(b"ping")
                        self.assertEqual(client.recv(16), b"ping")
                        self.assertGreaterEqual(time.monotonic() - start, 2 * DELAY)

    def test_the_proxy_passes_every_byte_in_order_and_the_end_of_the_stream(self):
        sent = bytes(range(256)) * 8192  # 2 MiB, many chunks
        with EchoServer() as echo:
            port = free_port()
            with slow_tls.DelayProxy(port, echo.server_address[1], DELAY):
                with socket.create_connection(("127.0.0.1", port), timeout=20) as client:
                    writer = threading.Thread(target=lambda: (client.sendall(sent),
                                                              client.shutdown(socket.SHUT_WR)))
                    writer.start()
                    received = bytearray()
                    while data := client.recv(65536):
                        received += data
                    writer.join()
        self.assertEqual(bytes(received), sent)

    def test_tls_through_the_proxy_costs_its_round_trips(self):
        with self.site() as site:
            port = free_port()
            with slow_tls.DelayProxy(port, site.port, DELAY):
                trusting = ssl.create_default_context(cafile=self.authority.certificate)
                start = time.monotonic()
                with urllib.request.urlopen(f"https://localhost:{port}/obm/", context=trusting,
                                            timeout=20) as reply:
                    self.assertEqual(reply.read(), self.page)
                # TCP's handshake, TLS 1.3's, the request: three round trips.
                self.assertGreaterEqual(time.monotonic() - start, 3 * 2 * DELAY)

    def test_the_http2_front_offers_http2_and_answers_http1_clients_too(self):
        pages = Path(self.folder, "pages")
        with slow_tls.measure.Site(0, pages) as site, \
                slow_tls.Http2Front(self.authority, site.server.server_address[1],
                                    self.folder) as front:
            trusting = ssl.create_default_context(cafile=self.authority.certificate)
            trusting.set_alpn_protocols(["h2", "http/1.1"])
            with socket.create_connection(("127.0.0.1", front.port), timeout=20) as raw:
                with trusting.wrap_socket(raw, server_hostname="localhost") as secured:
                    self.assertEqual(secured.selected_alpn_protocol(), "h2")
            plain = ssl.create_default_context(cafile=self.authority.certificate)
            with urllib.request.urlopen(f"https://localhost:{front.port}/obm/", context=plain,
                                        timeout=20) as reply:
                self.assertEqual(reply.read(), self.page)
            self.assertIsNotNone(site.seen("/obm/"))
            deadline = time.monotonic() + 10
            while not front.requests() and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertEqual([(p, path) for p, _, path in front.requests()],
                             [("http/1.1", "/obm/")])

    def test_only_a_wrapped_process_sees_the_authority(self):
        refused = private_mounts_refused()
        if refused:
            self.skipTest(refused)
        wrapped = subprocess.run(slow_tls.trusting_wrapper(self.authority.bundle)
                                 + ["cat", slow_tls.SYSTEM_BUNDLE],
                                 capture_output=True, check=True).stdout
        authority = self.authority.certificate.read_bytes()
        self.assertTrue(wrapped.endswith(authority))
        self.assertNotIn(authority, Path(slow_tls.SYSTEM_BUNDLE).read_bytes())


def private_mounts_refused():
    """Why the wrapper's mount namespace cannot be made here, or None: it
    needs root, and a root that is a mount point (not a plain chroot's)."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return "the wrapper's mount namespace needs root"
    tried = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                           capture_output=True, text=True, check=False)
    return None if tried.returncode == 0 else tried.stderr.strip()


if __name__ == "__main__":
    unittest.main()
