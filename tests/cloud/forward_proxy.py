"""An HTTP forward proxy on loopback in front of a storage endpoint that accepts TLS and never
answers, recording every request it is asked to carry.

Usage: forward_proxy.py <port file> <log file>
Listens on a free 127.0.0.1 port and writes it to <port file>. A "CONNECT host:port" request (an
HTTPS request through the proxy) is logged, answered "200 Connection established", and the tunnel
then swallows the TLS handshake without a word, as a stopped TLS endpoint does. A plain-HTTP
request ("GET http://host/...") is logged with its request line and refused with 502. Each log
line is written and flushed at once. Stops by itself when its parent ends or after
MAX_LIFETIME_SECONDS.
"""
import socket
import sys
import threading

from loopback_relay import listen_on_loopback, live_while_parent, publish_ports, read_head, serve

MAX_LIFETIME_SECONDS = 300


def handle(client, log, lock):
    try:
        head = read_head(client)
        line = head.split(b"\r\n", 1)[0].decode("latin-1")
        with lock:
            log.write(line + "\n")
            log.flush()
        if line.startswith("CONNECT "):
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            while client.recv(65536):
                pass
        else:
            client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
    except OSError:
        pass
    finally:
        try:
            client.close()
        except OSError:
            pass


def main():
    port_file, log_file = sys.argv[1:3]
    log = open(log_file, "a", encoding="latin-1")
    lock = threading.Lock()
    listener = listen_on_loopback()
    serve(listener, lambda client: handle(client, log, lock))
    publish_ports(port_file, [listener.getsockname()[1]])
    live_while_parent(MAX_LIFETIME_SECONDS)


if __name__ == "__main__":
    main()
