"""A network for the start-up benchmark: the site over TLS with a test
certificate authority (over HTTP/1.1, or with HTTP/2 offered in front of it),
and a proxy on 127.0.0.1 that holds every chunk it passes on for a delay in
each direction (the machines here have no netem).

The authority is trusted by nothing but the processes started through
trusting_wrapper: they see a copy of the system's bundle with the test
authority added, bound over the system's file in a mount namespace of their
own. The engine reads no variable for its authorities (GnuTLS takes the
system's trust store), and the program's build knows nothing of it.
Chromium, which keeps its own store, is told to accept the site
certificate's key on its command line instead (TestAuthority.spki_hash).
"""

import asyncio
import base64
import hashlib
import shutil
import socket
import ssl
import subprocess
import threading
import time
from pathlib import Path

import measure

SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"


class TestAuthority:
    """A certificate authority made for one sitting, and a certificate it
    signed for the host, with their keys, in the folder."""

    def __init__(self, folder, host):
        folder = Path(folder)
        self.certificate = folder / "authority.pem"
        self.site_certificate = folder / "site.pem"
        self.site_key = folder / "site.key"
        self.bundle = folder / "bundle.pem"
        key = folder / "authority.key"
        request = folder / "site.csr"
        extensions = folder / "site.ext"
        ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        self.openssl(["req", "-x509", *ec, "-keyout", key, "-out", self.certificate,
                      "-days", "2", "-subj", "/CN=Zolvat bench test authority",
                      "-addext", "basicConstraints=critical,CA:TRUE",
                      "-addext", "keyUsage=critical,keyCertSign,cRLSign"])
        self.openssl(["req", *ec, "-keyout", self.site_key, "-out", request,
                      "-subj", f"/CN={host}"])
        extensions.write_text(f"subjectAltName=DNS:{host},IP:127.0.0.1\n"
                              "extendedKeyUsage=serverAuth\n"
                              "basicConstraints=CA:FALSE\n")
        self.openssl(["x509", "-req", "-in", request, "-CA", self.certificate,
                      "-CAkey", key, "-CAcreateserial", "-out", self.site_certificate,
                      "-days", "2", "-extfile", extensions])
        system = Path(SYSTEM_BUNDLE).read_bytes() if Path(SYSTEM_BUNDLE).exists() else b""
        self.bundle.write_bytes(system + b"\n" + self.certificate.read_bytes())

    def spki_hash(self):
        """The site certificate's public key as Chromium names one it is
        told to accept (--ignore-certificate-errors-spki-list): its SHA-256,
        in base64. Chromium takes its authorities from its own store and
        NSS, not from the system's bundle, and matches the key against the
        certificates the server presents, which are the site's alone."""
        key = subprocess.run(["openssl", "x509", "-in", str(self.site_certificate), "-pubkey",
                              "-noout"], capture_output=True, check=True).stdout
        der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=key,
                             capture_output=True, check=True).stdout
        return base64.b64encode(hashlib.sha256(der).digest()).decode()

    @staticmethod
    def openssl(arguments):
        result = subprocess.run(["openssl", *map(str, arguments)], capture_output=True)
        if result.returncode != 0:
            raise RuntimeError("openssl " + " ".join(map(str, arguments[:2])) + " failed: "
                               + result.stderr.decode(errors="replace"))

    def server_context(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.site_certificate, self.site_key)
        context.set_alpn_protocols(["http/1.1"])  # Python's server speaks no HTTP/2.
        return context


def trusting_wrapper(bundle):
    """The command line to put before a program so that it, and the processes
    it starts, trust the bundle in place of the system's authorities. Needs
    root (mount); nothing outside the new mount namespace sees it."""
    return ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
            f'mount --bind "$0" {SYSTEM_BUNDLE} && exec "$@"', str(bundle)]


class TlsSite(measure.Site):
    """The benchmark's site over TLS on a port of its own choosing. Each
    connection's handshake runs in that connection's thread, so that one slow
    client holds up no other."""

    def __init__(self, root, authority):
        super().__init__(0, root)
        context = authority.server_context()
        plain = self.server.finish_request

        def finish_request(request, client_address):
            try:
                secured = context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return  # A client that gave up, or did not trust us: its own failure.
            try:
                plain(secured, client_address)
            finally:
                secured.close()

        self.server.finish_request = finish_request

    @property
    def port(self):
        return self.server.server_address[1]


class Http2Front:
    """nghttpx (Debian's nghttp2-proxy) on 127.0.0.1 in front of a plain
    HTTP site: TLS with the authority's certificate for the host, HTTP/2 and
    HTTP/1.1 offered over ALPN, each request passed on to the site over
    HTTP/1.1. The access log says which protocol each request came over."""

    START_LIMIT = 10.0

    def __init__(self, authority, site_port, folder):
        self.authority, self.site_port = authority, site_port
        self.folder = Path(folder)
        self.access_log = self.folder / "nghttpx-access.log"
        self.error_log = self.folder / "nghttpx-error.log"
        self.port = None
        self.process = None

    def __enter__(self):
        program = shutil.which("nghttpx")
        if program is None:
            raise RuntimeError("nghttpx is missing: install nghttp2-proxy")
        self.port = free_port()
        self.process = subprocess.Popen(
            [program, "--conf=/dev/null", f"--frontend=127.0.0.1,{self.port}",
             f"--backend=127.0.0.1,{self.site_port}", "--workers=1", "--no-ocsp",
             "--no-via", f"--accesslog-file={self.access_log}",
             "--accesslog-format=$alpn $remote_port $method $path $status",
             f"--errorlog-file={self.error_log}", "--log-level=WARN",
             str(self.authority.site_key), str(self.authority.site_certificate)],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + self.START_LIMIT
        while not self.accepts():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.__exit__()
                raise RuntimeError("nghttpx did not start: " + self.errors())
            time.sleep(measure.POLL_SECONDS)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=self.START_LIMIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def accepts(self):
        try:
            socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
            return True
        except OSError:
            return False

    def errors(self):
        return self.error_log.read_text(errors="replace") if self.error_log.exists() else ""

    def requests(self):
        """(protocol, client port, path) of each request so far, in order."""
        if not self.access_log.exists():
            return []
        found = []
        for line in self.access_log.read_text(errors="replace").splitlines():
            fields = line.split()
            if len(fields) >= 4:
                found.append((fields[0], fields[1], fields[3]))
        return found


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class DelayProxy:
    """Listens on 127.0.0.1:listen_port and passes each connection on to
    127.0.0.1:target_port, every chunk held for `delay` seconds in each
    direction, in order: a round trip through it takes twice the delay, and
    a new connection one round trip before its first bytes go through."""

    CHUNK = 65536

    def __init__(self, listen_port, target_port, delay):
        self.listen_port, self.target_port, self.delay = listen_port, target_port, delay
        self.loop = asyncio.new_event_loop()
        self.thread = threading.Thread(target=self.loop.run_forever, daemon=True)
        self.server = None
        # When each connection came, in time.monotonic() seconds.
        self.accepted = []
        # Open connections: their tasks, and their writers, closed with the
        # proxy (cancelling a stream's task makes asyncio report an error).
        self.connections = {}

    def __enter__(self):
        self.thread.start()
        self.server = asyncio.run_coroutine_threadsafe(
            asyncio.start_server(self.connect, "127.0.0.1", self.listen_port),
            self.loop).result(timeout=10)
        return self

    def __exit__(self, *exc):
        async def close():
            self.server.close()
            for writers in self.connections.values():
                for writer in writers:
                    writer.close()
            await asyncio.gather(*self.connections, return_exceptions=True)
            await self.server.wait_closed()
        asyncio.run_coroutine_threadsafe(close(), self.loop).result(timeout=10)
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(timeout=10)
        self.loop.close()

    async def connect(self, client_reader, client_writer):
        self.accepted.append(time.monotonic())
        connection = asyncio.current_task()
        self.connections[connection] = [client_writer]
        try:
            await self.relay(client_reader, client_writer, self.connections[connection])
        finally:
            del self.connections[connection]

    async def relay(self, client_reader, client_writer, writers):
        # The client's connect returned at once, on loopback; over a network
        # its first bytes could leave only a round trip later, once the
        # server's SYN-ACK came back. Reading them that much later is the same.
        await asyncio.sleep(2 * self.delay)
        try:
            server_reader, server_writer = await asyncio.open_connection(
                "127.0.0.1", self.target_port)
        except OSError:
            client_writer.close()
            return
        writers.append(server_writer)
        try:
            await asyncio.gather(self.pump(client_reader, server_writer),
                                 self.pump(server_reader, client_writer))
        except (ConnectionError, OSError):
            pass  # One side went away: so does the other, below.
        finally:
            for writer in (client_writer, server_writer):
                writer.close()

    async def pump(self, reader, writer):
        """Copies one direction; a chunk read at t is written at t + delay,
        after every chunk before it. The end of the stream is held as well."""
        loop = asyncio.get_running_loop()
        held = asyncio.Queue()

        async def deliver():
            while True:
                due, data = await held.get()
                await asyncio.sleep(max(0.0, due - loop.time()))
                if not data:
                    if writer.can_write_eof():
                        writer.write_eof()
                    return
                writer.write(data)
                await writer.drain()

        delivering = asyncio.create_task(deliver())
        try:
            while True:
                data = await reader.read(self.CHUNK)
                held.put_nowait((loop.time() + self.delay, data))
                if not data:
                    break
        except BaseException:
            delivering.cancel()
            raise
        await delivering
