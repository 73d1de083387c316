"""A sync server for the tests: TLS WebSocket on 127.0.0.1, one binary message per sync message.

usage: sync_server.py --tls-dir DIR [--port N] [--version TEXT] [--join-deadline SECONDS]

DIR receives a test certificate authority (authority.pem) and the server's certificate for
localhost and 127.0.0.1 unless they are there already; clients trust the authority through
SSL_CERT_FILE=DIR/authority.pem. With port 0 (the default) the system picks the port. Once
listening, one line goes to stdout: "sync server listening on 127.0.0.1:<port>". Every message
received and sent is logged on stderr, one line each. SIGTERM or SIGINT stops it with status 0.
The build folder that holds the generated flatsync package must be on PYTHONPATH.
"""

import argparse
import asyncio
import logging
import signal
import ssl
import sys

import websockets

import test_authority
from sync_rooms import SyncRooms, log

# The version the client announces unless its debug property file says otherwise.
DEFAULT_VERSION = "20240213"
DEFAULT_JOIN_DEADLINE_SECONDS = 15.0
LISTENING_LINE = "sync server listening on 127.0.0.1:{port}"


class Connection:
    """Queues a player's outgoing messages; one writer task sends them in order."""

    def __init__(self, websocket):
        self.websocket = websocket
        self.outgoing = asyncio.Queue()

    def send(self, data):
        self.outgoing.put_nowait(data)

    async def write(self):
        while True:
            data = await self.outgoing.get()
            await self.websocket.send(data)


class Timer:
    def __init__(self, handle):
        self.handle = handle

    def cancel(self):
        self.handle.cancel()


def tls_context(directory):
    paths = test_authority.make(directory)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(paths[test_authority.CERTIFICATE], paths[test_authority.KEY])
    return context


async def serve(arguments):
    loop = asyncio.get_running_loop()
    rooms = SyncRooms(arguments.version, arguments.join_deadline,
                      lambda delay, callback: Timer(loop.call_later(delay, callback)))

    async def handle(websocket, path=None):
        connection = Connection(websocket)
        player = rooms.connected(connection)
        writer = asyncio.create_task(connection.write())
        try:
            async for data in websocket:
                if isinstance(data, str):
                    log.warning("recv from %r: text message ignored", player)
                    continue
                rooms.received(player, data)
        except websockets.ConnectionClosed:
            pass
        finally:
            rooms.dropped(player)
            writer.cancel()

    stop = loop.create_future()
    for number in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(number, lambda: stop.done() or stop.set_result(None))
    # No pings: the client answers them, but a test under a sanitizer may be slow to.
    server = await websockets.serve(handle, "127.0.0.1", arguments.port, ssl=tls_context(arguments.tls_dir),
                                    ping_interval=None, max_size=1 << 20)
    port = server.sockets[0].getsockname()[1]
    print(LISTENING_LINE.format(port=port), flush=True)
    log.info("serving version %s, join deadline %.1f s", arguments.version, arguments.join_deadline)
    await stop
    log.info("stopping")
    rooms.stop()
    server.close()
    await server.wait_closed()
    log.info("stopped")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tls-dir", required=True, help="folder of the test authority and server certificate")
    parser.add_argument("--port", type=int, default=0, help="TCP port on 127.0.0.1; 0 lets the system pick")
    parser.add_argument("--version", default=DEFAULT_VERSION, help="game version sent in the welcome")
    parser.add_argument("--join-deadline", type=float, default=DEFAULT_JOIN_DEADLINE_SECONDS,
                        help="seconds a join's link set-up may take before it fails")
    arguments = parser.parse_args(argv)
    logging.basicConfig(stream=sys.stderr, level=logging.INFO, format="%(asctime)s %(message)s")
    # Our own lines say what each connection does.
    logging.getLogger("websockets").setLevel(logging.WARNING)
    asyncio.run(serve(arguments))
    return 0


if __name__ == "__main__":
    sys.exit(main())
