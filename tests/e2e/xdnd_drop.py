#!/usr/bin/python3
"""Drops files on an X window the way a file manager does, through the XDND protocol.

Usage: xdnd_drop.py WINDOW_ID X Y PATH...   (X, Y relative to the window)

The drag source offers text/uri-list among other types, proposes an action (a copy, or a move as
a file manager does with Shift held, offering a copy besides in XdndActionList unless told
not to), waits for the
target's XdndStatus, drops, answers the target's selection request with the URI list, and waits
for XdndFinished. It records the action the target answered in each. Exit status: 0 when the
target accepted and finished the drop, 1 when it refused it, 2 on a protocol failure or a
time-out. Every wait is bounded.
"""

import os
import sys
import time
import urllib.parse

from Xlib import X, Xatom, display
from Xlib.protocol import event

XDND_VERSION = 5
TIMEOUT = 10.0


class DragSource:
    def __init__(self, paths, action="XdndActionCopy", offer_copy=True):
        self.action = action
        self.offer_copy = offer_copy
        self.status_action = None    # what the target's XdndStatus says it will do
        self.finished_action = None  # what its XdndFinished says it did
        self.d = display.Display()
        self.root = self.d.screen().root
        self.window = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.atom = lambda name: self.d.intern_atom(name)
        self.types = [self.atom(t) for t in ("text/uri-list", "text/plain;charset=utf-8", "UTF8_STRING", "TEXT")]
        # A path is bytes: a name that is not UTF-8 goes out as the bytes it is, percent-encoded.
        self.uri_list = "".join("file://" + urllib.parse.quote(os.fsencode(p)) + "\r\n" for p in paths).encode()

    def aware_version(self, target):
        prop = target.get_full_property(self.atom("XdndAware"), Xatom.ATOM)
        if prop is None or not prop.value:
            raise SystemExit("target is not XdndAware")
        return min(int(prop.value[0]), XDND_VERSION)

    def send(self, target, name, data):
        message = event.ClientMessage(window=target, client_type=self.atom(name), data=(32, data))
        target.send_event(message, event_mask=0, propagate=False)
        self.d.flush()

    def wait_for(self, predicate, what):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == X.SelectionRequest:
                    self.answer_selection(e)
                result = predicate(e)
                if result is not None:
                    return result
            time.sleep(0.005)
        print(f"timed out waiting for {what}", file=sys.stderr)
        sys.exit(2)

    def answer_selection(self, request):
        prop = request.property or request.target
        if request.target == self.types[0] or request.target in self.types[1:]:
            data = self.uri_list
            request.requestor.change_property(prop, request.target, 8, data)
        else:
            prop = X.NONE
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target, property=prop)
        request.requestor.send_event(notify, event_mask=0, propagate=False)
        self.d.flush()

    def client_message(self, e, name):
        return e.type == X.ClientMessage and e.client_type == self.atom(name)

    def action_name(self, atom):
        return self.d.get_atom_name(atom) if atom else None

    def drop(self, target_id, x, y):
        target = self.d.create_resource_object("window", target_id)
        version = self.aware_version(target)
        origin = target.translate_coords(self.root, 0, 0)
        root_x, root_y = x - origin.x, y - origin.y
        self.window.change_property(self.atom("XdndTypeList"), Xatom.ATOM, 32, self.types)
        copy_too = self.offer_copy and self.action != "XdndActionCopy"
        offered = [self.atom(self.action)] + [self.atom("XdndActionCopy")] * copy_too
        self.window.change_property(self.atom("XdndActionList"), Xatom.ATOM, 32, offered)
        self.window.set_selection_owner(self.atom("XdndSelection"), X.CurrentTime)
        now = X.CurrentTime
        self.send(target, "XdndEnter", [self.window.id, (version << 24) | 1, *self.types[:3]])
        self.send(target, "XdndPosition", [self.window.id, 0, (root_x << 16) | root_y, now, self.atom(self.action)])
        status = self.wait_for(lambda e: e.data[1] if self.client_message(e, "XdndStatus") else None, "XdndStatus")
        self.status_action = self.action_name(status[4])
        if not status[1] & 1:
            self.send(target, "XdndLeave", [self.window.id, 0, 0, 0, 0])
            return 1
        self.send(target, "XdndDrop", [self.window.id, 0, now, 0, 0])
        finished = self.wait_for(
            lambda e: e.data[1] if self.client_message(e, "XdndFinished") else None, "XdndFinished")
        self.finished_action = self.action_name(finished[2]) if finished[1] & 1 else None
        return 0


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    window_id = int(sys.argv[1], 0)
    x, y = int(sys.argv[2]), int(sys.argv[3])
    return DragSource(sys.argv[4:]).drop(window_id, x, y)


if __name__ == "__main__":
    sys.exit(main())
