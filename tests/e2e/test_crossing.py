#!/usr/bin/python3
"""End-to-end tests: what another process of the same user can do to the four
programs through their sockets in the runtime folder. A forger written here,
independently of the layer, speaks the request frames (a header of eight
little-endian 32-bit words: magic "LUMW", kind, window, message, wParam, lParam,
dwData, data length) to each program's socket. At or above WM_USER a window
takes only the notices the programs send one another; everything else is
refused, and the programs run on as they were."""

import os
import socket
import struct
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import CHAT_CAPTION, WIZARD, EndToEndTest, OrderClient  # noqa: E402
from world import TIMEOUT, alive, wait_until  # noqa: E402

MAGIC = 0x574D554C
POST, SEND = 1, 2
REFUSED = 2
WM_USER = 0x0400
WILD = 0x41414141
# The form library's message that frees the form it reaches, and two of the
# terminal's messages to itself (drop the clients; the markets are loaded).
CM_RELEASE = 0x8000 + 0x3F21
OWN_MESSAGES = (2528, 2727)


def forge(runtime, pid, kind, hwnd, message, wparam=WILD, lparam=WILD):
    """One request to process `pid`: for a send, the answer's (dwData, result),
    for a post None once the program has closed the connection."""
    path = os.path.join(runtime, 'lumo', 'p%d' % pid)
    with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as s:
        s.settimeout(TIMEOUT)
        s.connect(path)
        s.send(struct.pack('<8I', MAGIC, kind, hwnd, message, wparam, lparam, 0, 0))
        answer = s.recv(4096)
    if kind == POST or len(answer) < 32:
        return None
    fields = struct.unpack('<8I', answer[:32])
    return fields[6], fields[5]


class CrossingTest(EndToEndTest):
    def test_a_forged_release_or_own_message_changes_nothing_and_the_wizard_goes_on(self):
        world, lumon = self.logged_in()
        d = world.driver
        d.activate(lumon.frame)
        d.type_text('6')
        d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wizard = world.handle_of(lumon.pid, WIZARD)
        frame = lumon.handle()
        outputs = len(world.output())
        # The release that would free the wizard, and the terminal's own
        # messages to its frame, each refused.
        self.assertIsNone(forge(world.runtime, lumon.pid, POST, wizard, CM_RELEASE, 0, 0))
        for message in OWN_MESSAGES:
            self.assertEqual(forge(world.runtime, lumon.pid, SEND, frame, message)[0], REFUSED)
            self.assertIsNone(forge(world.runtime, lumon.pid, POST, frame, message))
        self.assertEqual(forge(world.runtime, lumon.pid, SEND, wizard, CM_RELEASE, 0, 0)[0], REFUSED)
        # The wizard still takes the code: the stock opens at the data server.
        wiz = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wiz), message='the keyboard wizard did not get the keyboard')
        asked = len(lumon.asked_about('600004'))
        d.type_text('00004')
        d.key('Return')
        wait_until(lambda: len(lumon.asked_about('600004')) > asked,
                   message='the terminal did not open the stock after the forged messages')
        self.assertTrue(alive(lumon.pid))
        # Its clients stay: the frame still asks the data server (a second stock).
        lumon.choose('600005')
        said = world.output()[outputs:]
        self.assertEqual(said.count('message 0x%04X' % CM_RELEASE), 1, said)

    def test_a_sweep_of_every_program_number_leaves_the_four_programs_running_as_they_were(self):
        world, lumon = self.order_world()
        self.chatdesk_of(world, lumon)
        lumon.buy()
        OrderClient.log_in(world.driver)
        consign = world.wait_program('consign')
        world.driver.wait_window('王五', pid=consign, timeout=TIMEOUT, exact=False)
        lumon.settings_tool()
        toolpick = world.wait_program('toolpick')
        world.wait_window(toolpick)
        chatdesk = world.wait_program('chatdesk')
        programs = {'lumon': lumon.pid, 'chatdesk': chatdesk, 'consign': consign, 'toolpick': toolpick}
        before = {h: e for h, e in world.window_entries().items() if e[0] in programs.values()}
        self.assertEqual({e[0] for e in before.values()}, set(programs.values()))
        outputs = len(world.output())

        # Every number from WM_USER to 0xBFFF, sent and posted with wild values,
        # to each top-level window of each program; the programs in parallel.
        taken = {}

        def sweep(pid):
            for hwnd, entry in before.items():
                if entry[0] != pid:
                    continue
                answered = []
                for message in range(WM_USER, 0xC000):
                    if forge(world.runtime, pid, SEND, hwnd, message)[0] != REFUSED:
                        answered.append(message)
                    forge(world.runtime, pid, POST, hwnd, message)
                taken[hwnd] = answered
        threads = [threading.Thread(target=sweep, args=(pid,)) for pid in programs.values()]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

        # Only the notices of the classes got through: the terminal's frame takes
        # the chat and order clients' notices, a dialog the terminal's end notice.
        expected = {'TMFrame': [2564, 4025, 4026], '#32770': [2564]}
        for hwnd, (pid, cls, title) in before.items():
            self.assertEqual(taken.get(hwnd), expected.get(cls, []), '%s %r of %d' % (cls, title, pid))
        for name, pid in programs.items():
            self.assertTrue(alive(pid), '%s ended during the sweep' % name)
        # The windows are the same, and what the programs said of the sweep is a
        # bounded number of lines, not one per request.
        # The market goes on meanwhile: an alarm it fires shows its window, which
        # is no doing of the sweep.
        after = {h: e for h, e in world.window_entries().items()
                 if e[0] in programs.values() and (h in before or e[2] != '预警系统')}
        self.assertEqual(set(after), set(before))
        said = world.output()[outputs:]
        self.assertLess(said.count('\n'), 4 * 80, said[-3000:])

        # The hand-overs still work: 支持 (the tool bar's, over the settings
        # tool's window once the frame is raised) shows the chat window, and the
        # order client's sheet is still there.
        world.driver.activate(lumon.frame)
        lumon.tool_button(-3)
        world.driver.wait_window(CHAT_CAPTION, pid=chatdesk, timeout=TIMEOUT, exact=False)
        self.assertIsNotNone(world.driver.find_window('王五', pid=consign, exact=False))


if __name__ == '__main__':
    unittest.main()
