#!/usr/bin/python3
"""End-to-end journeys through the K-line chart and the quote list by real input:
capitals typed over the chart call up the keyboard wizard, a drawn line survives
the chart's indicator changes, and a press on a row's code picks the contract
that 买进 hands to the order client."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import ORDER_LINE, EndToEndTest, OrderClient  # noqa: E402
from world import TIMEOUT, command_line, wait_until  # noqa: E402
from test_terminal import highlighted_rows  # noqa: E402

WIZARD = '智能键盘'


class ChartTest(EndToEndTest):
    def typed_opens_wizard(self, lumon, at, keys):
        """Keys pressed over the chart after a click at `at`: the keyboard wizard,
        up and holding the keyboard."""
        d = lumon.d
        d.click(*at)
        keys()
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        return wizard

    def test_capitals_typed_over_the_k_line_chart_call_up_the_wizard(self):
        world, lumon, d = self.desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        chart = (x + w * 2 // 3, y + h * 3 // 4)
        d.click(*chart)
        self.shot(world, 'chart.png')
        for keys, name in ((lambda: d.type_text('KDJ'), 'kdj'), (lambda: d.key('shift+b'), 'shift-b')):
            wizard = self.typed_opens_wizard(lumon, chart, keys)
            self.shot(world, 'wizard-%s.png' % name)
            d.key('Escape')
            self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'Esc left the wizard')
        # Caps Lock on: small letters typed come as capitals.
        d.key('Caps_Lock')
        try:
            wizard = self.typed_opens_wizard(lumon, chart, lambda: d.type_text('boll'))
            self.shot(world, 'wizard-caps.png')
            d.key('Escape')
            self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'Esc left the wizard')
        finally:
            d.key('Caps_Lock')
        # BOLL chosen in the wizard goes into the chart's current pane.
        wizard = self.typed_opens_wizard(lumon, chart, lambda: d.type_text('BOLL'))
        d.key('Return')
        self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'Enter left the wizard')
        self.shot(world, 'chart-boll.png')

    def test_a_line_drawn_on_the_day_chart_survives_its_indicator_changes(self):
        world, lumon, d = self.desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        # The default page's K-line chart of 上证指数 fills the lower right; its
        # price pane is the upper part of it.
        price = (x + w * 2 // 3, y + h * 2 // 3)
        d.click(*price)
        listed = wait_until(lambda: lumon.bars()[1], message='no tool bar')
        # 画线 (after 后退 闪电图 K线图 起始页 新闻 背景资料 技术分析) opens the line tool box;
        # 两点线段 is the second tool of its first row.
        left, right, row = listed[7]
        d.click((left + right) // 2, row)
        box = d.wait_window('画线', pid=lumon.pid, timeout=TIMEOUT)
        self.shot(world, 'line-box.png')
        # Its client area (115 x 181) ends at the window's foot.
        d.click_in(box, 38, -169)
        # The segment: a click, a move, a click in the price pane.
        d.click(price[0] - 150, price[1] - 40)
        d.move(price[0] - 60, price[1] + 10)
        d.click(price[0] + 60, price[1] + 30)
        self.shot(world, 'segment.png')
        lines = os.path.join(world.root, 'CFG', 'linerec.dat')
        wait_until(lambda: os.path.exists(lines) and os.path.getsize(lines) >= 48,
                   message='the segment was not drawn and saved')
        # BAR chosen through the keyboard wizard replaces the price pane's indicator.
        d.click(*price)
        d.type_text('BAR')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        d.key('Return')
        self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'Enter left the wizard')
        self.shot(world, 'bar.png')
        self.assertIsNone(lumon.proc.poll(), 'lumon ended after BAR replaced the price pane')
        # 跨品种分析 (above 画线工具, 变换周期 and 除权状态 at the foot of the chart's
        # menu): the chooser opens on the chart's block; 浦发银行, its sixth
        # stock, is chosen and 确定 takes it.
        d.click(price[0], price[1], button=3)
        menu = wait_until(lambda: d.popups(), message='the chart\'s menu did not open')[0]
        items = wait_until(lambda: (lambda found: found if len(found) >= 15 else None)(
            d.ink_lines(d.window_rect(menu))), message='the chart\'s menu has no items')
        self.shot(world, 'menu.png')
        top, bottom = items[-4]
        mx, _, mw, _ = d.window_rect(menu)
        d.click(mx + mw // 3, (top + bottom) // 2)
        chooser = d.wait_window('跨品种分析选择', pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: len(d.ink_lines(d.window_rect(chooser))) > 3, message='the chooser shows nothing')
        self.shot(world, 'wrap-chooser.png')
        d.activate(chooser)
        d.click_in(chooser, 171, -321)
        d.key('Return')
        self.assertTrue(d.wait_gone(chooser, TIMEOUT), 'the chooser stayed')
        self.shot(world, 'wrap.png')
        # The chart goes on: the K-line again, through the wizard.
        d.click(*price)
        d.type_text('K')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        d.key('Escape')
        self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'Esc left the wizard')
        self.assertIsNone(lumon.proc.poll(), 'lumon ended')

    def test_a_press_on_a_contracts_code_picks_it_for_the_order_client(self):
        world, lumon, d = self.desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        # 商品期货, the fourth tab under the quote list: its first row, 沪铜01, is
        # current, and its band gives the rows' height.
        d.activate(lumon.frame)
        d.click(x + 324, y + h - 27)
        band = (x + 103, y + 40, 500, h - 80)
        first = wait_until(lambda: highlighted_rows(d, band), message='no current row in the quote list')
        pitch = first[1] - first[0]
        self.shot(world, 'futures.png')
        # 沪铜12, the twelfth row, pressed on its code (a fixed column).
        d.click(x + 46, first[0] + 11 * pitch + pitch // 2)
        wait_until(lambda: (lambda at: at and abs(at[0] - (first[0] + 11 * pitch)) <= 1)(highlighted_rows(d, band)),
                   message='the row pressed on its code did not become current')
        self.shot(world, 'futures-pressed.png')
        before = set(world.programs('consign'))
        lumon.buy()
        pid = wait_until(lambda: sorted(set(world.programs('consign')) - before),
                         message='买进 started no order client')[0]
        match = ORDER_LINE.fullmatch(command_line(pid)[1].decode())
        self.assertIsNotNone(match, command_line(pid))
        contract = match.group(1)
        self.assertTrue(contract.startswith('cu') and contract.endswith('12'),
                        '买进 handed over %s, not 沪铜12' % contract)
        OrderClient.log_in(d, pid=pid)

if __name__ == '__main__':
    unittest.main()
