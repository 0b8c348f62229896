"""A TLS front for plain-HTTP loopback services, so that HTTPS clients reach the same data.

Usage: tls_forwarder.py [--plain-too] <cert.pem> <key.pem> <port file> <target port>...
Listens on 127.0.0.1 on one free port per target port, writes those ports to <port file> (one
per line, in the order of the targets) and forwards every TLS connection in the clear to
127.0.0.1:<target port>. With --plain-too a connection that does not open with a TLS handshake is
forwarded as it is, so the same port also answers plain HTTP. Stops by itself when its parent
process ends or after MAX_LIFETIME_SECONDS.
"""
import os
import socket
import ssl
import sys
import threading
import time

# Longest a forwarder may live; one test takes seconds.
MAX_LIFETIME_SECONDS = 300
POLL_SECONDS = 0.5


def pump(source, target):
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


# First byte of a TLS handshake record.
TLS_HANDSHAKE = 0x16


def forward(client, context, target_port, plain_too):
    try:
        if plain_too:
            client.settimeout(30)
            first = client.recv(1, socket.MSG_PEEK)
            client.settimeout(None)
            if first and first[0] != TLS_HANDSHAKE:
                near = client
            else:
                near = context.wrap_socket(client, server_side=True)
        else:
            near = context.wrap_socket(client, server_side=True)
        upstream = socket.create_connection(("127.0.0.1", target_port), timeout=30)
        upstream.settimeout(None)
    except (OSError, ssl.SSLError):
        client.close()
        return
    threading.Thread(target=pump, args=(near, upstream), daemon=True).start()
    threading.Thread(target=pump, args=(upstream, near), daemon=True).start()


def serve(listener, context, target_port, plain_too):
    while True:
        try:
            client, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=forward, args=(client, context, target_port, plain_too), daemon=True).start()


def main():
    args = sys.argv[1:]
    plain_too = bool(args) and args[0] == "--plain-too"
    if plain_too:
        args = args[1:]
    cert, key, port_file = args[0:3]
    targets = [int(p) for p in args[3:]]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    parent = os.getppid()
    ports = []
    for target in targets:
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(64)
        ports.append(listener.getsockname()[1])
        threading.Thread(target=serve, args=(listener, context, target, plain_too), daemon=True).start()
    with open(port_file + ".tmp", "w") as out:
        out.write("\n".join(str(p) for p in ports) + "\n")
    os.rename(port_file + ".tmp", port_file)
    deadline = time.time() + MAX_LIFETIME_SECONDS
    while time.time() < deadline and os.getppid() == parent:
        time.sleep(POLL_SECONDS)


if __name__ == "__main__":
    main()
