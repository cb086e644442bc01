#!/usr/bin/python3
"""End-to-end journeys of typing, by real input: the terminal's text boxes keep
every character typed into them (no hot-key help, no keyboard wizard), codes
typed as fast as a scanner over a chart, a list and the stock choosers reach the
keyboard wizard whole before its Enter."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import EndToEndTest  # noqa: E402
from world import TIMEOUT, wait_until  # noqa: E402
import mkinstall  # noqa: E402

WIZARD = '智能键盘'
HOT_KEYS = '热键说明'
SWEEP_TEXT = 'ab cd 12.5'
# The demo's first market, whose stocks the wizard finds by their whole code.
CODES = [code for code, *_ in mkinstall.SH_STOCKS]
# Seconds between two keys: none at all (a scanner, xdotool without delay), a
# fast typist, and the pace at which characters used to get lost.
GAPS = (0.0, 0.005, 0.030)


class TypingTest(EndToEndTest):
    def setUp(self):
        self.codes = iter(CODES[1:])

    def no_box_opened(self, lumon):
        d = lumon.d
        self.assertIsNone(d.find_window(HOT_KEYS, pid=lumon.pid), 'a typed key opened the hot-key help')
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid), 'a typed key called up the keyboard wizard')

    def read_back(self, d):
        """The text of the box with the keyboard, as the user copies it out."""
        d.key('ctrl+a', 'ctrl+c')
        return wait_until(d.clipboard_text, message='the box gave nothing to the clipboard')

    def typed_into_box(self, lumon, text=SWEEP_TEXT):
        """Types `text` into the box that has the keyboard: the box holds it all,
        and neither the hot-key help nor the wizard came up."""
        d = lumon.d
        d.type_text(text)
        self.no_box_opened(lumon)
        self.assertEqual(self.read_back(d), text)
        self.no_box_opened(lumon)

    # -- the text boxes ----------------------------------------------------

    def news_page(self, lumon):
        """页面管理 > 导入页面 > 报价新闻: the quote list above the news; the screen
        point of the news pane's search box (its type box, left of 查找, at the
        top right of the pane)."""
        d = lumon.d
        lumon.menu_command(1, ['Down', 'Right'])
        wait_until(lambda: len(d.popups()) >= 2, message='the page submenu did not open')
        d.key('Down', 'Down', 'Return')
        wait_until(lambda: not d.popups(), message='the page menu stayed open')
        x, y, w, h = d.window_rect(lumon.frame)
        # The box is white on the pane's grey: the lowest white band of a strip
        # through it, below the page's middle.
        strip = (x + w - 120, y + h // 2, 40, h // 2 - 40)

        def box():
            width, height, rgb = d.grab(strip)
            rows = [r for r in range(height)
                    if all(rgb[3 * (r * width + c)] > 240 and rgb[3 * (r * width + c) + 1] > 240
                           and rgb[3 * (r * width + c) + 2] > 240 for c in range(width))]
            runs = []
            for r in rows:
                if runs and r == runs[-1][1] + 1:
                    runs[-1][1] = r
                else:
                    runs.append([r, r])
            runs = [run for run in runs if 10 <= run[1] - run[0] <= 24]
            return (x + w - 100, strip[1] + (runs[0][0] + runs[0][1]) // 2) if runs else None
        return wait_until(box, message='no search box in the news pane of 报价新闻')

    def test_the_news_search_box_keeps_every_character_typed(self):
        world, lumon = self.logged_in()
        d = world.driver
        at = self.news_page(lumon)
        d.click(*at)
        d.save_png(os.path.join(world.dir, 'news-page.png'))
        self.typed_into_box(lumon)
        d.save_png(os.path.join(world.dir, 'news-search-typed.png'))
        # A Chinese search text keeps its last character too.
        d.key('ctrl+a', 'BackSpace')
        self.typed_into_box(lumon, 'LME 铜价')

    def test_the_text_dialog_of_the_line_tools_keeps_every_character_typed(self):
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        # The K-line chart clicked adds 技术分析 and 画线 to the tool bar's
        # buttons (后退 闪电图 K线图 起始页 新闻 背景资料 技术分析 画线 ...).
        d.click(x + w // 4, y + 200)
        listed = wait_until(lambda: lumon.bars()[1], message='no tool bar')
        d.click(x + w * 2 // 3, y + h * 3 // 4)
        charted = wait_until(lambda: (lambda b: b if len(b) >= len(listed) + 2 else None)(lumon.bars()[1]),
                             message='the tool bar did not take the K-line chart\'s tools')
        left, right, row = charted[7]
        d.click((left + right) // 2, row)
        tools = d.wait_window('画线', pid=lumon.pid, timeout=TIMEOUT)
        # 文字 (the last button of the box's sixth row), then a point of the chart.
        d.click_in(tools, 52 + 12, 130 + 12)
        d.click(x + w * 2 // 3 - 60, y + h * 3 // 4 - 60)
        dialog = d.wait_window('请输入文字', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(dialog)
        self.typed_into_box(lumon)
        d.save_png(os.path.join(world.dir, 'text-dialog-typed.png'))
        d.key('Escape')
        self.assertTrue(d.wait_gone(dialog, TIMEOUT), 'the text dialog stayed open')

    # -- codes typed fast ---------------------------------------------------

    def typed_code(self, lumon, gap, activate=None):
        """A stock's whole code and Enter typed `gap` seconds apart over the
        window that has the keyboard: the wizard took that very stock."""
        code = next(self.codes)
        asked = len(lumon.asked_about(code))
        if activate:
            activate()
        lumon.d.type_quickly(code + '\n', gap)
        wait_until(lambda: len(lumon.asked_about(code)) > asked,
                   message='the code %s typed %g s a key did not reach the wizard whole' % (code, gap))
        wait_until(lambda: lumon.d.find_window(WIZARD, pid=lumon.pid) is None,
                   message='the wizard stayed after Enter')
        return code

    def test_codes_typed_fast_over_a_chart_and_a_list_reach_the_wizard_whole(self):
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        kline, quote_list = (x + w * 2 // 3, y + h * 3 // 4), (x + w // 4, y + 200)
        for gap in GAPS:
            for where in (kline, quote_list):
                self.typed_code(lumon, gap, lambda: d.click(*where))
        d.save_png(os.path.join(world.dir, 'codes-typed.png'))

    def test_capitals_typed_fast_after_caps_lock_reach_the_wizard(self):
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        d.click(x + w * 2 // 3, y + h * 3 // 4)
        d.key('Caps_Lock')
        try:
            d.type_quickly('wr', 0)
            wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
            wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
            d.save_png(os.path.join(world.dir, 'capitals.png'))
            self.assertEqual(self.read_back(d), 'WR')
            d.key('Escape')
            self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'the wizard stayed after Esc')
        finally:
            d.key('Caps_Lock')

    def test_codes_typed_fast_over_the_stock_choosers_reach_the_wizard_whole(self):
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        trend, price = (x + w * 2 // 3, y + h // 4), (x + w * 2 // 3, y + h * 3 // 4 - 80)

        def chooser(at, keys, caption):
            def open_it():
                d.click(*at)
                d.click(*at, button=3)
                wait_until(lambda: d.popups(), message='the chart menu did not open')
                d.key(*keys)
                self.choosers.append(d.wait_window(caption, pid=lumon.pid, timeout=TIMEOUT))
                d.activate(self.choosers[-1])
            return open_it

        self.choosers = []
        # 变更商品 of the intraday chart; 跨品种分析 of the K-line chart's price pane.
        change = chooser(trend, ['Down', 'Down', 'Down', 'Return'], '选择商品')
        cross = chooser(price, ['Up', 'Up', 'Up', 'Up', 'Return'], '跨品种分析选择')
        for gap in GAPS:
            for open_it in (change, cross):
                self.typed_code(lumon, gap, open_it)
                self.assertTrue(d.wait_gone(self.choosers[-1], TIMEOUT), 'the chooser did not take the stock')
        d.save_png(os.path.join(world.dir, 'chosen.png'))


if __name__ == '__main__':
    unittest.main()
