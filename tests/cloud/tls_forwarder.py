"""A TLS front for plain-HTTP loopback services, so that HTTPS clients reach the same data.

Usage: tls_forwarder.py [--plain-too] <cert.pem> <key.pem> <port file> <target port>...
Listens on 127.0.0.1 on one free port per target port, writes those ports to <port file> (one
per line, in the order of the targets) and forwards every TLS connection in the clear to
127.0.0.1:<target port>. With --plain-too a connection that does not open with a TLS handshake is
forwarded as it is, so the same port also answers plain HTTP. Stops by itself when its parent
process ends or after MAX_LIFETIME_SECONDS.
"""
import socket
import ssl
import sys

from loopback_relay import connect_upstream, listen_on_loopback, live_while_parent, publish_ports, relay, serve

# Longest a forwarder may live; one test takes seconds.
MAX_LIFETIME_SECONDS = 300
POLL_SECONDS = 0.5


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
        upstream = connect_upstream(target_port)
    except (OSError, ssl.SSLError):
        client.close()
        return
    relay(near, upstream)


def main():
    args = sys.argv[1:]
    plain_too = bool(args) and args[0] == "--plain-too"
    if plain_too:
        args = args[1:]
    cert, key, port_file = args[0:3]
    targets = [int(p) for p in args[3:]]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    ports = []
    for target in targets:
        listener = listen_on_loopback()
        ports.append(listener.getsockname()[1])
        serve(listener, lambda client, target=target: forward(client, context, target, plain_too))
    publish_ports(port_file, ports)
    live_while_parent(MAX_LIFETIME_SECONDS, POLL_SECONDS)


if __name__ == "__main__":
    main()
