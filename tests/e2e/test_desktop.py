#!/usr/bin/python3
"""End-to-end journeys of a user at lumon on a desktop: a window manager places,
maximises and raises the windows, and the faults lived between the frame, its
panes, the other programs and the window manager. Real input only
(tools/lumodrive.py)."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import CHAT_CAPTION, EndToEndTest  # noqa: E402
from world import TIMEOUT, process_state, wait_until  # noqa: E402
import procs  # noqa: E402  (tools/, on the path through world)

WIZARD = '智能键盘'


class DesktopTest(EndToEndTest):
    @staticmethod
    def kline_pane_point(lumon, d):
        """A point inside the default page's K-line pane: the lower right quarter of
        the page, left of its quote panel."""
        x, y, w, h = d.window_rect(lumon.frame)
        return x + w * 3 // 5, y + h * 3 // 4

    def test_the_wizard_of_a_maximised_frame_is_on_the_screen_and_enter_in_a_chart_ends_it(self):
        world, lumon = self.logged_in()
        d = world.driver
        frame = d.window_rect(lumon.frame)
        self.assertIn('_NET_WM_STATE_MAXIMIZED_VERT', d.state(lumon.frame))
        screen_w, screen_h = d.screen_size()

        # A code typed over the maximised frame: the wizard shows on the screen,
        # at the frame's lower right.
        d.activate(lumon.frame)
        d.type_text('6')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        x, y, w, h = wizard.rect
        self.assertTrue(0 <= x and x + w <= screen_w and 0 <= y and y + h <= screen_h,
                        'the wizard at %r lies off the %dx%d screen' % (wizard.rect, screen_w, screen_h))
        self.assertGreater(x + w, frame[0] + frame[2] - w)
        self.assertGreater(y + h, frame[1] + frame[3] - 2 * h)
        d.save_png(os.path.join(world.dir, 'wizard.png'))
        d.key('Escape')
        self.assertTrue(d.wait_gone(wizard, TIMEOUT))

        # In the K-line pane a chosen stock goes to the chart, and the wizard
        # does not come back.
        d.click(*self.kline_pane_point(lumon, d))
        asked = len(lumon.asked_about('600004'))
        d.type_text('6')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        d.type_text('00004')
        d.key('Return')
        wait_until(lambda: len(lumon.asked_about('600004')) > asked,
                   message='the chart did not ask for the chosen stock')
        self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'the wizard stayed after Enter')
        time.sleep(3)
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid), 'the wizard opened again after Enter')
        d.save_png(os.path.join(world.dir, 'chart-chosen.png'))

    def test_an_order_client_started_by_buy_is_reaped_when_it_ends(self):
        world, lumon, consign = self.bought()
        d = world.driver
        sheet = d.wait_window('王五', pid=consign, timeout=TIMEOUT, exact=False)
        d.close_window(sheet)
        box = d.wait_window('确认', pid=consign, timeout=TIMEOUT)
        d.activate(box)
        d.key('Return')
        world.wait_ended(consign, what='consign after its close box')

        # The terminal, its parent, reaps it: no child of lumon is left defunct,
        # and what it kept in the runtime folder is gone with it.
        def defunct():
            return [p for p in procs.children(lumon.pid) if process_state(p) == 'Z']
        wait_until(lambda: not defunct(), message='children of lumon left defunct: %r' % defunct())
        wait_until(lambda: not [h for h, e in world.window_entries().items() if e[0] == consign],
                   message='the runtime folder keeps the ended order client\'s windows')

    def test_with_the_order_client_running_a_wizard_choice_closes_the_wizard_and_the_tool_bar_acts(self):
        # The order client started by 买进, logged in, its sheet on the screen.
        world, lumon, consign = self.bought()
        d = world.driver
        d.wait_window('王五', pid=consign, timeout=TIMEOUT, exact=False)
        # Back at the terminal, a stock chosen with the wizard: the wizard closes.
        lumon.choose('600004')
        wait_until(lambda: d.find_window(WIZARD, pid=lumon.pid) is None, message='the wizard stayed after its choice')
        d.save_png(os.path.join(world.dir, 'chosen-with-consign.png'))
        # The tool bar answers at once: 背景资料 asks for the chosen stock's company text.

        def texts():
            return world.data.log.find(lambda e: e.get('type') == 21 and '600004'.encode().hex() in e['hex'])
        asked = len(texts())
        lumon.tool_button(5)
        wait_until(lambda: len(texts()) > asked, message='背景资料 did nothing after the wizard\'s choice')
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid), 'the wizard came back')
        d.save_png(os.path.join(world.dir, 'text-with-consign.png'))

    def test_support_brings_the_chat_window_to_the_front_active(self):
        world, lumon = self.logged_in()
        d = world.driver
        self.chatdesk_of(world, lumon)

        def on_top_and_active():
            shown = d.windows()
            return shown and shown[-1].caption.startswith(CHAT_CAPTION) and d.has_focus(shown[-1])

        # 支持 (the tool bar's), first while the chat window is hidden, then
        # after the user went back to the terminal, which covers it.
        for before in ('hidden', 'covered'):
            lumon.tool_button(-3)
            wait_until(on_top_and_active, message='the chat window is not on top and active (%s before): %r'
                       % (before, [(w.caption, d.has_focus(w)) for w in d.windows()]))
            d.save_png(os.path.join(world.dir, 'chat-%s.png' % before))
            x, y, w, h = d.window_rect(lumon.frame)
            d.click(x + w // 5, y + h // 3)  # the quote list, beside the chat window
            wait_until(lambda: d.has_focus(lumon.frame) and d.windows()[-1].caption == 'lumo',
                       message='the terminal did not come back to the front')


if __name__ == '__main__':
    unittest.main()
