#!/usr/bin/env python3
"""A scripted TLS server for the https tests: answers every request with a
body that runs until the close. A file list ("getFileList") names one file,
cut.bin, and a confirmation ("confirmFile") says so; both end with
close_notify, as does any target that contains "clean". Everything else
(a fetch of cut.bin) drops the TCP connection without close_notify, as a
cut-off transfer looks on the wire."""
import socket
import ssl
import sys
import threading

cert, key, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.minimum_version = ssl.TLSVersion.TLSv1_2
context.load_cert_chain(cert, key)
BODY = b"<files>" + b"x" * 20000


def serve(raw):
    try:
        conn = context.wrap_socket(raw, server_side=True)
        head = b""
        while b"\r\n\r\n" not in head:
            piece = conn.recv(4096)
            if not piece:
                return
            head += piece
        target = head.split(b" ")[1]
        body = BODY
        clean = b"clean" in target
        if b"getFileList" in target:
            body, clean = b'<list><file size="20007">cut.bin</file></list>', True
        elif b"confirmFile" in target:
            body, clean = b"Confirmed cut.bin", True
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body)
        if clean:
            conn.unwrap()
            raw.close()
        else:
            conn.shutdown(socket.SHUT_RDWR)  # no close_notify
            conn.close()
    except (OSError, ssl.SSLError):
        raw.close()


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(16)
while True:
    client, _ = listener.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
