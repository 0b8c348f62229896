"""What the test proxies of this folder share: relaying bytes both ways between two sockets,
listening on a free loopback port, publishing the ports and living only as long as the parent."""
import os
import socket
import threading
import time

# The process that started this one, taken when the proxy starts.
PARENT = os.getppid()


HEAD_LIMIT = 65536


def read_head(client):
    """The bytes of a request up to the end of its head (or HEAD_LIMIT, or the peer's close)."""
    data = b""
    while b"\r\n\r\n" not in data and len(data) < HEAD_LIMIT:
        chunk = client.recv(4096)
        if not chunk:
            break
        data += chunk
    return data


def pump(source, target):
    """Copies source to target until either side closes, then shuts both down."""
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        for s in (source, target):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def relay(near, far):
    """Relays the two connected sockets to each other on two daemon threads."""
    threading.Thread(target=pump, args=(near, far), daemon=True).start()
    threading.Thread(target=pump, args=(far, near), daemon=True).start()


def connect_upstream(port):
    """A blocking connection to 127.0.0.1:port (its connect bounded to 30 seconds)."""
    upstream = socket.create_connection(("127.0.0.1", port), timeout=30)
    upstream.settimeout(None)
    return upstream


def listen_on_loopback():
    """A socket listening on a free port of 127.0.0.1."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    return listener


def serve(listener, handle):
    """Accepts connections on a daemon thread and hands each to handle(client) on its own."""

    def accept():
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=handle, args=(client,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()


def publish_ports(port_file, ports):
    """Writes the ports, one a line, so that a reader never sees a partial file."""
    with open(port_file + ".tmp", "w") as out:
        out.write("".join("%d\n" % p for p in ports))
    os.rename(port_file + ".tmp", port_file)


def live_while_parent(lifetime_seconds, poll_seconds=0.5):
    """Returns when the parent process has ended or after lifetime_seconds."""
    deadline = time.time() + lifetime_seconds
    while time.time() < deadline and os.getppid() == PARENT:
        time.sleep(poll_seconds)
