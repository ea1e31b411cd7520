#!/usr/bin/python3
# A second RFC 2217 server for the tests, one with modem lines: pyserial's
# server side (Debian's python3-serial) over its loop:// device, which
# reflects DTR to DSR and RTS to CTS and holds CD on. It listens on a free
# loopback port, prints the port on stdout, serves one connection and ends
# with it. The lines are looked at every 50 ms and changes notified.
import socket
import sys
import threading
import time

import serial
import serial.rfc2217


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.lock = threading.Lock()
        self.alive = True

    # PortManager's connection: bytes to send as they are.
    def write(self, data):
        with self.lock:
            self.sock.sendall(data)


def main():
    device = serial.serial_for_url("loop://", timeout=0.05)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    sock, _ = listener.accept()
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    connection = Connection(sock)
    manager = serial.rfc2217.PortManager(device, connection)

    def device_to_network():
        while connection.alive:
            data = device.read(device.in_waiting or 1)
            if data:
                connection.write(b"".join(manager.escape(data)))

    def watch_lines():
        while connection.alive:
            time.sleep(0.05)
            manager.check_modem_lines()

    for job in (device_to_network, watch_lines):
        threading.Thread(target=job, daemon=True).start()
    while True:
        data = sock.recv(4096)
        if not data:
            break
        device.write(b"".join(manager.filter(data)))
    connection.alive = False


if __name__ == "__main__":
    try:
        main()
    except (ConnectionError, OSError):
        sys.exit(0)
