#!/usr/bin/python3
"""A tester that goes everywhere by itself: random real input over the four
programs and a flaky network under them, in the end-to-end tests' world (an X
server of its own with openbox, a demo installation, the simulated servers, the
programs of a finished build, logged in).

    monkey.py [--minutes M] [--seed S] [--report DIR] [--host ADDR] [--display N]

--host puts the simulated servers on another loopback address (127.0.0.N) and
--display runs the X server as display :N, so that several runs go side by
side on one machine and each can be watched and told apart.

One seeded random generator takes every decision. Each step draws one number
from it and works its own generator from that number, so that step N of a seed
does the same thing in every run, however long earlier steps took or whatever
windows they found: a replay of a seed is the same input as far as the screen
lets it be. The input is weighted towards what traders do: clicks and
double-clicks into the windows, right-clicks and a random item of the menu that
opens, the menu bars, drags, typed codes, indicator names, digits and
punctuation, the keys of lists and dialogs, modifier chords, switching between
the programs, dialogs opened and closed. Now and then a server drops its
connections (sometimes twice within a few seconds), stands still for a while or
is restarted.

What leaves the product is left out by construction: printing goes to a PDF file
(LUMO_PRINT_PDF), the commands that open documents, links and printers are
stand-ins that only note the launch, and no input goes to the window manager's
own menus (no click outside the programs' windows, no right-click on a title, no
Ctrl+Alt or Shift+Alt chord).

Before the random input an opening goes once through sequences that once
broke a program: in consign, an order's cancel question left open while the
gateway drops the connection, consign logs in again and fills its lists anew
and the box of the broken connection is closed; then the question is answered
是; then characters that the pages take for hot keys typed into an input of the
order page, and its edit menu (--no-opening leaves the opening out). Besides, on the way: digits typed where the
keyboard goes to a text field (the program says which control has the focus,
through the layer's question from another process) must land in it, as the
field's text read back the same way shows; a part of the keys and texts go at
once, without a pause between the keys; and no menu that opens may be one the
toolkit makes for a control itself but the edit menu of the text field that has
the focus (a program's own menus have no owner window: X has them transient
for the program's hidden leader window, not for a window on the screen).

Once the programs answer steadily after their start, every few
seconds it checks that every program runs (one that ended with exit
status 0, by its own menu or close box, is started and logged in again), that
each program's windows answer a query (the layer's own question from
another process, whether the window is visible) within 5 s, and
that no program's output holds a sanitizer's report; every so many steps, that
no box is stuck: one that has stayed a while is closed by Esc, its close box and
Enter in turn, and one that outlives them all is a failure. On a failure it
stops and keeps in the report folder: the seed, the last 300 input events with
their times, a picture of the screen, every program's output and the command
that replays the run. Exit status 0 when the time ran out without a failure.
"""

import argparse
import collections
import json
import os
import random
import re
import shutil
import select
import signal
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from world import SOURCE, World, alive, stand_still  # noqa: E402  (also puts tools/ on the path)
import demorun  # noqa: E402
import lumodrive  # noqa: E402
import procs  # noqa: E402
from user import AUTOREPLY, CHAT_CAPTION  # noqa: E402

PROGRAM_NAMES = ('lumon', 'chatdesk', 'consign', 'toolpick')
ANSWER_WITHIN = float(os.environ.get('LUMO_MONKEY_ANSWER', '5'))
# The order client waits for each gateway answer, on its window's thread, this
# long before it says "网络数据接收超时" (its login and its reconnections).
GATEWAY_WAIT = 20
CHECK_EVERY = 3.0          # seconds between the checks of the programs
STUCK_EVERY = 40           # steps between the checks for stuck boxes
LOGIN_WAIT = 180.0         # a sanitizer build starts slowly on a loaded machine
KEPT_EVENTS = 300
HOT_CHARACTERS = ' -/*?.'    # characters some views take as hot keys
# Characters a program's window takes for itself before any of its fields sees
# them: consign's sheet takes the "/?" key as a refresh of the current page, as
# its order fields never hold either.
SHEET_KEYS = {'consign': '/?'}
CHOOSER = '选择'            # the captions of the stock and indicator choosers

CODES = ['010012', '010013', '600000', '000001', '399001', '600036', '1A0001', '8888', '0100', '99']
INDICATORS = ['MACD', 'KDJ', 'RSI', 'BOLL', 'MA', 'VOL', 'OBV', 'CCI', 'DMI', 'WR', 'BIAS', 'SAR',
              'ROC', 'EXPMA', 'TRIX', 'PSY', 'ASI', 'EMV', 'BBI', 'MTM']
PUNCTUATION = '.,;:-+*/()[]!?\'"#%&=<>_@$~^{}|\\`'
KEYS = ['Return', 'Escape', 'Tab', 'Up', 'Down', 'Left', 'Right', 'Prior', 'Next', 'Home', 'End',
        'BackSpace', 'Delete', 'Insert', 'space'] + ['F%d' % n for n in range(1, 13)]
# Chords of one modifier (Ctrl+Alt and Shift+Alt belong to the window manager).
CTRL_KEYS = list('abcdefghijklmnopqrstuvwxyz0123456789') + ['Return', 'Tab', 'Home', 'End', 'Prior',
                                                             'Next', 'Up', 'Down', 'Left', 'Right',
                                                             'Insert', 'Delete', 'space']
ALT_KEYS = list('abcdefghijklmnopqrstuvwxyz0123456789') + ['Return', 'F4', 'Down', 'Up']
SHIFT_KEYS = ['Tab', 'Up', 'Down', 'Left', 'Right', 'Home', 'End', 'Prior', 'Next', 'Return', 'Delete',
              'Insert', 'F10', 'space']
# The commands that would open something outside the product: stand-ins that note
# the launch in the world's launches.log and do nothing.
OUTSIDE = ('xdg-open', 'x-www-browser', 'sensible-browser', 'www-browser', 'firefox', 'chromium',
           'lp', 'lpr', 'gio', 'kfmclient', 'xterm', 'x-terminal-emulator')


# The data folder's line of the [PATH] section (keys are matched without case, as
# the settings' reader does).
DATA_PATH_LINE = re.compile(rb'(?ims)^\[PATH\][^\[]*?^(DataPath[ \t]*=[^\r\n]*)')


class Failure(Exception):
    pass


# -- the exit statuses of the programs ------------------------------------------

# Every child reaped here, also those handed over to this process as the
# sub-reaper, with how it ended: a program that crashed is told apart from one
# that ended by its own menu.
ENDED = {}
_plain_reap = procs.reap


def _reap_noting():
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return
        ENDED[pid] = status


procs.reap = _reap_noting


def describe_status(status):
    if os.WIFSIGNALED(status):
        return 'killed by signal %d' % os.WTERMSIG(status)
    return 'exit status %d' % os.WEXITSTATUS(status)


# -- input that is written down ---------------------------------------------------

class Recorder(lumodrive.Display):
    """The driver, with every input event written down with its time."""

    def __init__(self, name, start):
        super().__init__(name)
        self.start = start
        self.events = collections.deque(maxlen=KEPT_EVENTS)
        self.count = 0
        self.step = 0

    def note(self, what):
        self.count += 1
        self.events.append('%9.3f  step %-6d %s' % (time.monotonic() - self.start, self.step, what))

    def click(self, x, y, button=1, double=False):
        self.note('%s %d,%d%s' % ('double-click' if double else 'click', x, y,
                                  '' if button == 1 else ' button %d' % button))
        super().click(x, y, button, double)

    def at_once(self, burst):
        """A context in which the keys go without a pause between them, as a
        burst does (a fast typist, a scanner, a paste by a tool)."""
        driver, pause = self, self.pause

        class Burst:
            def __enter__(self):
                if burst:
                    driver.pause = 0

            def __exit__(self, *exc):
                driver.pause = pause
        return Burst()

    def key(self, *names, burst=False):
        with self.at_once(burst):
            for name in names:
                self.note('key %s%s' % (name, ' (at once)' if burst else ''))
                super().key(name)

    def type_text(self, text, burst=False):
        self.note('type %r%s' % (text, ' at once' if burst else ''))
        with self.at_once(burst):
            super().type_text(text)

    def activate(self, window):
        self.note('activate %r' % (window,))
        super().activate(window)

    def close_window(self, window):
        self.note('close box %r' % (window,))
        super().close_window(window)

    def drag(self, start, end, button=1, steps=6):
        self.note('drag %d,%d -> %d,%d' % (start + end))
        super().move(*start)
        time.sleep(0.05)
        self.xtst.XTestFakeButtonEvent(self.dpy, button, True, 0)
        self._settle()
        for i in range(1, steps + 1):
            self.xtst.XTestFakeMotionEvent(self.dpy, -1, start[0] + (end[0] - start[0]) * i // steps,
                                           start[1] + (end[1] - start[1]) * i // steps, 0)
            self._settle()
        self.xtst.XTestFakeButtonEvent(self.dpy, button, False, 0)
        self._settle()
        # The window manager holds a press into a window until it gets to it.
        self.wait_for_window_manager()

    def wheel(self, x, y, up, turns):
        self.note('wheel %s %d at %d,%d' % ('up' if up else 'down', turns, x, y))
        super().move(x, y)
        for _ in range(turns):
            self.xtst.XTestFakeButtonEvent(self.dpy, 4 if up else 5, True, 0)
            self.xtst.XTestFakeButtonEvent(self.dpy, 4 if up else 5, False, 0)
        self._settle()


# -- the query every window must answer -------------------------------------------

class Querier:
    """The question one program's layer asks another about a window (is it
    visible), asked on the process's socket in the runtime folder: the answer
    comes from the window's thread once it gets to the question, so a window whose
    program has stopped handling its messages does not answer."""

    MAGIC = 0x574D554C
    SEND, QUERY, ANSWER = 2, 3, 4
    VISIBLE, FOCUS = 2, 7
    TYPING = 1                  # the focus only where it is a text field to read back
    TEXT = 2                    # the focus only where it is a text field
    WM_GETTEXT = 0x000D
    HANDLED = 1

    def __init__(self, runtime):
        self.folder = os.path.join(runtime, 'lumo')

    def ask(self, pid, handle):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        s.setblocking(False)
        s.connect(os.path.join(self.folder, 'p%d' % pid))
        s.send(struct.pack('<8I', self.MAGIC, self.QUERY, handle, self.VISIBLE, 0, 0, 0, 0))
        return s

    def ask_once(self, pid, handle, kind, message, wparam, within):
        """One request and its answer: (result, data), or None when none came
        within the time or the request was not handled."""
        s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        try:
            s.settimeout(within)
            s.connect(os.path.join(self.folder, 'p%d' % pid))
            s.send(struct.pack('<8I', self.MAGIC, kind, handle, message, wparam, 0, 0, 0))
            answer = s.recv(32 + 65536)
        except OSError:
            return None
        finally:
            s.close()
        if len(answer) < 32:
            return None
        magic, got, _, _, _, result, handled, length = struct.unpack_from('<8I', answer)
        if magic != self.MAGIC or got != self.ANSWER or handled != self.HANDLED:
            return None
        return result, answer[32:32 + length]

    def typing_focus(self, pid, handle, within, which=TYPING):
        """The text field of the process that has the keyboard focus (asked of one
        of its windows) and takes typed text to read back (with TEXT: any text
        field), 0 when the focus is elsewhere, None when no answer came."""
        answer = self.ask_once(pid, handle, self.QUERY, self.FOCUS, which, within)
        return None if answer is None else answer[0]

    def text(self, pid, handle, within):
        """A window's text as WM_GETTEXT gives it to another process, or None."""
        answer = self.ask_once(pid, handle, self.SEND, self.WM_GETTEXT, 4096, within)
        return None if answer is None else answer[1].decode('gbk', 'replace')

    def unanswered(self, windows, within):
        """Asks every window (handle -> pid) at once and waits up to `within`
        seconds for the answers; the handles whose answer did not come. A window
        or process that went away meanwhile owes none."""
        waiting = {}
        for handle, pid in windows.items():
            try:
                waiting[self.ask(pid, handle)] = handle
            except OSError:
                continue
        late = []
        deadline = time.monotonic() + lumodrive.scaled(within)
        try:
            while waiting:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                ready, _, _ = select.select(list(waiting), [], [], left)
                for s in ready:
                    handle = waiting.pop(s)
                    try:
                        answer = s.recv(64)
                    except OSError:
                        continue
                    if answer and len(answer) >= 32:
                        magic, kind = struct.unpack_from('<2I', answer)
                        if magic != self.MAGIC or kind != self.ANSWER:
                            late.append(handle)
            late += list(waiting.values())
        finally:
            for s in waiting:
                s.close()
        return [h for h in late if alive(windows[h])]


# -- the monkey -----------------------------------------------------------------------

class Monkey:
    def __init__(self, seed, minutes, report, replay, host='127.0.0.1', display=None, opening=True):
        self.with_opening = opening
        self.host = host
        self.display = display
        self.seed = seed
        self.minutes = minutes
        self.report = report
        self.replay = replay
        self.rng = random.Random(seed)
        self.world = None
        self.d = None
        self.querier = None
        self.step_no = 0
        self.scheduled = []         # (step, description, function)
        self.paused = set()         # servers standing still (SIGSTOP)
        self.mains = {}             # program -> X id of its main window
        self.lumon_pid = None
        self.out_offsets = {}
        self.seen_boxes = {}        # X id -> step first seen at a stuck check
        self.network_step = -100    # the step of the last network event
        self.restarts = collections.Counter()
        self.network_events = collections.Counter()
        self.log = []

    # -- set-up ---------------------------------------------------------------------

    def say(self, text):
        line = '[monkey %7.1f s] %s' % (time.monotonic() - self.t0, text)
        print(line, flush=True)
        self.log.append(line)

    def set_up(self):
        self.t0 = time.monotonic()
        self.world = w = World('monkey', chat_options=['--user', 'demo:demo', '--autoreply', AUTOREPLY],
                               host=self.host, display=self.display)
        # Nothing leaves the product: printing goes to a file, and the commands that
        # open documents, links and printers only note what they were asked.
        stubs = os.path.join(w.dir, 'outside')
        os.makedirs(stubs)
        for name in OUTSIDE:
            path = os.path.join(stubs, name)
            with open(path, 'w') as f:
                f.write('#!/bin/sh\necho "%s $*" >> %s\n' % (name, os.path.join(w.dir, 'launches.log')))
            os.chmod(path, 0o755)
        w.env['PATH'] = stubs + ':' + w.env.get('PATH', '/usr/bin:/bin')
        w.env['LUMO_PRINT_PDF'] = os.path.join(w.dir, 'printed.pdf')
        self.d = Recorder(w.env['DISPLAY'], self.t0)
        self.querier = Querier(w.runtime)
        self.say('world in %s (display %s)' % (w.dir, w.env['DISPLAY']))
        _, match = self.data_path()
        if match is None:
            raise Failure('the installation has no data folder in %s' % self.settings_file())
        self.original_data_path = match.group(1)
        for name in ('lumon', 'consign', 'toolpick'):
            self.start_program(name)

    def settings_file(self):
        return os.path.join(self.world.root, 'CFG', 'SETTING.INI')

    def data_path(self):
        """The [PATH] section's DataPath line of the terminal's settings, as bytes."""
        with open(self.settings_file(), 'rb') as f:
            text = f.read()
        match = DATA_PATH_LINE.search(text)
        return text, match

    def keep_data_path(self):
        """Puts back the data folder the installation was made with if toolpick
        saved another one: with a folder that holds no data the terminal stops at
        its start, rightly, and the run would end on what the monkey typed."""
        text, match = self.data_path()
        if match is not None and match.group(1) == self.original_data_path:
            return
        if match is None:
            # No data folder line left (the section was rewritten): it goes first.
            saved, text = b'', b'[PATH]\r\n' + self.original_data_path + b'\r\n' + text
        else:
            saved = match.group(1)
            text = text[:match.start(1)] + self.original_data_path + text[match.end(1):]
        with open(self.settings_file(), 'wb') as f:
            f.write(text)
        self.say('the data folder saved by toolpick (%r) put back before lumon starts'
                 % saved.decode('gbk', 'replace'))
        self.d.note('settings: DataPath put back')

    def start_program(self, name):
        """Starts a program as a user does and logs it in; chatdesk comes with lumon."""
        w, d = self.world, self.d
        self.restarts[name] += 1
        if name == 'lumon':
            self.keep_data_path()
        if name == 'chatdesk':
            frame = self.mains.get('lumon')
            handle = self.frame_handle()
            if handle is None:
                return
            w.start('chatdesk', [str(handle)])
            self.say('chatdesk started for the frame %s' % frame)
            return
        # Its login waits on the servers for as long as one stands still, and
        # the frame or sheet is wanted within a minute: they go on first.
        for server in self.servers().values():
            self.resume(server)
        proc = w.start(name)
        self.say('%s started (process %d)' % (name, proc.pid))
        if name == 'lumon':
            self.lumon_pid = proc.pid
            dialog = demorun.wait_window(d, demorun.LUMON_LOGIN, proc.pid, LOGIN_WAIT)
            if dialog is None:
                raise Failure('lumon showed no login dialog within %g s' % LOGIN_WAIT)
            d.activate(dialog)
            d.key('Return')
            box = demorun.wait_window(d, '系统消息', proc.pid, LOGIN_WAIT)
            if box:
                d.activate(box)
                d.key('Return')
            frame = demorun.wait_window(d, 'lumo', proc.pid, 60)
            if frame is None:
                raise Failure('lumon showed no frame after its login')
            d.maximize(frame)
            self.mains['lumon'] = frame.id
        elif name == 'consign':
            dialog = demorun.log_in_consign(d, proc.pid)
            if dialog is None:
                raise Failure('consign showed no login dialog within %g s' % LOGIN_WAIT)
            sheet = self.wait_new_window(proc.pid, dialog.id)
            if sheet:
                self.mains['consign'] = sheet.id
        elif name == 'toolpick':
            form = demorun.wait_window(d, 'ConfigTool', proc.pid, LOGIN_WAIT)
            if form is None:
                raise Failure('toolpick showed no form within %g s' % LOGIN_WAIT)
            self.mains['toolpick'] = form.id

    def wait_new_window(self, pid, other, timeout=60.0):
        deadline = time.monotonic() + lumodrive.scaled(timeout)
        while time.monotonic() < deadline:
            found = [x for x in self.d.windows() if x.pid == pid and x.id != other]
            if found and self.d.find_window(found[-1].caption, pid=pid):
                return found[-1]
            time.sleep(0.2)
        return None

    def frame_handle(self):
        """lumon's frame handle, as the layer exports it, when lumon runs."""
        for handle, (pid, _, caption) in self.world.window_entries().items():
            if pid == self.lumon_pid and caption.startswith('lumo') and alive(pid):
                return handle
        return None

    # -- what is on the screen -------------------------------------------------------

    def running(self):
        """program -> running process ids of it."""
        return {name: self.world.programs(name) for name in PROGRAM_NAMES}

    def ours(self):
        """The visible windows of the programs, bottom first."""
        pids = set(self.world.programs())
        return [x for x in self.d.windows() if x.pid in pids and x.width > 1 and x.height > 1]

    def our_popups(self):
        pids = set(self.world.programs())
        return [p for p in self.d.popups() if p.pid in pids]

    def is_main(self, window):
        return window.id in self.mains.values() or window.caption.startswith(CHAT_CAPTION)

    def boxes(self):
        return [x for x in self.ours() if not self.is_main(x)]

    def screen(self):
        return self.d.window_rect(self.d.root)

    def clamp(self, x, y):
        _, _, sw, sh = self.screen()
        return max(0, min(sw - 1, int(x))), max(0, min(sh - 1, int(y)))

    @staticmethod
    def pick_window(r, windows):
        """The topmost window mostly, another now and then."""
        if not windows:
            return None
        return windows[-1] if r.random() < 0.7 else r.choice(windows)

    @staticmethod
    def point_in(r, window):
        """A point in a window: the band of its menu bar and tool bar a fifth of the
        time, else anywhere (rows, cells, tabs, buttons)."""
        x, y, w, h = window.rect
        if r.random() < 0.2:
            return x + r.randrange(max(w, 1)), y + r.randrange(max(min(h, 60), 1))
        return x + r.randrange(max(w, 1)), y + r.randrange(max(h, 1))

    # -- actions ---------------------------------------------------------------------

    def act_click(self, r):
        popups = self.our_popups()
        if popups and r.random() < 0.8:
            return self.menu_item(r, popups[-1])
        window = self.pick_window(r, self.ours())
        if window is None:
            return
        if r.random() < 0.08:
            # The title bar, above the window's client area (a double-click there
            # maximises or restores it).
            x, y = self.clamp(window.x + r.randrange(20, max(window.width // 2, 21)), window.y - 10)
            return self.d.click(x, y, double=r.random() < 0.5)
        x, y = self.clamp(*self.point_in(r, window))
        if r.random() < 0.1:
            return self.d.wheel(x, y, r.random() < 0.5, r.randint(1, 5))
        self.d.click(x, y, double=r.random() < 0.25)

    def menu_item(self, r, popup):
        """A random item of an open menu (or list)."""
        x, y, w, h = popup.rect
        self.d.click(*self.clamp(x + w // 2 + r.randint(-w // 4, w // 4), y + 3 + r.randrange(max(h - 6, 1))))

    def wait_popup(self, before, timeout=2.0):
        deadline = time.monotonic() + lumodrive.scaled(timeout)
        while time.monotonic() < deadline:
            new = [p for p in self.our_popups() if p.id not in before]
            if new:
                return new[-1]
            time.sleep(0.1)
        return None

    def act_right_click(self, r):
        window = self.pick_window(r, self.ours())
        if window is None:
            return
        before = {p.id for p in self.our_popups()}
        self.d.click(*self.clamp(*self.point_in(r, window)), button=3)
        popup = self.wait_popup(before)
        pick = r.random()
        if popup is not None:
            self.check_menu(popup)
            if pick < 0.85:
                self.menu_item(r, popup)
            else:
                self.d.key('Escape')

    def act_menu_bar(self, r):
        """A menu of a menu bar (the band at the top of a main window) by the pointer,
        or by the keyboard (F10, Alt+letter), then an item or Esc."""
        mains = [x for x in self.ours() if self.is_main(x)]
        window = self.pick_window(r, mains)
        if window is None:
            return
        how, item = r.random(), r.random()
        before = {p.id for p in self.our_popups()}
        if how < 0.6:
            x, y, w, _ = window.rect
            self.d.activate(window)
            self.d.click(*self.clamp(x + 5 + r.randrange(max(w * 2 // 3, 1)), y + 10))
        else:
            self.d.activate(window)
            self.d.key('alt+%s' % r.choice('abcdefghijklmnopqrstuvwxyz'))
        popup = self.wait_popup(before)
        if popup is None:
            return
        if item < 0.2:
            self.d.key(*[r.choice(['Down', 'Right', 'Left', 'Up']) for _ in range(r.randint(1, 4))])
            self.d.key(r.choice(['Return', 'Escape']))
        elif item < 0.9:
            self.menu_item(r, popup)
        else:
            self.d.key('Escape')

    def act_drag(self, r):
        window = self.pick_window(r, self.ours())
        if window is None:
            return
        start = self.clamp(*self.point_in(r, window))
        if r.random() < 0.3:
            end = self.clamp(start[0] + r.randint(-60, 60), start[1] + r.randint(-60, 60))
        else:
            end = self.clamp(*self.point_in(r, window))
        if r.random() < 0.1:
            # The title bar: the window moves.
            start = self.clamp(window.x + r.randrange(20, max(window.width // 2, 21)), window.y - 10)
        self.d.drag(start, end)

    def text(self, r):
        kind = r.random()
        if kind < 0.3:
            return r.choice(CODES)
        if kind < 0.55:
            name = r.choice(INDICATORS)
            return name if r.random() < 0.5 else name.lower()
        if kind < 0.75:
            return ''.join(r.choice('0123456789') for _ in range(r.randint(1, 8)))
        if kind < 0.9:
            return ''.join(r.choice(PUNCTUATION + ' ') for _ in range(r.randint(1, 4)))
        return ' '.join(r.choice(INDICATORS + CODES) for _ in range(r.randint(2, 3)))

    def act_type(self, r):
        """Typed text, now and then at once (no pause between the keys). Where the
        keyboard goes to a text field, digits (which every field takes), some
        with a hot key's character before them, go after its text and must land
        there."""
        text = self.text(r)
        enter = r.random() < 0.4
        burst = r.random() < 0.3
        field = self.focused_field() if r.random() < 0.7 else None
        if field is None:
            self.d.type_text(text, burst=burst)
        else:
            typed = ''.join((r.choice(HOT_CHARACTERS) if r.random() < 0.3 else '') + r.choice('0123456789')
                            for _ in range(r.randint(3, 6)))
            self.type_into(field, typed, burst)
        if enter:
            self.d.key('Return')

    def program_of(self, pid):
        """The name of the program a process runs, or None."""
        return next((name for name in PROGRAM_NAMES if pid in self.world.programs(name)), None)

    def focused_field(self):
        """(program's window, an exported handle of its process, field handle) of
        the text field the keyboard goes to, as its program answers; None when
        the keyboard goes elsewhere. The stock choosers are left out: they call up
        the keyboard wizard, which takes the keys."""
        top = next((x for x in reversed(self.ours()) if self.d.has_focus(x)), None)
        if top is None or CHOOSER in top.caption:
            return None
        handles = sorted(h for h, e in self.world.window_entries().items() if e[0] == top.pid)
        if not handles:
            return None
        field = self.querier.typing_focus(top.pid, handles[0], ANSWER_WITHIN)
        return (top, handles[0], field) if field else None

    def type_into(self, found, typed, burst):
        """Types after the text of the focused field and checks that the digits
        typed landed there, in order, as the field's program tells another
        process. The keys between the digits are those programs take for hot
        keys elsewhere (space, '-', '/', '*', '?', '.'): they land too, but in
        a field for numbers, which refuses them; no key may call up a window
        that takes the following ones. A field that is full takes the first
        characters only; a box that comes up over the field by itself takes the
        focus, and what it took is no fault of the field."""
        top, handle, field = found
        digits = ''.join(c for c in typed if c.isdigit())
        taken = SHEET_KEYS.get(self.pid_names.get(top.pid) or self.program_of(top.pid), '')
        expected = ''.join(c for c in typed if c not in taken)
        q = self.querier
        self.d.key('End')
        before = q.text(top.pid, field, ANSWER_WITHIN)
        if before is None or q.typing_focus(top.pid, handle, ANSWER_WITHIN) != field:
            return self.d.type_text(typed, burst=burst)
        windows = {x.id for x in self.ours() if x.pid == top.pid}
        self.d.type_text(typed, burst=burst)
        self.counts['typed into a field'] += 1

        def landed(text):
            """The digits of what the text gained after the field's text before."""
            return ''.join(c for c in (text[len(before):] if text.startswith(before) else text) if c.isdigit())
        def whole(text):
            """Whether everything typed landed, or, in a field for numbers, every
            digit (it refuses the rest)."""
            if not text.startswith(before):
                return digits in landed(text)
            gained = text[len(before):]
            return gained == expected or gained == digits
        deadline = time.monotonic() + lumodrive.scaled(2 * ANSWER_WITHIN)
        after = before
        while True:
            text = q.text(top.pid, field, ANSWER_WITHIN)
            after = after if text is None else text
            if whole(after):
                return
            if time.monotonic() >= deadline:
                break
            time.sleep(0.1)
        if not alive(top.pid):
            return
        now = q.typing_focus(top.pid, handle, ANSWER_WITHIN)
        where = 'the field %d of %s (process %d, window %r)' % (field, self.pid_names.get(top.pid, '?'),
                                                                 top.pid, top.caption)
        if now != field:
            other = q.text(top.pid, now, ANSWER_WITHIN) if now else None
            other_digits = ''.join(c for c in other or '' if c.isdigit())
            if other and any(digits[i:] in other_digits for i in range(len(digits) - 1)):
                raise Failure('typed %r into %s, whose text went from %r to %r: the keys went to the field %d '
                              '(text %r) instead' % (typed, where, before, after, now, other))
            # A window that came up with a text field of its own and took the
            # keyboard: the keys called it up.
            # (Not a login dialog, which a dropped connection brings up by itself.)
            called = [x for x in self.ours() if x.pid == top.pid and x.id not in windows and self.d.has_focus(x)
                      and x.caption not in (demorun.LUMON_LOGIN, demorun.CONSIGN_LOGIN)]
            if now and called and not self.network_lately():
                raise Failure('typed %r into %s, whose text went from %r to %r: the keys called up %r, whose field '
                              '%d took the keyboard' % (typed, where, before, after, called[-1], now))
            self.counts['typing checks left open (the focus moved)'] += 1
            return
        if not before and not after:
            # Some fields answer another process with nothing whatever they show:
            # an empty answer before and after tells nothing.
            self.counts['typing checks left open (the field reads empty)'] += 1
            return
        # A field at its length limit keeps the first digits only, or none when it
        # was full already; an empty field takes at least one.
        gained = after[len(before):] if after.startswith(before) else None
        if gained is not None and (before or gained) and (expected.startswith(gained) or digits.startswith(gained)):
            self.counts['typing checks left open (the field is full)'] += 1
            return
        if not after.startswith(before) and self.network_lately():
            # A program may fill its fields anew when it connects again.
            self.counts['typing checks left open (the network changed)'] += 1
            return
        raise Failure('typed %r into %s: its text went from %r to %r' % (typed, where, before, after))

    def network_lately(self):
        """Whether a server stands still or the network changed within the last
        few steps: boxes of the programs may come up by themselves then."""
        return bool(self.paused) or self.step_no - self.network_step <= 10

    def act_key(self, r):
        keys = [r.choice(KEYS) for _ in range(r.choice([1, 1, 1, 2, 3, 5]))]
        self.d.key(*keys, burst=r.random() < 0.3)

    def act_chord(self, r):
        kind = r.random()
        if kind < 0.45:
            chord = 'ctrl+' + r.choice(CTRL_KEYS)
        elif kind < 0.75:
            chord = 'alt+' + r.choice(ALT_KEYS)
        elif kind < 0.95:
            chord = 'shift+' + r.choice(SHIFT_KEYS)
        else:
            chord = 'ctrl+shift+' + r.choice(['Tab', 'Home', 'End', 'Left', 'Right'])
        before = {p.id for p in self.our_popups()}
        self.d.key(chord)
        if chord == 'shift+F10':
            # The keyboard's way to a context menu.
            popup = self.wait_popup(before, 1.0)
            if popup is not None:
                self.check_menu(popup)

    def act_switch(self, r):
        """Another program to the front, as a click on its task bar button does."""
        name = r.choice(PROGRAM_NAMES)
        pids = set(self.world.programs(name))
        windows = [x for x in self.d.windows() if x.pid in pids]
        if not windows:
            return
        mains = [x for x in windows if self.is_main(x)]
        self.d.activate(mains[-1] if mains else windows[-1])

    def act_dialog(self, r):
        """A box closed by its buttons, Esc, Enter or its close box; when none is
        open, a dialog opened from a menu."""
        how = r.random()
        boxes = self.boxes()
        if boxes:
            box = self.pick_window(r, boxes)
            self.d.activate(box)
            if how < 0.3:
                self.d.key('Escape')
            elif how < 0.5:
                self.d.key('Return')
            elif how < 0.75:
                self.d.close_window(box)
            else:
                # A button along the bottom.
                x, y, w, h = box.rect
                self.d.click(*self.clamp(x + r.randrange(max(w, 1)), y + h - r.randint(8, 30)))
        else:
            self.act_menu_bar(r)

    def act_close_program(self, r):
        """A main window's close box (the program may ask before it ends)."""
        mains = [x for x in self.ours() if self.is_main(x)]
        if mains:
            self.d.close_window(r.choice(mains))

    # -- the menus ---------------------------------------------------------------------

    # Pop-ups that are no context menu: a menu bar's drop-down menus, tool tips.
    NOT_CONTEXT = {'_NET_WM_WINDOW_TYPE_DROPDOWN_MENU', '_NET_WM_WINDOW_TYPE_TOOLTIP', '_NET_WM_WINDOW_TYPE_DND',
                   '_NET_WM_WINDOW_TYPE_NOTIFICATION'}

    def check_menu(self, popup):
        """What opened on a right-click (or Shift+F10) is no menu the toolkit makes
        for a control itself, but the standard edit menu of a text field. The
        programs make their menus without an owner window, so that X has them
        transient for the program's hidden leader window; a menu the toolkit
        makes for a control (an edit box's, a scroll bar's) is owned by the
        control and so transient for the control's window on the screen. Such a
        menu may only be an edit menu: its text field (read-only or not) has the
        focus while it is open."""
        if self.d.window_types(popup) & self.NOT_CONTEXT:
            return
        owner_id = self.d.transient_for(popup)
        owner = next((x for x in self.ours() if x.id == owner_id and x.pid == popup.pid), None)
        if owner is None:
            return
        self.counts['menus owned by a window'] += 1
        handles = sorted(h for h, e in self.world.window_entries().items() if e[0] == popup.pid)
        field = self.querier.typing_focus(popup.pid, handles[0], ANSWER_WITHIN, Querier.TEXT) if handles else None
        if field is None or field:
            # No answer (a busy program: the liveness checks see to it), or an
            # edit menu.
            return
        if not alive(popup.pid) or not any(p.id == popup.id for p in self.our_popups()):
            return
        raise Failure('a menu of the toolkit itself opened over %r: %r, transient for that window, while no '
                      'text field has the focus' % (owner, popup))

    # -- the opening -------------------------------------------------------------------

    def opening(self):
        """Sequences that once broke a program, each done once before the random
        input, so that every run, however short, goes through them."""
        self.say('opening: a cancel question left open across a dropped gateway connection')
        self.cancel_question_across_a_drop()
        self.check()
        self.say("opening: keys into a field of consign's order page, its edit menu")
        self.keys_into_an_order_field()
        self.check()

    def keys_into_an_order_field(self):
        """On consign's order page (F1) the first of its inputs that takes the
        keyboard gets digits with the characters that the pages take for hot keys
        ('-' cancels an order on the orders page, '/' refreshes, which the sheet
        takes before its fields) between them, once key by key and once at once;
        all of them but '/' and '?' land there. A right-click into it opens its
        edit menu, which Esc closes."""
        d = self.d
        sheet = next((x for x in self.ours() if x.id == self.mains.get('consign')), None)
        if sheet is None:
            raise Failure('the opening found no consign sheet')
        d.activate(sheet)
        d.key('F1')
        x, y, w, h = d.window_rect(sheet)
        found = None
        # The inputs stand in a column along the sheet's right edge.
        for dy in range(30, h - 40, 20):
            for dx in range(w - 120, w - 20, 25):
                d.activate(sheet)
                d.click(x + dx, y + dy)
                found = self.focused_field()
                if found:
                    break
            if found:
                break
        if found is None:
            raise Failure("the opening found no input of consign's order page that takes the keyboard")
        self.type_into(found, '1-2/3', False)
        self.type_into(found, '4 5?6', True)
        before = {p.id for p in self.our_popups()}
        d.click(x + dx, y + dy, button=3)
        popup = self.wait_popup(before)
        if popup is not None:
            self.check_menu(popup)
            d.key('Escape')

    def new_box(self, pid, before, timeout):
        """A window of the process that was not there before, once it shows."""
        deadline = time.monotonic() + lumodrive.scaled(timeout)
        while time.monotonic() < deadline:
            new = [x for x in self.ours() if x.pid == pid and x.id not in before and not self.is_main(x)]
            if new:
                return new[-1]
            time.sleep(0.1)
        return None

    def gateway_entries(self, code, direction):
        return self.world.gateway.log.find(lambda e: e.get('dir') == direction and e.get('code') == code)

    def cancel_question_across_a_drop(self):
        """consign's orders page (F2): an order double-clicked asks whether to cancel
        it; while the question waits, the gateway drops the connection, consign
        connects again and fills its lists anew, and the box of the broken
        connection is closed; then the question is answered 是 (its default
        button). The program must live through it without a sanitizer report."""
        d = self.d
        sheet = next((x for x in self.ours() if x.id == self.mains.get('consign')), None)
        if sheet is None:
            raise Failure('the opening found no consign sheet')
        pid = sheet.pid
        d.activate(sheet)
        # The page of the orders (F2), whose list '/' asks the gateway for.
        d.key('F2')
        d.key('slash')

        def lines():
            x, y, w, h = d.window_rect(sheet)
            return d.ink_lines((x + 12, y + 64, w - 24, h - 150))
        # The page as it stays once drawn (the heading and the orders).
        deadline = time.monotonic() + lumodrive.scaled(LOGIN_WAIT)
        seen = None
        while True:
            now = lines()
            if now and now == seen:
                break
            if time.monotonic() >= deadline:
                raise Failure('the opening: consign\'s orders page does not settle')
            seen = now
            time.sleep(0.5)
        question = None
        x, _, w, _ = d.window_rect(sheet)
        for top, bottom in seen[1:]:
            before = {b.id for b in self.ours()}
            d.activate(sheet)
            d.click(x + w // 4, (top + bottom) // 2, double=True)
            question = self.new_box(pid, before, 3)
            if question:
                break
        if question is None:
            raise Failure('the opening: no order on consign\'s orders page asks to be cancelled (lines %r)' % (seen,))
        logins = len(self.gateway_entries(50, 'in'))
        before = {b.id for b in self.ours()}
        self.drop('gateway', None, False)
        broken = self.new_box(pid, before | {question.id}, LOGIN_WAIT)
        if broken is None:
            raise Failure('the opening: consign showed no box for the dropped connection')
        deadline = time.monotonic() + lumodrive.scaled(LOGIN_WAIT)
        while len(self.gateway_entries(50, 'in')) <= logins or not self.gateway_entries(188, 'out'):
            if time.monotonic() >= deadline:
                raise Failure('the opening: consign did not log in again and fill its lists')
            time.sleep(0.2)
        # The lists come after the login: once the answers have stopped a while.
        quiet = len(self.world.gateway.log.entries())
        while True:
            time.sleep(1.0)
            count = len(self.world.gateway.log.entries())
            if count == quiet or time.monotonic() >= deadline:
                break
            quiet = count
        self.check()
        for box in (broken, question):
            d.activate(box)
            d.key('Return')
            if not d.wait_gone(box, 30) and alive(pid):
                raise Failure('the opening: the box %r stays after Enter' % (box,))
            self.check()
        self.counts['cancel questions answered after a dropped connection'] += 1

    # -- the network ------------------------------------------------------------------

    def servers(self):
        return {'data': self.world.data, 'gateway': self.world.gateway, 'chat': self.world.chat}

    def control(self, server, command):
        """A command on a server's control port; a server that stands still is left
        alone."""
        if server.name in self.paused:
            return
        # The data server names its ports; the others give the port, then the
        # control port.
        named = dict(item.split('=') for item in server.ports if '=' in item)
        port = int(named['control'] if named else server.ports[-1])
        try:
            with socket.create_connection((server.host, port), timeout=20) as s:
                s.sendall((json.dumps(command) + '\n').encode())
                s.makefile().readline()
        except OSError as e:
            self.say('control of %s failed: %s' % (server.name, e))

    def drop(self, which, listener, reset):
        """A server closes its connections (the data server those of one listener),
        or resets them."""
        server = self.servers()[which]
        self.d.note('network: %s %s its connections%s' % (which, 'resets' if reset else 'closes',
                                                          ' (%s)' % listener if which == 'data' else ''))
        self.network_events['drop'] += 1
        self.network_step = self.step_no
        if which == 'data':
            self.control(server, {'cmd': 'close', 'listener': listener, 'reset': reset})
        elif which == 'gateway':
            self.control(server, {'cmd': 'close'})
        else:
            self.control(server, {'cmd': 'close', 'to': 'all', 'reset': reset})

    def pause(self, which):
        server = self.servers()[which]
        if server.name in self.paused or server.proc.poll() is not None:
            return
        self.d.note('network: %s stands still' % which)
        self.network_events['pause'] += 1
        self.network_step = self.step_no
        stand_still(server.proc.pid)
        self.paused.add(server.name)
        return server

    def resume(self, server):
        if server.name in self.paused:
            self.d.note('network: %s goes on' % server.name)
            os.kill(server.proc.pid, signal.SIGCONT)
            self.paused.discard(server.name)

    def restart(self, which):
        server = self.servers()[which]
        self.resume(server)
        self.d.note('network: %s restarted' % which)
        self.network_events['restart'] += 1
        self.network_step = self.step_no
        server.stop()
        # The port may linger a moment after the old server closed it.
        for attempt in range(20):
            try:
                self.world.restart(server)
                return
            except AssertionError as e:
                if attempt == 19:
                    raise Failure('the %s could not start again: %s' % (which, e))
                time.sleep(0.5)

    def act_network(self, r):
        which = r.choice(['data', 'data', 'gateway', 'chat'])
        kind = r.random()
        listener = r.choice(['data', 'realtime'])
        reset = r.random() < 0.4
        later = r.randint(3, 15)
        if kind < 0.45:
            self.drop(which, listener, reset)
        elif kind < 0.65:
            # Twice within a few seconds: the second while the programs reconnect.
            self.drop(which, listener, reset)
            self.schedule(r.randint(2, 6), 'second drop', lambda: self.drop(which, listener, reset))
        elif kind < 0.85:
            server = self.pause(which)
            if server is not None:
                self.schedule(later, 'resume', lambda: self.resume(server))
        else:
            self.restart(which)

    def schedule(self, steps, what, fn):
        self.scheduled.append((self.step_no + steps, what, fn))

    # -- the checks -------------------------------------------------------------------

    def check_outputs(self):
        for out in self.world.outputs:
            out.flush()
            start = self.out_offsets.get(out.name, 0)
            out.seek(start)
            text = out.read()
            out.seek(0, os.SEEK_END)
            # Whole lines only; the rest is read again next time.
            cut = text.rfind(b'\n') + 1
            self.out_offsets[out.name] = start + cut
            for line in text[:cut].decode('utf-8', 'replace').splitlines():
                if 'ERROR: AddressSanitizer' in line or 'runtime error:' in line or 'LeakSanitizer' in line \
                        or 'ERROR: ThreadSanitizer' in line or 'AddressSanitizer:DEADLYSIGNAL' in line:
                    raise Failure('a sanitizer report in %s: %s' % (os.path.basename(out.name), line.strip()))

    def check_alive(self):
        """A program that ended with a failure (a signal, an exit status other than
        0) is a failure; one that ended by itself is started again."""
        procs.reap()
        for name in PROGRAM_NAMES:
            for pid in self.world.programs(name):
                self.pid_names[pid] = name
        for proc in self.world.started:
            self.pid_names.setdefault(proc.pid, os.path.basename(proc.args[0]))
        for pid, status in sorted(ENDED.items()):
            del ENDED[pid]
            if status != 0 and pid in self.pid_names:
                raise Failure('%s (process %d) ended with %s' % (self.pid_names[pid], pid, describe_status(status)))
        for name in ('lumon', 'consign', 'toolpick', 'chatdesk'):
            if self.world.programs(name):
                self.missing[name] = 0
                continue
            if name == 'chatdesk':
                # lumon starts it after its login and ends it when it ends itself:
                # one missing beside a running lumon for two checks is started again.
                self.missing[name] += 1
                if not self.world.programs('lumon') or self.missing[name] < 2:
                    continue
            self.say('%s has ended by itself: started again' % name)
            self.mains.pop(name, None)
            self.d.note('restart %s' % name)
            self.start_program(name)
            self.settle()

    def check_answers(self):
        """Every exported window of the running programs answers a question within
        the time."""
        pids = {}
        for name in PROGRAM_NAMES:
            for pid in self.world.programs(name):
                pids[pid] = name
        windows = {h: e[0] for h, e in self.world.window_entries().items() if e[0] in pids}
        late = self.querier.unanswered(windows, ANSWER_WITHIN)
        if late and self.network_lately() and all(pids.get(windows[h]) == 'consign' for h in late):
            # The order client logging in again waits for the gateway, which
            # stands still or has just gone on: each of its waits ends in time.
            late = self.querier.unanswered({h: windows[h] for h in late}, GATEWAY_WAIT + ANSWER_WITHIN)
            if not late:
                self.counts['order client waits on the gateway'] += 1
                return
        if late:
            entries = self.world.window_entries()
            what = ', '.join('%d of %s %d (%s %r)' % (h, pids.get(windows[h]), windows[h],
                                                      entries.get(h, ('', '?', '?'))[1],
                                                      entries.get(h, ('', '?', '?'))[2]) for h in late)
            # Where the program stands (its threads' stacks), and whether it answers
            # at all: asked again, with a minute's time.
            for pid in sorted({windows[h] for h in late}):
                self.keep_stacks(pid)
            started = time.monotonic()
            still = self.querier.unanswered({h: windows[h] for h in late}, 60)
            after = ('no answer within another 60 s' if still
                     else 'answered when asked again, after %.1f s' % (time.monotonic() - started))
            raise Failure('windows did not answer within %g s: %s (%s)' % (ANSWER_WITHIN, what, after))

    def keep_stacks(self, pid):
        os.makedirs(self.report, exist_ok=True)
        path = os.path.join(self.report, 'stacks.%d.txt' % pid)
        if not shutil.which('gdb'):
            return
        with open(path, 'w') as f:
            subprocess.run(['gdb', '-p', str(pid), '-batch', '-nx', '-ex', 'thread apply all bt 30'],
                           stdout=f, stderr=subprocess.STDOUT, timeout=120, check=False)

    def settle(self):
        """Waits until every window of the programs answers steadily: the burst
        of quotes right after a login may hold a sanitizer build's terminal for
        many seconds on a loaded machine, and a program's start is the benchmarks'
        business, not the monkey's. From then on the checks hold the programs to
        the time."""
        deadline = time.monotonic() + lumodrive.scaled(LOGIN_WAIT)
        answered = 0
        while True:
            pids = {pid for name in PROGRAM_NAMES for pid in self.world.programs(name)}
            windows = {h: e[0] for h, e in self.world.window_entries().items() if e[0] in pids}
            late = self.querier.unanswered(windows, ANSWER_WITHIN)
            # Three rounds in a row, a few seconds apart: the burst comes in waves.
            answered = 0 if late else answered + 1
            if answered == 3:
                return
            if not late:
                time.sleep(CHECK_EVERY)
                continue
            if time.monotonic() >= deadline:
                raise Failure('windows did not answer within %g s after the programs started: %r'
                              % (LOGIN_WAIT, late))
            self.say('waiting for the programs to settle (%d windows busy)' % len(late))

    def check(self):
        self.check_outputs()
        self.check_alive()
        self.check_answers()
        self.check_outputs()

    def close_box(self, box, depth=0):
        """Tries to close a box by Esc, its close box and Enter, each given time;
        a box that comes up over it is closed first. Whether it went."""
        if depth > 4:
            return True
        for how in ('Escape', 'close box', 'Return'):
            if self.d.window_rect(box) is None or not any(x.id == box.id for x in self.d.windows()):
                return True
            self.d.activate(box)
            before = {x.id for x in self.ours()}
            if how == 'close box':
                self.d.close_window(box)
            else:
                self.d.key(how)
            deadline = time.monotonic() + lumodrive.scaled(10)
            while time.monotonic() < deadline:
                if not any(x.id == box.id for x in self.d.windows()):
                    return True
                new = [x for x in self.ours() if x.id not in before and x.pid == box.pid]
                if new:
                    for other in new:
                        self.close_box(other, depth + 1)
                    break
                time.sleep(0.2)
        return not any(x.id == box.id for x in self.d.windows())

    def check_stuck(self):
        """A box that has stayed since the last of these checks is closed the ways a
        user closes one; a box none of them closes is stuck."""
        boxes = self.boxes()
        now = {x.id for x in boxes}
        old = [x for x in boxes if x.id in self.seen_boxes]
        self.seen_boxes = {i: self.seen_boxes.get(i, self.step_no) for i in now}
        # The topmost first, as a user closes them.
        for box in reversed(old):
            if not any(x.id == box.id for x in self.d.windows()):
                continue
            self.d.note('stuck check: closing %r' % (box,))
            self.counts['boxes closed by the stuck check'] += 1
            if not self.close_box(box) and alive(box.pid):
                raise Failure('a box is stuck: %r stays after Esc, its close box and Enter' % (box,))
            self.seen_boxes.pop(box.id, None)

    # -- the run ----------------------------------------------------------------------

    ACTIONS = [('click', 26), ('right_click', 9), ('menu_bar', 8), ('drag', 6), ('type', 13), ('key', 15),
               ('chord', 8), ('switch', 6), ('dialog', 6), ('network', 2), ('close_program', 0.4)]

    def step(self):
        self.step_no += 1
        self.d.step = self.step_no
        r = random.Random(self.rng.getrandbits(64))
        for due in [s for s in self.scheduled if s[0] <= self.step_no]:
            self.scheduled.remove(due)
            due[2]()
        names = [a for a, _ in self.ACTIONS]
        action = r.choices(names, weights=[w for _, w in self.ACTIONS])[0]
        getattr(self, 'act_' + action)(r)
        self.counts[action] += 1
        time.sleep(0.1)

    def run(self):
        self.counts = collections.Counter()
        self.pid_names = {}
        self.missing = collections.Counter()
        self.t0 = time.monotonic()
        try:
            self.set_up()
            self.settle()
            self.check()
            if self.with_opening:
                self.opening()
            self.say('logged in; random input for %g minutes, seed %d' % (self.minutes, self.seed))
            end = time.monotonic() + self.minutes * 60
            last_check = time.monotonic()
            while time.monotonic() < end:
                self.step()
                if self.step_no % STUCK_EVERY == 0:
                    self.check_stuck()
                if time.monotonic() - last_check >= CHECK_EVERY:
                    self.check()
                    last_check = time.monotonic()
            for server in list(self.servers().values()):
                self.resume(server)
            self.check()
        except Failure as e:
            self.fail(str(e))
            return 1
        except Exception as e:  # noqa: BLE001 - the monkey's own fault is kept the same way
            import traceback
            self.fail('the monkey itself failed: %s\n%s' % (e, traceback.format_exc()))
            return 1
        finally:
            self.summary()
            self.tear_down()
        self.say('passed: %d steps, %d input events' % (self.step_no, self.d.count if self.d else 0))
        return 0

    def summary(self):
        self.say('steps %d, input events %d, actions %s, network %s, programs started %s' % (
            self.step_no, self.d.count if self.d else 0, dict(self.counts), dict(self.network_events),
            dict(self.restarts)))

    def fail(self, reason):
        self.say('FAILED at step %d: %s' % (self.step_no, reason))
        os.makedirs(self.report, exist_ok=True)
        try:
            for server in list(self.servers().values()):
                self.resume(server)
        except Exception:  # noqa: BLE001
            pass
        if self.d is not None:
            try:
                self.d.save_png(os.path.join(self.report, 'screen.png'))
            except Exception as e:  # noqa: BLE001 - the rest is kept all the same
                self.say('no picture: %s' % e)
            with open(os.path.join(self.report, 'events.txt'), 'w') as f:
                f.write('\n'.join(self.d.events) + '\n')
        if self.world is not None:
            for name in os.listdir(self.world.dir):
                if name.endswith(('.out', '.log')):
                    shutil.copy(os.path.join(self.world.dir, name), self.report)
            try:
                with open(os.path.join(self.report, 'windows.txt'), 'w') as f:
                    f.write('\n'.join(repr(x) for x in self.d.windows()) + '\n' + self.world.diagnostics())
            except Exception:  # noqa: BLE001
                pass
        with open(os.path.join(self.report, 'failure.txt'), 'w') as f:
            f.write('seed %d, step %d, %.1f s\n%s\nreplay: %s\n' % (
                self.seed, self.step_no, time.monotonic() - self.t0, reason, self.replay))
        self.say('seed %d; report in %s' % (self.seed, self.report))
        self.say('replay: %s' % self.replay)

    def tear_down(self):
        # The driver's connection goes before the X server does.
        if self.d:
            self.d.close()
        if self.world:
            for server in list(self.servers().values()):
                self.resume(server)
            try:
                with open(os.path.join(self.world.dir, 'monkey.log'), 'w') as f:
                    f.write('\n'.join(self.log) + '\n')
            except OSError:
                pass
            self.world.close()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--minutes', type=float, default=10.0)
    parser.add_argument('--seed', type=int, default=None)
    parser.add_argument('--report', default=None, help='where a failure is kept (default: a new folder)')
    parser.add_argument('--host', default='127.0.0.1', help="the simulated servers' loopback address")
    parser.add_argument('--display', type=int, default=None, help='the X display number (default: a free one)')
    parser.add_argument('--no-opening', action='store_true',
                        help='random input at once, without the opening sequences (to look past a fault they find)')
    args = parser.parse_args(argv)
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1, 1 << 31)
    report = args.report or os.path.join(os.environ.get('LUMO_SANDBOX') or os.getcwd(), 'monkey-%d' % seed)
    replay = 'LUMO_BUILD=%s %s %g %d' % (os.environ.get('LUMO_BUILD', ''),
                                         os.path.join(SOURCE, 'scripts', 'monkey'), args.minutes, seed)
    return Monkey(seed, args.minutes, os.path.abspath(report), replay, args.host, args.display,
                  not args.no_opening).run()


if __name__ == '__main__':
    sys.exit(main())
