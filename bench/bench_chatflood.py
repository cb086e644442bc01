#!/usr/bin/python3
"""The chat program's memory under floods of system notices from its chat
server, as a hostile server could send them: the chat program as a process on an
installation of its own, started by the chat tests' starter (which plays the
terminal's side of the link and hands over the account), logged in at the
simulated chat server on loopback; then the server writes notices of 1,000
bytes each as fast as the link takes them, and the program reads, shows and
answers as usual.

One run compares floods of two sizes: N notices (LUMO_FLOOD_NOTICES, default
50,000), then 3N more, so that the program has taken 4N. The resident memory is
taken before the flood, after N and after 4N notices, and again after a quiet
spell; a program that kept what a flood brings would grow about four times as
much by 4N as by N, one that bounds it stays where it was after N. Goal: the
peak and the memory after each flood stay within 100 MB of the memory before
it, and the program runs on.

All the while the starter sends the chat window a message every 20 ms and
times its answer: the worst answer of each flood says how long the window was
held (goal: within 100 ms in Release). LUMO_CHATDESK names another chat program
to measure (an earlier build, for a comparison on the same input).

    LUMO_BUILD=build/release bench/bench_chatflood.py

scripts/bench runs it in a sandbox after the benchmark programs; it needs no X
server (the program draws offscreen). Every process started here is ended.
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
BUILD = os.path.abspath(os.environ.get('LUMO_BUILD', os.path.join(SOURCE, 'build', 'release')))
NOTICES = int(os.environ.get('LUMO_FLOOD_NOTICES', '50000'))
SIZES = (NOTICES, 4 * NOTICES)
QUIET = 10.0
WAIT = 60.0
NOTICE_BYTES = 1000
PER_COMMAND = 100
GOAL_MB = 100
GOAL_ANSWER_MS = 100

sys.path.insert(0, os.path.join(SOURCE, 'tools'))
import procs  # noqa: E402


def built(*parts):
    return os.path.join(BUILD, *parts)


def first_built(*paths):
    for path in paths:
        if os.access(path, os.X_OK):
            return path
    raise SystemExit('not built in %s: %s' % (BUILD, paths[0]))




class Control:
    """The chat server's control port: one JSON command a line, one answer each."""

    def __init__(self, port):
        self.sock = socket.create_connection(('127.0.0.1', port))
        self.file = self.sock.makefile('rb')

    def __call__(self, command):
        self.sock.sendall((json.dumps(command) + '\n').encode())
        answer = json.loads(self.file.readline())
        if not answer.get('ok'):
            raise AssertionError('%r: %r' % (command, answer))
        return answer

    def close(self):
        self.file.close()
        self.sock.close()


def resident(pid, field='VmRSS'):
    """A memory figure of a process from /proc, in MB."""
    with open('/proc/%d/status' % pid) as status:
        for line in status:
            if line.startswith(field + ':'):
                return int(line.split()[1]) / 1024.0
    raise AssertionError('no %s for %d' % (field, pid))


def child_of(pid):
    """The one child process of a process."""
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        try:
            with open('/proc/%d/task/%d/children' % (pid, pid)) as f:
                children = [int(c) for c in f.read().split()]
        except OSError:
            children = []
        if children:
            return children[0]
        time.sleep(0.05)
    raise AssertionError('the starter started no chat program')


def flood_record(n):
    """One notice record: 4 header bytes and a text of NOTICE_BYTES, words of
    letters and digits as a notice has them, sent plain."""
    text = ('系统通知 %d:' % n).encode('gbk')
    word = 0
    while len(text) < NOTICE_BYTES:
        text += b' ' + ('%x' % ((n * 7919 + word * 104729) % 0xFFFFFF)).encode()
        word += 1
    text = text[:NOTICE_BYTES]
    size = 4 + len(text)
    return bytes([size & 0xFF, size >> 8, 0x26, 0]) + text


def main():
    chatdesk = first_built(os.environ.get('LUMO_CHATDESK') or built('chatdesk', 'main', 'chatdesk'))
    starter = first_built(built('bench', 'lumo_chatstarter'), built('tests', 'chatdesk', 'ui', 'lumo_chatstarter'))
    root = tempfile.mkdtemp(prefix='chatflood.')
    runtime = tempfile.mkdtemp(prefix='chatflood-run.')
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=runtime,
               XDG_CONFIG_HOME=os.path.join(root, 'config'), LUMO_REGISTRY=os.path.join(root, 'registry.ini'),
               TMPDIR=os.path.join(root, 'tmp'))
    os.makedirs(env['TMPDIR'])
    server = proc = control = None
    try:
        server = subprocess.Popen([sys.executable, os.path.join(SOURCE, 'tools', 'chatserver.py'), '--port', '0',
                                   '--control', '0', '--compress', 'never'],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        chat_port, control_port = (int(p) for p in server.stdout.readline().split())
        control = Control(control_port)
        subprocess.run([sys.executable, os.path.join(SOURCE, 'tools', 'mkinstall.py'), root, '--no-registry',
                        '--chat-server', '127.0.0.1:%d' % chat_port], check=True, stdout=subprocess.DEVNULL,
                       env=env)
        program = os.path.join(root, 'bin', 'chatdesk.dll')
        shutil.copy(chatdesk, program)
        proc = subprocess.Popen([starter, program, '--name', 'user01', '--password', '123456'],
                                cwd=os.path.join(root, 'bin'), env=env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        procs.read_line(proc, 'greeted ')
        chat = child_of(proc.pid)
        control({'cmd': 'wait', 'for': 'login', 'user': 'user01', 'timeout': WAIT})
        time.sleep(1.0)  # the window settles: the first figure is not of a start still under way
        before = resident(chat)
        proc.stdin.write(b'probe\n')
        proc.stdin.flush()

        sent = 0
        began = time.monotonic()
        stages = []
        for size in SIZES:
            while sent < size:
                count = min(PER_COMMAND, size - sent)
                records = b''.join(flood_record(sent + i) for i in range(count))
                control({'cmd': 'raw', 'to': 'user01', 'hex': records.hex()})
                sent += count
                # The server's queue for the program is kept short: the flood
                # goes at the pace the program reads.
                control({'cmd': 'wait', 'for': 'flushed', 'to': 'user01', 'timeout': WAIT})
            proc.stdin.write(b'times\n')
            proc.stdin.flush()
            worst, _, answers, slow = procs.read_line(proc, 'times ', WAIT).split()[1:]
            stages.append((sent, time.monotonic() - began, resident(chat), resident(chat, 'VmHWM'), float(worst),
                           int(answers), int(slow)))
        time.sleep(QUIET)
        quiet = resident(chat)
        alive = proc.poll() is None and os.path.exists('/proc/%d' % chat)

        print('== floods of %d-byte notices from the chat server, one after the other' % NOTICE_BYTES)
        print('%-16s %10s %14s %14s %14s %14s %16s' % ('notices so far', 'seconds', 'notices/s', 'resident (MB)',
                                                        'peak (MB)', 'growth (MB)', 'worst answer (ms)'))
        print('%-16s %10s %14s %14.1f %14s %14s %16s' % ('0', '', '', before, '', '', ''))
        for count, seconds, after, peak, worst, answers, slow in stages:
            print('%-16d %10.1f %14.0f %14.1f %14.1f %14.1f %16.1f   (%d answers, %d over %d ms)'
                  % (count, seconds, count / seconds, after, peak, after - before, worst, answers, slow,
                     GOAL_ANSWER_MS), flush=True)
        (n, _, after_n, *_), (n4, _, after_4n, peak, *_) = stages
        print('%-34s %12.1f' % ('growth from %d to %d notices (MB)' % (n, n4), after_4n - after_n))
        print('%-34s %12.1f' % ('resident %g s later (MB)' % QUIET, quiet))
        print('%-34s %12s' % ('program still running', 'yes' if alive else 'NO'), flush=True)
        ok = alive and all(stage[2] - before <= GOAL_MB for stage in stages) and peak - before <= GOAL_MB
        print('goal (growth and peak within %d MB of the start after each flood): %s'
              % (GOAL_MB, 'met' if ok else 'MISSED'))
        answered = all(stage[4] <= GOAL_ANSWER_MS for stage in stages)
        print('goal (every answer within %d ms, Release): %s' % (GOAL_ANSWER_MS, 'met' if answered else 'MISSED'))
        return 0 if ok and answered else 1
    finally:
        if control:
            control.close()
        for p in (proc, server):
            if p and p.poll() is None:
                if p is proc:
                    # 2564/3 ends the chat program as the terminal's end does;
                    # then the starter goes.
                    try:
                        p.stdin.write(b'end\n')
                        p.stdin.flush()
                        procs.read_line(p, 'child-exited', 15)
                        p.stdin.write(b'exit\n')
                        p.stdin.flush()
                        p.wait(10)
                    except (OSError, AssertionError, subprocess.TimeoutExpired):
                        pass
                if p.poll() is None:
                    p.kill()
                p.wait(WAIT)
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
