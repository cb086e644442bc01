#!/usr/bin/python3
"""A TCP proxy that can stall: a data link that stands still, then is cut.

    stallproxy.py HOST TARGET_HOST TARGET_PORT [STATE_FILE]

Listens on a free port of HOST and prints "port=N" on its first line; each
connection it takes is forwarded to TARGET_HOST:TARGET_PORT, both ways. SIGUSR1
makes it stall: it forwards nothing more in either direction and holds every
connection, old and new (new ones are taken and never forwarded). SIGUSR2 cuts
every connection it holds and forwards honestly again. Each change, once made,
is written to STATE_FILE when given ("stalled" or "honest"). Ends on SIGTERM or
SIGINT.
"""

import os
import selectors
import signal
import socket
import sys
import time


def main():
    host, target = sys.argv[1], (sys.argv[2], int(sys.argv[3]))
    state_file = sys.argv[4] if len(sys.argv) > 4 else None

    def say(text):
        if state_file:
            with open(state_file + '.new', 'w') as f:
                f.write(text)
            os.rename(state_file + '.new', state_file)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((host, 0))
    listener.listen(64)
    listener.setblocking(False)
    print('port=%d' % listener.getsockname()[1], flush=True)

    state = {'stalled': False, 'cut': False, 'end': False}
    signal.signal(signal.SIGUSR1, lambda *_: state.update(stalled=True))
    signal.signal(signal.SIGUSR2, lambda *_: state.update(cut=True))
    signal.signal(signal.SIGTERM, lambda *_: state.update(end=True))
    signal.signal(signal.SIGINT, lambda *_: state.update(end=True))

    sel = selectors.DefaultSelector()
    sel.register(listener, selectors.EVENT_READ)
    pairs = {}  # socket -> its other end (None for one taken while stalled)
    held = []

    def drop(s):
        other = pairs.pop(s, None)
        for x in (s, other):
            if x is None:
                continue
            pairs.pop(x, None)
            try:
                sel.unregister(x)
            except (KeyError, ValueError):
                pass
            x.close()

    said = None
    while not state['end']:
        if state['cut']:
            state.update(cut=False, stalled=False)
            for s in list(pairs):
                drop(s)
            for s in held:
                s.close()
            held.clear()
        now = 'stalled' if state['stalled'] else 'honest'
        if now != said:
            said = now
            say(now)
        events = sel.select(0.05)
        for key, _ in events:
            s = key.fileobj
            if s is listener:
                try:
                    conn, _ = listener.accept()
                except OSError:
                    continue
                if state['stalled']:
                    held.append(conn)
                    continue
                try:
                    upstream = socket.create_connection(target, timeout=5)
                except OSError:
                    conn.close()
                    continue
                pairs[conn], pairs[upstream] = upstream, conn
                sel.register(conn, selectors.EVENT_READ)
                sel.register(upstream, selectors.EVENT_READ)
                continue
            if state['stalled'] or s not in pairs:
                continue
            try:
                data = s.recv(65536)
            except OSError:
                data = b''
            if not data:
                drop(s)
                continue
            try:
                pairs[s].sendall(data)
            except OSError:
                drop(s)
        if state['stalled'] and events:
            # Nothing is read while stalled: keep the loop from spinning.
            time.sleep(0.05)
    return 0


if __name__ == '__main__':
    sys.exit(main())
