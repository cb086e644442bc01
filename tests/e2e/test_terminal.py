#!/usr/bin/python3
"""End-to-end journeys through the terminal's own windows: the alarm dialogs over
the alarm list with the keyboard wizard beside them, and a firing alarm while the
user types into another program."""

import os
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import EndToEndTest, Terminal  # noqa: E402
from world import TIMEOUT, wait_until  # noqa: E402
import procs  # noqa: E402

# A stock of the demo's first market, as typed into the keyboard wizard.
STOCK_CODE = '600000'
WIZARD = '智能键盘'
# CFG/ALARM.SET: the magic and a flags word, then 48-byte alarms whose upper
# price limit is the float at offset 28.
ALARM_HEAD = 10
ALARM_SIZE = 48


def alarm_uppers(world):
    with open(os.path.join(world.root, 'CFG', 'ALARM.SET'), 'rb') as f:
        data = f.read()
    return [struct.unpack_from('<f', data, at + 28)[0]
            for at in range(ALARM_HEAD, len(data) - ALARM_SIZE + 1, ALARM_SIZE)]


def window_manager(test, world):
    """A window manager on the world's screen (openbox), started when none runs:
    it stacks, owns and focuses windows as a desktop does."""
    d = world.driver
    if d._property(d.root, '_NET_SUPPORTING_WM_CHECK')[0]:
        return
    if not shutil.which('openbox'):
        test.skipTest('openbox is not installed (scripts/setup installs it)')
    wm = subprocess.Popen(['openbox', '--sm-disable'], env=world.env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    test.addCleanup(procs.stop, wm)
    wait_until(lambda: d._property(d.root, '_NET_SUPPORTING_WM_CHECK')[0],
               message='the window manager did not start')


class TerminalTest(EndToEndTest):
    def alarm_list(self, lumon):
        """工具 > 预警设置: the alarm list "预警系统"."""
        d = lumon.d
        lumon.menu_command(-2, ['s'])
        return d.wait_window('预警系统', pid=lumon.pid, timeout=TIMEOUT)

    def add_button(self, d, window):
        """添加: the first caption of the alarm list's tool bar (below its menu bar)."""
        x, y, w, h = d.window_rect(window)
        lines = wait_until(lambda: (lambda found: found if len(found) >= 2 else None)(
            d.ink_lines((x, y, w, 60))), message='no menu bar and tool bar in the alarm list')
        top, bottom = lines[1]
        left, right = d.ink_clusters((x, top, w, bottom - top))[0]
        return (left + right) // 2, (top + bottom) // 2

    def test_an_alarm_limit_is_typed_into_the_alarm_editor_and_the_wizard_stays_shut(self):
        world, lumon = self.logged_in()
        d = world.driver
        alarms = len(alarm_uppers(world))
        listing = self.alarm_list(lumon)
        d.activate(listing)
        d.click(*self.add_button(d, listing))
        # The stock chooser takes its stock from the keyboard wizard.
        chooser = d.wait_window('选择商品', pid=lumon.pid, timeout=TIMEOUT)
        d.save_png(os.path.join(world.dir, 'alarm-chooser.png'))
        d.activate(chooser)
        d.type_text(STOCK_CODE[0])
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        d.type_text(STOCK_CODE[1:])
        d.key('Return')
        self.assertTrue(d.wait_gone(chooser, TIMEOUT), 'the stock chooser stayed')
        # The editor: 价格上限 ticked, its box clicked, the limit typed there.
        editor = d.wait_window('修改预警条件', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(editor)
        d.click_in(editor, 26, 48)
        d.click_in(editor, 175, 47)
        d.type_text('26.08')
        d.save_png(os.path.join(world.dir, 'alarm-editor.png'))
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid), 'a typed limit opened the keyboard wizard')
        d.key('Return')
        self.assertTrue(d.wait_gone(editor, TIMEOUT), 'the alarm editor stayed open')
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid))
        d.save_png(os.path.join(world.dir, 'alarm-list.png'))
        # The terminal's close keeps the alarm with its limit.
        lumon.close()
        world.wait_ended(lumon.pid, what='lumon')
        uppers = alarm_uppers(world)
        self.assertEqual(len(uppers), alarms + 1)
        self.assertIn(struct.unpack('<f', struct.pack('<f', 26.08))[0], uppers)

    def test_the_stock_chooser_of_the_alarm_list_opens_above_it(self):
        world = self.chat_world()
        window_manager(self, world)
        lumon = Terminal(world)
        lumon.login()
        d = world.driver
        listing = self.alarm_list(lumon)
        d.activate(listing)
        d.click(*self.add_button(d, listing))
        chooser = d.wait_window('选择商品', pid=lumon.pid, timeout=TIMEOUT)
        d.save_png(os.path.join(world.dir, 'chooser-over-list.png'))
        ids = [w.id for w in d.windows()]
        self.assertGreater(ids.index(chooser.id), ids.index(listing.id),
                           'the stock chooser opened under the always-on-top alarm list')
        # It answers at once: Esc closes it, and the list goes on.
        d.activate(chooser)
        d.key('Escape')
        self.assertTrue(d.wait_gone(chooser, TIMEOUT), 'the stock chooser stayed')


if __name__ == '__main__':
    unittest.main()
