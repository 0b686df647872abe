"""What the accessibility walks share: reading Pavlon's tree over AT-SPI as a screen reader
does, waiting for what is to come, and noting the checks that fail."""

import sys
import time

import pyatspi

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


def wait_for(what, find, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit("FAIL: no " + what)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Pavlon":
            return app
    return None


def window(app, role, name):
    for child in app:
        if child is not None and child.getRoleName() == role and child.name == name and showing(child):
            return child
    return None


def finish():
    sys.exit(1 if failures else 0)
