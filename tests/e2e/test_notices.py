#!/usr/bin/python3
"""End-to-end journey of a window that comes by itself while a modal window is up:
the data server's online notice, which the terminal shows from its timer a few
minutes after the start, comes while the keyboard wizard waits for the rest of
a code. The notice leaves the keyboard in the wizard's box; as on Windows, it
takes the user's click at once, and the wizard still has the code's first keys
and takes the rest. Real input only
(tools/lumodrive.py), on a desktop with a window manager."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import WIZARD, EndToEndTest  # noqa: E402
from world import TIMEOUT, wait_until  # noqa: E402

NOTICE = '在线通知'
# The terminal asks for the online notices five minutes after its start.
NOTICE_WITHIN = 420


class NoticeTest(EndToEndTest):
    def test_a_notice_that_comes_while_the_wizard_is_up_is_closed_at_once_and_the_wizard_goes_on(self):
        world, lumon, d = self.desktop()
        lumon.show_frame()
        d.type_text('6')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')

        notice = d.wait_window(NOTICE, pid=lumon.pid, timeout=NOTICE_WITHIN)
        self.assertIsNotNone(d.find_window(WIZARD, pid=lumon.pid), 'the wizard went when the notice came')
        self.shot(world, 'notice-over-the-wizard.png')
        # It came by itself: the keyboard stays in the wizard's box, which takes
        # the code's next digit.
        self.assertTrue(d.has_focus(wizard), 'the notice took the keyboard from the wizard')
        d.type_text('0')
        # 确定, in the middle of the notice's foot.
        x, y, w, h = d.window_rect(notice)
        d.click(x + w // 2, y + h - 22)
        self.assertTrue(d.wait_gone(notice, TIMEOUT), '确定 did not close the notice that came over the wizard')
        self.assertIsNotNone(d.find_window(WIZARD, pid=lumon.pid), 'closing the notice closed the wizard')

        # The wizard goes on with the code: 600004 opens.
        asked = len(lumon.asked_about('600004'))
        d.activate(wizard)
        wait_until(lambda: d.has_focus(wizard), message='the wizard did not get the keyboard back')
        d.type_text('0004')
        d.key('Return')
        wait_until(lambda: len(lumon.asked_about('600004')) > asked,
                   message='the wizard did not open 600004 after the notice')
        self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'the wizard stayed after its Enter')


if __name__ == '__main__':
    unittest.main()
