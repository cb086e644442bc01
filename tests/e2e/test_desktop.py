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

from user import CHAT_CAPTION, EndToEndTest, OrderClient  # noqa: E402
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

    @staticmethod
    def panel_titles(lumon, d):
        """The title rows (name and code) of the default page's two quote panels,
        the intraday chart's above the K-line chart's, at the right edge of the
        maximised frame, as (top, bottom) screen rows; None for a panel that
        shows nothing."""
        x, y, w, h = d.window_rect(lumon.frame)
        bands = [band for band in d.light_lines((x + w - 150, y, 120, h)) if band[1] - band[0] >= 10]
        upper = next((b for b in bands if y + 40 < b[0] < y + h // 2), None)
        lower = next((b for b in bands if y + h // 2 < b[0] < y + h - 60), None)
        return upper, lower

    @staticmethod
    def panel_title_picture(lumon, d, band):
        x, _, w, _ = d.window_rect(lumon.frame)
        return d.grab((x + w - 150, band[0], 120, band[1] - band[0]))

    @staticmethod
    def curve_rows(lumon, d):
        """The rows of the intraday chart's price pane (upper right) that its
        white line reaches: one or two for a flat line."""
        x, y, w, _ = d.window_rect(lumon.frame)
        rect = (x + w // 2 + 60, y + 80, w // 2 - 290, 300)
        width, height, rgb = d.grab(rect)
        return [r for r in range(height)
                if any(rgb[3 * (r * width + c):3 * (r * width + c) + 3] == b'\xff\xff\xff' for c in range(width))]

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
        world, lumon = self.order_world()
        d = world.driver
        lumon.buy()
        OrderClient.log_in(d)
        consign = world.wait_program('consign')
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

    def test_the_start_page_comes_back_with_its_quote_panels_and_its_curve(self):
        world, lumon = self.logged_in()
        d = world.driver
        wait_until(lambda: all(self.panel_titles(lumon, d)), message='no quote panels on the start page')
        curve = wait_until(lambda: (lambda rows: rows if len(rows) > 2 else None)(self.curve_rows(lumon, d)),
                           message='no intraday curve on the start page')
        d.save_png(os.path.join(world.dir, 'start-page.png'))

        def page_from_menu(steps):
            # 页面管理 > 导入页面 > the page `steps` down the submenu.
            lumon.menu_command(1, ['Down', 'Right'])
            wait_until(lambda: len(d.popups()) >= 2, message='the page submenu did not open')
            d.key(*(['Down'] * steps + ['Return']))
            wait_until(lambda: not d.popups(), message='the page menu stayed open')

        # Away to 报价新闻 (quote list above the news, no charts), back to the
        # default page from the menu, then 起始页 (after 后退 闪电图 K线图).
        page_from_menu(2)
        wait_until(lambda: self.panel_titles(lumon, d)[0] is None, message='the page 报价新闻 did not open')
        d.save_png(os.path.join(world.dir, 'away.png'))
        for back in ('menu', 'start'):
            if back == 'menu':
                page_from_menu(0)
            else:
                lumon.tool_button(3)
            wait_until(lambda: all(self.panel_titles(lumon, d)),
                       message='the quote panels are missing after the way back (%s)' % back)
            wait_until(lambda: len(self.curve_rows(lumon, d)) >= max(3, len(curve) // 2),
                       message='the intraday curve is missing after the way back (%s)' % back)
            d.save_png(os.path.join(world.dir, 'back-%s.png' % back))

    def test_each_quote_panel_shows_its_charts_stock(self):
        world, lumon = self.logged_in()
        d = world.driver
        titles = wait_until(lambda: (lambda t: t if all(t) else None)(self.panel_titles(lumon, d)),
                            message='no quote panels on the default page')

        def pictures():
            upper, lower = self.panel_titles(lumon, d)
            return (self.panel_title_picture(lumon, d, upper or titles[0]),
                    self.panel_title_picture(lumon, d, lower or titles[1]))
        trend, kline = pictures()
        self.assertEqual(trend, kline, 'the two charts of the default page show one stock')

        # A stock chosen with the wizard in the K-line pane: its panel shows it.
        d.click(*self.kline_pane_point(lumon, d))
        lumon.choose('600004')
        wait_until(lambda: pictures()[1] != kline, message='the K-line chart\'s panel kept its stock')
        chosen = pictures()[1]
        d.save_png(os.path.join(world.dir, 'wizard-choice.png'))

        # A row of the list opened (a double click, as Enter on it): both linked
        # charts show the row's stock, and so do their panels.
        wizard = d.find_window(WIZARD, pid=lumon.pid)
        if wizard:
            d.activate(wizard)
            d.key('Escape')
            self.assertTrue(d.wait_gone(wizard, TIMEOUT))
        x, y, w, _ = d.window_rect(lumon.frame)
        d.click(x + w // 8, y + 135, double=True)  # the sixth row, 600000
        wait_until(lambda: (lambda p: p[0] == p[1] and p[0] not in (trend, chosen))(pictures()),
                   message='the quote panels do not both show the opened row\'s stock')
        d.save_png(os.path.join(world.dir, 'row-opened.png'))


if __name__ == '__main__':
    unittest.main()
