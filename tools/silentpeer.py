#!/usr/bin/python3
"""A process that owns windows in the programs' runtime folder and does not answer.

    silentpeer.py FOLDER COUNT FIRST [--class NAME] [--log FILE]

Listens on its socket in the runtime folder FOLDER (p<its pid>), writes COUNT
window entries there (w<FIRST>, w<FIRST+1> ...) of the window class NAME
("TConsignWnd" by default) and prints "ready". It accepts every connection and
reads every request, but answers none and keeps the connections open, as a
program that hangs. With --log it appends a line per request to FILE: its kind
(1 post, 2 send, 3 question), its message or question number and its window.
SIGUSR1 makes it answer from then on, the requests it holds first: a question
with yes (1), a send with 0, each as handled. It removes its socket and entries
when it ends (SIGTERM or SIGINT).
"""

import argparse
import os
import select
import signal
import socket
import struct
import sys

MAGIC = 0x574D554C
HEADER = struct.Struct('<8I')
ANSWER, QUESTION, HANDLED = 4, 3, 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('folder')
    parser.add_argument('count', type=int)
    parser.add_argument('first', type=int)
    parser.add_argument('--class', dest='cls', default='TConsignWnd')
    parser.add_argument('--log')
    args = parser.parse_args()

    path = os.path.join(args.folder, 'p%d' % os.getpid())
    entries = [os.path.join(args.folder, 'w%d' % (args.first + i)) for i in range(args.count)]
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    if os.path.exists(path):
        os.unlink(path)
    listener.bind(path)
    os.chmod(path, 0o600)
    listener.listen(64)
    for i, entry in enumerate(entries):
        with open(entry + '.new', 'w') as f:
            f.write('%d %d\n%s\nsilent %d\n' % (os.getpid(), os.getpid(), args.cls, i))
        os.chmod(entry + '.new', 0o600)
        os.rename(entry + '.new', entry)

    state = {'answering': False, 'end': False}
    signal.signal(signal.SIGUSR1, lambda *_: state.update(answering=True))
    signal.signal(signal.SIGTERM, lambda *_: state.update(end=True))
    signal.signal(signal.SIGINT, lambda *_: state.update(end=True))
    log = open(args.log, 'a') if args.log else None
    print('ready', flush=True)

    held = {}  # connection -> the request's header, once read
    try:
        while not state['end']:
            try:
                readable, _, _ = select.select([listener] + list(held), [], [], 0.05)
            except InterruptedError:
                readable = []
            for s in readable:
                if s is listener:
                    conn, _ = listener.accept()
                    held[conn] = None
                    continue
                try:
                    data = s.recv(65536)
                except OSError:
                    data = b''
                if not data or held[s] is not None:
                    s.close()
                    del held[s]
                    continue
                if len(data) >= HEADER.size:
                    head = HEADER.unpack_from(data)
                    held[s] = head
                    if log:
                        log.write('%d %d %d\n' % (head[1], head[3], head[2]))
                        log.flush()
            if state['answering']:
                for s, head in list(held.items()):
                    if head is None:
                        continue
                    result = 1 if head[1] == QUESTION else 0
                    try:
                        s.send(HEADER.pack(MAGIC, ANSWER, 0, 0, 0, result, HANDLED, 0))
                    except OSError:
                        pass
                    s.close()
                    del held[s]
    finally:
        for entry in entries:
            if os.path.exists(entry):
                os.unlink(entry)
        if os.path.exists(path):
            os.unlink(path)


if __name__ == '__main__':
    sys.exit(main())
