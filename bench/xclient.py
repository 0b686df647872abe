"""The benchmark's view of the X server, on python-xlib (Debian's python3-xlib).

The benchmark needs exact moments: when a window is mapped, when its caption changes, when a
key reaches it, when it is first drawn. Polling with xwininfo or xprop would cost a process
per look and miss the moment by the polling interval; listening to the X server's own events
costs nothing while waiting. Each event carries the moment it was read from the connection.
"""

import select
import sys
import time

from Xlib import X, XK, error
from Xlib import display as xdisplay
from Xlib.ext import damage, ge, xinput
from Xlib.protocol import event as xevent

CREATE_NOTIFY = X.CreateNotify
DESTROY_NOTIFY = X.DestroyNotify
UNMAP_NOTIFY = X.UnmapNotify
MAP_NOTIFY = X.MapNotify
PROPERTY_NOTIFY = X.PropertyNotify
GENERIC_EVENT = ge.GenericEventCode

STRUCTURE_NOTIFY_MASK = X.StructureNotifyMask
SUBSTRUCTURE_NOTIFY_MASK = X.SubstructureNotifyMask
PROPERTY_CHANGE_MASK = X.PropertyChangeMask

KEYSYM_RETURN = XK.XK_Return


class Event:
    """One event as received: its code, its time on time.monotonic() and the event itself."""

    def __init__(self, received, event):
        self.received = received
        self.code = event.type & 0x7F
        self.event = event

    def window(self):
        """The window the event is about (not the one it was reported on)."""
        for field in ("window", "drawable"):  # DamageNotify names the drawable
            if hasattr(self.event, field):
                return getattr(self.event, field).id
        return None

    def override_redirect(self):
        """For CreateNotify and MapNotify: whether the window bypasses window managers
        (popup menus, tooltips)."""
        return bool(self.event.override)

    def atom(self):
        return self.event.atom

    def keycode(self):
        return self.event.detail


class XClient:
    def __init__(self, display):
        # The benchmark's own server runs without authorization.
        self._display = xdisplay.Display(display)
        # A request without a reply about a window that has gone since is of no interest.
        self._display.set_error_handler(lambda *args: None)
        self.root = self._display.screen().root.id
        self._events = []

    def close(self):
        self._display.close()

    def _window(self, window):
        return self._display.create_resource_object("window", window)

    def _take_events(self):
        """Moves what the connection has brought into the queue, stamped with this moment."""
        received = time.monotonic()
        for _ in range(self._display.pending_events()):
            self._events.append(Event(received, self._display.next_event()))

    def _asking(self, question):
        """The answer to a request with a reply; None where the window has gone, or where a
        property changed between the requests that read it (a value out of range). Events that
        arrived meanwhile are kept."""
        try:
            return question()
        except error.XError:
            # Whatever the error's class: python-xlib may name a core error after an
            # extension's that shares its code.
            return None
        finally:
            self._take_events()

    def sync(self):
        """Waits until the server has handled every request sent so far."""
        self._asking(self._display.sync)

    def atom(self, name):
        return self._display.get_atom(name)

    def select_events(self, window, mask):
        self._window(window).change_attributes(event_mask=mask)
        self._display.flush()

    def text_property(self, window, name):
        """The window's property as text, or None when it is unset or the window is gone."""
        prop = self._asking(
            lambda: self._window(window).get_full_property(self.atom(name), X.AnyPropertyType))
        if prop is None or prop.format != 8:
            return None
        value = prop.value
        return value.decode(errors="replace") if isinstance(value, bytes) else value

    def is_mapped(self, window):
        """Whether the window is mapped now; False when it is gone."""
        attributes = self._asking(self._window(window).get_attributes)
        return attributes is not None and attributes.map_state != X.IsUnmapped

    def property_format(self, window, name):
        """The format (8, 16 or 32) of the window's property, or None when it is unset."""
        prop = self._asking(
            lambda: self._window(window).get_property(self.atom(name), X.AnyPropertyType, 0, 1))
        return None if prop is None or prop.format == 0 else prop.format

    def size(self, window):
        """(width, height) of the window, or None when it is gone."""
        geometry = self._asking(self._window(window).get_geometry)
        return None if geometry is None else (geometry.width, geometry.height)

    def watch_drawing(self, window):
        """Reports the first drawing into the window as an event of code drawing_event
        (DamageNotify), whose window() is the window. False without the DAMAGE extension."""
        if not hasattr(self, "drawing_event"):
            if not self._display.has_extension(damage.extname):
                return False
            self._asking(self._display.damage_query_version)
            first = self._display.query_extension(damage.extname).first_event
            self.drawing_event = first + damage.DamageNotifyCode
        # The report level NonEmpty: one event when drawing starts.
        self._window(window).damage_create(damage.DamageReportNonEmpty)
        self._display.flush()
        return True

    def watch_input(self):
        """Reports every press of a key or a pointer button, whichever window it goes to, as
        an event that input_press() tells. A press goes to the window that has the focus or
        the pointer, where its program may have taken it for a window of its own, which
        hides it from other clients; the input extension's raw events report it to any
        client that asks on the root window."""
        self._asking(self._display.xinput_query_version)
        self._window(self.root).xinput_select_events(
            [(xinput.AllMasterDevices, xinput.RawKeyPressMask | xinput.RawButtonPressMask)])
        self._display.flush()
        self._input_opcode = self._display.query_extension(xinput.extname).major_opcode

    def input_press(self, event):
        """For an event of watch_input: ("key", keycode) or ("button", number); else None."""
        if event.code != GENERIC_EVENT or event.event.extension != self._input_opcode:
            return None
        kind = {xinput.RawKeyPress: "key", xinput.RawButtonPress: "button"}.get(
            event.event.evtype)
        if kind is None:
            return None
        # After the generic event's first ten bytes: the device (2 bytes), the time (4),
        # then the key or button (4), in the connection's byte order.
        data = event.event.data
        return kind, int.from_bytes(data[6:10], sys.byteorder)

    def set_text_property(self, window, name, text):
        """Sets the window's property to text (format 8, type UTF8_STRING), as xprop -f NAME 8u
        -set does."""
        self._window(window).change_property(self.atom(name), self.atom("UTF8_STRING"), 8,
                                             text.encode())
        self._display.flush()

    def keycode(self, keysym):
        """The first keycode that produces keysym, or None."""
        return self._display.keysym_to_keycode(keysym) or None

    def close_window(self, window):
        """Asks the window to close, as a window manager's close box does."""
        target = self._window(window)
        message = xevent.ClientMessage(
            window=target, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        target.send_event(message, event_mask=0)
        self.sync()

    def next_event(self, deadline):
        """The next event, or None once time.monotonic() passes deadline."""
        while not self._events:
            self._take_events()
            if self._events:
                break
            timeout = deadline - time.monotonic()
            if timeout <= 0:
                return None
            select.select([self._display], [], [], timeout)
        return self._events.pop(0)
