"""A loopback TCP proxy that holds one chosen HTTP request until the test lets it go.

Usage: hold_proxy.py <port file> <target port> <method> <n> <held file> <release file> [body]
Listens on a free 127.0.0.1 port, writes it to <port file> and forwards every connection to
127.0.0.1:<target port>. The n-th request (counted from 1) whose request line starts with
<method> is held before any of its bytes go on (with "body": its head goes on, its body is
held): the proxy creates <held file>, waits until <release file> exists, then forwards the rest. Each request of the tool's storage client comes on a
connection of its own. Stops by itself when its parent process ends or after MAX_LIFETIME_SECONDS.
"""
import os
import sys
import threading
import time

from loopback_relay import connect_upstream, listen_on_loopback, live_while_parent, publish_ports, relay, serve

MAX_LIFETIME_SECONDS = 300
# Longest a request is held; a test that never releases it fails instead of hanging.
MAX_HOLD_SECONDS = 60
POLL_SECONDS = 0.02


class Counter:
    def __init__(self):
        self.lock = threading.Lock()
        self.seen = 0


def forward(client, target_port, method, nth, held_file, release_file, counter, hold_body):
    try:
        client.settimeout(30)
        # A plain recv: a TLS hello, which has no HTTP head, must go on at once.
        first = client.recv(65536)
        client.settimeout(None)
        upstream = None
        if first.startswith(method.encode() + b" "):
            with counter.lock:
                counter.seen += 1
                hold = counter.seen == nth
            if hold:
                if hold_body:
                    # The service has the request's head, and waits for its body.
                    while b"\r\n\r\n" not in first:
                        more = client.recv(65536)
                        if not more:
                            raise OSError("the request ended within its head")
                        first += more
                    end = first.find(b"\r\n\r\n") + 4
                    upstream = connect_upstream(target_port)
                    upstream.sendall(first[:end])
                    first = first[end:]
                open(held_file, "w").close()
                deadline = time.time() + MAX_HOLD_SECONDS
                while not os.path.exists(release_file) and time.time() < deadline:
                    time.sleep(POLL_SECONDS)
        if upstream is None:
            upstream = connect_upstream(target_port)
        upstream.sendall(first)
    except OSError:
        client.close()
        return
    relay(client, upstream)


def main():
    port_file, target, method, nth, held_file, release_file = sys.argv[1:7]
    hold_body = sys.argv[7:8] == ["body"]
    listener = listen_on_loopback()
    counter = Counter()
    serve(listener, lambda client: forward(client, int(target), method, int(nth), held_file, release_file, counter,
                                           hold_body))
    publish_ports(port_file, [listener.getsockname()[1]])
    live_while_parent(MAX_LIFETIME_SECONDS)


if __name__ == "__main__":
    main()
