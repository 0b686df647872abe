"""A minimal X11 client over the local socket, standard library only.

The benchmark needs exact moments: when a window is mapped, when its caption changes, when
a key reaches it. Polling with xwininfo or xprop would cost a process per look and miss the
moment by the polling interval; listening to the X server's own events costs nothing while
waiting. Only the few requests the benchmark needs are implemented.
"""

import select
import socket
import struct
import time

# Event codes.
KEY_PRESS = 2
CREATE_NOTIFY = 16
DESTROY_NOTIFY = 17
UNMAP_NOTIFY = 18
MAP_NOTIFY = 19
PROPERTY_NOTIFY = 28
CLIENT_MESSAGE = 33

# Event masks.
KEY_PRESS_MASK = 1 << 0
STRUCTURE_NOTIFY_MASK = 1 << 17
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
PROPERTY_CHANGE_MASK = 1 << 22

CW_EVENT_MASK = 1 << 11
KEYSYM_RETURN = 0xFF0D


def _pad(n):
    return (4 - n % 4) % 4


class Event:
    """One event as received: its code, its time on time.monotonic() and its raw bytes."""

    def __init__(self, received, data):
        self.received = received
        self.code = data[0] & 0x7F
        self.data = data

    def window(self):
        """The window the event is about (not the one it was reported on)."""
        if self.code in (CREATE_NOTIFY, DESTROY_NOTIFY, UNMAP_NOTIFY, MAP_NOTIFY):
            return struct.unpack_from("<I", self.data, 8)[0]
        if self.code == PROPERTY_NOTIFY or self.code >= 64:  # 64 and up: DamageNotify
            return struct.unpack_from("<I", self.data, 4)[0]
        if self.code == KEY_PRESS:
            return struct.unpack_from("<I", self.data, 12)[0]
        return None

    def override_redirect(self):
        """For CreateNotify and MapNotify: whether the window bypasses window managers
        (popup menus, tooltips)."""
        offset = {CREATE_NOTIFY: 22, MAP_NOTIFY: 12}[self.code]
        return bool(self.data[offset])

    def atom(self):
        return struct.unpack_from("<I", self.data, 8)[0]

    def keycode(self):
        return self.data[1]


class XClient:
    def __init__(self, display):
        number = display.lstrip(":").split(".")[0]
        self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._sock.connect("/tmp/.X11-unix/X" + number)
        self._buffer = b""
        self._sequence = 0
        self._events = []
        self._replies = {}
        self._setup()
        self._atoms = {}

    def close(self):
        self._sock.close()

    # Connection set-up: no authorization; the benchmark's own server is started without it.
    def _setup(self):
        self._sock.sendall(struct.pack("<BxHHHH2x", 0x6C, 11, 0, 0, 0))
        head = self._read_exact(8)
        status, length = head[0], struct.unpack_from("<H", head, 6)[0]
        body = self._read_exact(length * 4)
        if status != 1:
            raise OSError("the X server refused the connection: " + body.decode(errors="replace"))
        self._id_base, self._id_mask = struct.unpack_from("<II", body, 4)
        self._ids = 0
        vendor_length = struct.unpack_from("<H", body, 16)[0]
        formats = body[21]
        self.min_keycode, self.max_keycode = body[26], body[27]
        screen = 32 + vendor_length + _pad(vendor_length) + 8 * formats
        self.root = struct.unpack_from("<I", body, screen)[0]

    def _read_exact(self, n):
        while len(self._buffer) < n:
            self._receive()
        data, self._buffer = self._buffer[:n], self._buffer[n:]
        return data

    def _receive(self):
        chunk = self._sock.recv(65536)
        if not chunk:
            raise OSError("the X server closed the connection")
        self._buffer += chunk

    def _pump(self, timeout):
        """Waits up to timeout seconds (None: for ever) for data, then files every complete
        packet: events with the moment they arrived, replies and errors by sequence."""
        readable, _, _ = select.select([self._sock], [], [], timeout)
        if not readable:
            return
        self._receive()
        received = time.monotonic()
        while len(self._buffer) >= 32:
            kind = self._buffer[0]
            size = 32
            if kind == 1:
                size += 4 * struct.unpack_from("<I", self._buffer, 4)[0]
            if len(self._buffer) < size:
                break
            data, self._buffer = self._buffer[:size], self._buffer[size:]
            if kind >= 2:
                self._events.append(Event(received, data))
            else:  # a reply, or an error (None)
                self._replies[struct.unpack_from("<H", data, 2)[0]] = data if kind == 1 else None

    def _send(self, request):
        self._sock.sendall(request)
        self._sequence = (self._sequence + 1) & 0xFFFF
        return self._sequence

    def _reply(self, request):
        """Sends a request and waits for its reply; None if the server answered with an
        error (a window that is already gone). Events that arrive meanwhile are kept."""
        sequence = self._send(request)
        while sequence not in self._replies:
            self._pump(None)
        answer = self._replies.pop(sequence)
        # Errors for earlier requests without replies are of no interest.
        self._replies.clear()
        return answer

    def sync(self):
        """Waits until the server has handled every request sent so far."""
        self._reply(struct.pack("<BxH", 43, 1))  # GetInputFocus

    def atom(self, name):
        if name not in self._atoms:
            raw = name.encode()
            request = struct.pack("<BBHH2x", 16, 0, 2 + (len(raw) + _pad(len(raw))) // 4, len(raw))
            reply = self._reply(request + raw + b"\0" * _pad(len(raw)))
            self._atoms[name] = struct.unpack_from("<I", reply, 8)[0]
        return self._atoms[name]

    def select_events(self, window, mask):
        self._send(struct.pack("<BxHIII", 2, 4, window, CW_EVENT_MASK, mask))

    def text_property(self, window, name):
        """The window's property as text, or None when it is unset or the window is gone."""
        reply = self._reply(struct.pack("<BBHIIIII", 20, 0, 6, window, self.atom(name), 0, 0, 4096))
        if reply is None or reply[1] != 8:
            return None
        length = struct.unpack_from("<I", reply, 16)[0]
        return reply[32 : 32 + length].decode(errors="replace")

    def property_format(self, window, name):
        """The format (8, 16 or 32) of the window's property, or None when it is unset."""
        reply = self._reply(struct.pack("<BBHIIIII", 20, 0, 6, window, self.atom(name), 0, 0, 1))
        return None if reply is None or reply[1] == 0 else reply[1]

    def size(self, window):
        """(width, height) of the window, or None when it is gone."""
        reply = self._reply(struct.pack("<BxHI", 14, 2, window))  # GetGeometry
        return None if reply is None else struct.unpack_from("<HH", reply, 16)

    def _extension(self, name):
        """(major opcode, first event code) of an extension, or None if the server lacks it."""
        raw = name.encode()
        request = struct.pack("<BxHH2x", 98, 2 + (len(raw) + _pad(len(raw))) // 4, len(raw))
        reply = self._reply(request + raw + b"\0" * _pad(len(raw)))  # QueryExtension
        return (reply[9], reply[10]) if reply[8] else None

    def watch_drawing(self, window):
        """Reports the first drawing into the window as an event of code drawing_event
        (DamageNotify), whose window() is the window. False without the DAMAGE extension."""
        if not hasattr(self, "_damage"):
            self._damage = self._extension("DAMAGE")
            if self._damage:
                self._reply(struct.pack("<BBHII", self._damage[0], 0, 3, 1, 1))  # QueryVersion
                self.drawing_event = self._damage[1]
        if not self._damage:
            return False
        self._ids += 1
        damage = self._id_base | (self._ids & self._id_mask)
        # DamageCreate with the report level NonEmpty: one event when drawing starts.
        self._send(struct.pack("<BBHIIB3x", self._damage[0], 1, 4, damage, window, 3))
        return True

    def keycode(self, keysym):
        """The first keycode that produces keysym, or None."""
        count = self.max_keycode - self.min_keycode + 1
        reply = self._reply(struct.pack("<BxHBB2x", 101, 2, self.min_keycode, count))
        per_keycode = reply[1]
        for index in range(count):
            if struct.unpack_from("<I", reply, 32 + 4 * index * per_keycode)[0] == keysym:
                return self.min_keycode + index
        return None

    def close_window(self, window):
        """Asks the window to close, as a window manager's close box does."""
        event = struct.pack(
            "<BBHIIIIIII", CLIENT_MESSAGE, 32, 0, window, self.atom("WM_PROTOCOLS"),
            self.atom("WM_DELETE_WINDOW"), 0, 0, 0, 0,
        )
        self._send(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)
        self.sync()

    def next_event(self, deadline):
        """The next event, or None once time.monotonic() passes deadline."""
        while not self._events:
            timeout = deadline - time.monotonic()
            if timeout <= 0:
                return None
            self._pump(timeout)
        return self._events.pop(0)
