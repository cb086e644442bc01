#!/usr/bin/python3
"""End-to-end journeys through the charts and the quote list by real input:
capitals typed over the K-line chart call up the keyboard wizard, a drawn line
survives the chart's indicator changes, a text line's dialog outlives the chart's
move to the next stock of the quote cycle and its text goes to the stock where
the user clicked, the tick chart widens back over the earlier ticks in time
order, and a press on a row's code picks the contract that 买进 hands to the
order client."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import ORDER_LINE, WIZARD, EndToEndTest, OrderClient, settled, wait_menu, wait_menus_gone  # noqa: E402
from world import TIMEOUT, command_line, wait_until  # noqa: E402
from datasrv.answers import HISTORY  # noqa: E402
from test_terminal import highlighted_rows  # noqa: E402


# The demo theme's colours of the intraday chart: its grid, axis and day lines,
# and the labels of its time axis.
GRID = b'\x80\x00\x00'
AXIS_LABEL = b'\xc0\xc0\xc0'
# The labels of the minute trend's time axis on the default page, left to right:
# every half hour of the stock market's sessions (13:00 falls where 11:30 is).
SESSION_LABELS = ('09:30', '10:00', '10:30', '11:00', '11:30', '13:30', '14:00', '14:30', '15:00')


class IntradayChart:
    """The default page's intraday chart (the upper right of the page, left of its
    quote panel), read from the screen: the labels of its time axis and the day
    lines of its price pane. The labels are read by their pictures, learnt from
    the minute trend's axis, which labels every half hour of the session."""

    def __init__(self, d, frame):
        x, y, w, h = d.window_rect(frame)
        self.d = d
        self.area = (x + w // 2, y + 48, w * 2 // 5, h // 2)
        self.pictures = {}

    def read(self):
        """{'labels': [(x, picture or time)], 'days': [x of day lines], 'left':
        x of the plot's left axis, 'right': of its right axis}, the columns
        counted from the chart's left; None while no chart shows."""
        w, h, rgb = self.d.grab(self.area)
        rows = [[rgb[3 * (r * w + c):3 * (r * w + c) + 3] for c in range(w)] for r in range(h)]
        # The lines under the panes: two rows of the grid colour across the chart.
        counts = [row.count(GRID) for row in rows]
        widest = max(counts)
        if widest < w // 2:
            return None
        lines = [r for r in range(h) if counts[r] >= widest * 95 // 100]
        bottoms = [r for r in lines if r + 1 in lines and r - 1 not in lines and r + 2 not in lines]
        if len(bottoms) < 2:
            return None
        chart = [c for c in range(w) if rows[bottoms[0]][c] == GRID]
        left_edge, right_edge = chart[0], chart[-1]
        # The price pane: its axes and day lines run down the whole plot.
        upright = [sum(rows[r][c] == GRID for r in range(bottoms[0])) for c in range(w)]
        tallest = max(upright[left_edge + 2:right_edge - 1])
        tall = [c for c in range(left_edge + 2, right_edge - 1) if upright[c] >= tallest * 4 // 5]
        if tallest < 40 or len(tall) < 2:
            return None
        left, right = tall[0], tall[-1]
        days = [c for c in tall[1:-1] if c - 1 not in tall]
        # The time axis: the strip under the last pane's line.
        band = rows[bottoms[1] + 2:bottoms[1] + 18]
        inked = [c for c in range(left_edge, right_edge) if any(row[c] == AXIS_LABEL for row in band)]
        # The characters of a label stand at most 4 columns apart, labels at
        # least half a font height more.
        labels = []
        for c in inked:
            if labels and c - labels[-1][1] <= 5:
                labels[-1][1] = c
            else:
                labels.append([c, c])
        read = []
        for first, last in labels:
            picture = tuple(sum(1 << i for i, row in enumerate(band) if row[c] == AXIS_LABEL)
                            for c in range(first, last + 1))
            read.append((first - left_edge, self.pictures.get(picture, picture)))
        return {'labels': read, 'days': [c - left_edge for c in days], 'left': left - left_edge,
                'right': right - left_edge, 'axis': (self.area[0] + (left_edge + right_edge) // 2,
                                                     self.area[1] + bottoms[1] + 10)}

    def learn_labels(self):
        """The pictures of the time labels, from the minute trend's axis."""
        def session():
            seen = self.read()
            return seen if seen and len(seen['labels']) == len(SESSION_LABELS) else None
        seen = wait_until(session, message='the minute trend\'s axis does not label the session\'s half hours')
        self.pictures = {picture: text for (_, picture), text in zip(seen['labels'], SESSION_LABELS)}
        assert len(self.pictures) == len(SESSION_LABELS), 'two half hours of the axis look alike'


def text_lines(root):
    """The text lines of the installation's drawn-line file (CFG/linerec.dat):
    [(code, text)]; a record is 40 bytes, a text line's (kind 15) followed by its
    length (int32) and its GBK text."""
    folder = next((os.path.join(root, f) for f in os.listdir(root) if f.lower() == 'cfg'), None)
    name = folder and next((f for f in os.listdir(folder) if f.lower() == 'linerec.dat'), None)
    if not name:
        return []
    with open(os.path.join(folder, name), 'rb') as f:
        data = f.read()
    at, found = (8, []) if data[:4] == b'PSL1' else (0, [])
    while at + 40 <= len(data):
        code = data[at + 6:at + 18].split(b'\0')[0].decode('ascii', 'replace')
        kind = int.from_bytes(data[at + 18:at + 20], 'little')
        at += 40
        if kind == 15:
            if at + 4 > len(data):
                break
            n = int.from_bytes(data[at:at + 4], 'little')
            found.append((code, data[at + 4:at + 4 + n].decode('gbk', 'replace')))
            at += 4 + n
    return found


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
        menu = wait_menu(d, what='the chart\'s menu')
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

    def test_a_ranking_chosen_in_the_wizard_over_the_stock_chooser_takes_the_charts_place(self):
        world, lumon, d = self.desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        price = (x + w * 2 // 3, y + h * 2 // 3)
        d.click(*price)
        # 变更商品, the third item of the chart's menu (after 后退 and 变换画面).
        d.click(price[0], price[1], button=3)
        menu = wait_menu(d, what='the chart\'s menu')
        items = wait_until(lambda: (lambda found: found if len(found) >= 15 else None)(
            d.ink_lines(d.window_rect(menu))), message='the chart\'s menu has no items')
        top, bottom = items[2]
        mx, _, mw, _ = d.window_rect(menu)
        d.click(mx + mw // 3, (top + bottom) // 2)
        chooser = d.wait_window('选择商品', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(chooser)
        # 81 (上证A股's ranking, which the page does not show) typed over the
        # chooser: the wizard takes it, and its choice puts the ranking in the
        # chart's place, the chooser going with the chart it was opened for.
        d.type_text('8')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        d.type_text('1')
        d.key('Return')
        self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'Enter left the wizard')
        self.assertTrue(d.wait_gone(chooser, TIMEOUT), 'the chooser stayed without its chart')
        settled(lambda: d.grab(d.window_rect(lumon.frame)))
        self.shot(world, 'ranking-in-place.png')
        self.assertIsNone(lumon.proc.poll(), 'lumon ended when the wizard replaced the chart under its chooser')
        # The terminal goes on: the wizard again over the new pane.
        d.click(*price)
        d.type_text('6')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        lumon.dismiss_wizard()
        self.assertIsNone(lumon.proc.poll(), 'lumon ended')

    def test_a_text_line_typed_while_the_cycle_moves_the_chart_on_leaves_the_terminal_whole(self):
        world, lumon, d = self.desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        price = (x + w * 2 // 3, y + h * 2 // 3)
        d.click(*price)

        def history_asks():
            return world.data.log.find(lambda e: e.get('listener') == 'data' and e.get('type') == HISTORY)

        # 图表分析 > 联动: every pane of the page follows the quote list's row.
        lumon.menu_command(2, ['s'])
        wait_menus_gone(d)
        # 工具 > 循环报价, the fourth item from its foot: every 20 s the quote list pages on, and
        # the panes with it; the first step comes at once.
        asked = len(history_asks())
        lumon.menu_command(-2, ['Up'] * 4 + ['Return'])
        cycle = d.wait_window('循环报价时间设定', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(cycle)
        d.key('End', *['BackSpace'] * 6)
        d.type_text('20')
        d.key('Return')
        self.assertTrue(d.wait_gone(cycle, TIMEOUT), '开始循环 left the box')
        wait_until(lambda: len(history_asks()) > asked, message='the cycle\'s first step moved no chart')
        # 600000, whose day chart has its history, through the wizard. Whether
        # the terminal asks the data server about it depends on the hour (once
        # the market's new day has begun before its opening there is nothing
        # new to ask): the wizard going with the Enter is the choice made.
        d.click(*price)
        lumon.choose('600000', opened=lambda: d.find_window(WIZARD, pid=lumon.pid) is None)
        lumon.dismiss_wizard()
        d.click(*price)
        listed = wait_until(lambda: lumon.bars()[1], message='no tool bar')
        left, right, row = listed[7]
        d.click((left + right) // 2, row)
        box = d.wait_window('画线', pid=lumon.pid, timeout=TIMEOUT)
        # 文字: the third tool of the sixth row (client area 115 x 181).
        d.click_in(box, 64, -39)
        asked = len(history_asks())
        d.click(price[0] - 60, price[1] - 20)
        dialog = d.wait_window('请输入文字', pid=lumon.pid, timeout=TIMEOUT)
        self.shot(world, 'text-dialog.png')
        # The cycle's next step takes the chart to another stock under the
        # dialog; its lines, the one being placed among them, are let go.
        code = '600000'.encode().hex()
        wait_until(lambda: [e for e in history_asks()[asked:] if code not in e['hex']],
                   message='the cycle did not move the chart on under the dialog')
        self.shot(world, 'moved-on.png')
        d.activate(dialog)
        d.type_text('abc')
        d.key('Return')
        self.assertTrue(d.wait_gone(dialog, TIMEOUT), '确定 left the dialog')
        self.shot(world, 'after.png')
        self.assertIsNone(lumon.proc.poll(), 'lumon ended when the text came after its chart moved on')
        # The text went to the drawn lines of the stock where the user clicked,
        # which its chart shows whenever it shows that stock again.
        wait_until(lambda: ('600000', 'abc') in text_lines(world.root),
                   message=lambda: 'the text is not among the drawn lines of 600000: %r' % text_lines(world.root))
        # The terminal goes on: the cycle stopped (停止循环), the wizard over the chart.
        lumon.menu_command(-2, ['Up'] * 4 + ['Return'])
        cycle = d.wait_window('循环报价时间设定', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(cycle)
        d.key('Escape')
        self.assertTrue(d.wait_gone(cycle, TIMEOUT), 'Esc left the box')
        d.click(*price)
        d.type_text('6')
        d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        lumon.dismiss_wizard()
        self.assertIsNone(lumon.proc.poll(), 'lumon ended')

    def test_the_tick_chart_widens_back_over_the_earlier_ticks_in_time_order(self):
        world, lumon, d = self.desktop()
        chart = IntradayChart(d, lumon.frame)
        # The page's chart shows 上证指数's minute trend, whose axis teaches the
        # labels' pictures.
        chart.learn_labels()
        x, y, w, h = d.window_rect(lumon.frame)
        ax, ay, aw, ah = chart.area
        # 600000 (浦发银行), whose installation holds the day before's ticks,
        # chosen with the wizard over the chart and shown as its tick chart (the
        # chart's menu: 变换画面, 闪电图, with 分时图 left out in the minute trend).
        title = (x + w // 2, y + 60, w // 4, 24)
        d.click(ax + aw // 2, ay + ah // 3)
        # The title as the click left it: the choice is seen once it changes.
        before = settled(lambda: d.grab(title))
        lumon.choose('600000', opened=lambda: d.grab(title) != before)
        lumon.dismiss_wizard()

        def menu_at(point, *keys):
            d.click(*point, button=3)
            wait_menu(d, what='the chart\'s menu')
            d.key(*keys)
            wait_menus_gone(d, 'the chart\'s menu')

        def readable():
            seen = chart.read()
            return seen if seen and seen['labels'] and all(isinstance(t, str) for _, t in seen['labels']) else None

        def tick_chart():
            """The morning's ticks alone, up to the clock (about 10:30)."""
            seen = readable()
            return seen if seen and seen['labels'][0][1] == '09:30' and \
                {t for _, t in seen['labels']} <= {'09:30', '10:00', '10:30', '11:00'} else None

        def show_tick_chart():
            menu_at((ax + aw // 2, ay + ah // 3), 'Down', 'Down', 'Right', 'Down', 'Return')
            seen = wait_until(tick_chart, message='the tick chart of the morning did not show')
            # A press on the time axis gives the chart the keyboard and opens no
            # information column over the scale; Home sets the cursor at the first
            # tick shown, as the user did.
            d.click(*seen['axis'])
            d.key('Home')
            return seen

        def press(*keys):
            """What the chart shows once it has handled the keys: its menu opened
            and closed after them."""
            d.key(*keys)
            menu_at(first['axis'], 'Escape')
            return wait_until(readable, message='the chart shows no time axis it can be read by')

        def in_time_order(seen, after):
            """Times rise from left to right, and start again only after a day line."""
            stamps = [(sum(1 for day in seen['days'] if day < at), t) for at, t in seen['labels']]
            self.assertEqual(stamps, sorted(set(stamps)), 'after %s the axis reads %r, day lines at %r'
                             % (after, seen['labels'], seen['days']))

        def at_first_tick(seen):
            return seen['labels'][0][1] == '09:30' and seen['labels'][0][0] - seen['left'] <= 4

        first = show_tick_chart()
        self.shot(world, 'tick-chart.png')
        # Shift+Left at the first record: each press widens the window by half a
        # page over the day before's ticks, in time order, up to its first tick.
        shown = press('shift+Left')
        self.shot(world, 'tick-shift-1.png')
        in_time_order(shown, 'Shift+Left 1')
        # Half a page of the day before, then the morning: the day line halves the
        # plot (give or take the few deals that came in meanwhile).
        self.assertTrue(shown['days'], 'Shift+Left showed no earlier day: %r' % shown)
        self.assertLessEqual(abs(shown['days'][0] - (shown['left'] + shown['right']) / 2), 20,
                             'the day line after half a page of earlier ticks stands at %d in %d..%d'
                             % (shown['days'][0], shown['left'], shown['right']))
        self.assertIn('10:00', [t for at, t in shown['labels'] if at > shown['days'][0]],
                      'the morning left the window: %r' % shown)
        for n in range(2, 5):
            earlier = shown
            shown = press('shift+Left')
            self.shot(world, 'tick-shift-%d.png' % n)
            in_time_order(shown, 'Shift+Left %d' % n)
            if at_first_tick(earlier):
                self.assertEqual(shown, earlier, 'Shift+Left %d moved on from the first tick' % n)
            else:
                self.assertLess(shown['labels'][0][1], earlier['labels'][0][1],
                                'Shift+Left %d did not widen the window back: %r, then %r' % (n, earlier, shown))
        self.assertTrue(at_first_tick(shown), 'four Shift+Left did not reach the first tick: %r' % shown)
        for n in (1, 2):
            self.assertEqual(press('ctrl+Left'), shown, 'Ctrl+Left %d moved on from the first tick' % n)

        # The tick chart anew (分时图, then 闪电图): Ctrl+Left widens by a whole
        # page, the day before's last ticks filling it, then reaches the first.
        menu_at((ax + aw // 2, ay + ah // 3), 'Down', 'Down', 'Right', 'Down', 'Return')
        wait_until(lambda: (lambda seen: seen and len(seen['labels']) == len(SESSION_LABELS))(readable()),
                   message='the minute trend did not come back')
        first = show_tick_chart()
        shown = press('ctrl+Left')
        self.shot(world, 'tick-ctrl-1.png')
        in_time_order(shown, 'Ctrl+Left 1')
        # (Less the few deals that came in meanwhile.)
        self.assertTrue(all(day >= shown['right'] - 20 for day in shown['days']),
                        'a page of earlier ticks shows the morning too: %r' % shown)
        self.assertFalse(at_first_tick(shown), 'a page of earlier ticks is the whole day before: %r' % shown)
        earlier = shown
        shown = press('ctrl+Left')
        self.shot(world, 'tick-ctrl-2.png')
        in_time_order(shown, 'Ctrl+Left 2')
        self.assertTrue(at_first_tick(shown), 'two Ctrl+Left did not reach the first tick: %r, then %r'
                        % (earlier, shown))
        self.assertEqual(press('ctrl+Left'), shown, 'Ctrl+Left moved on from the first tick')
        self.assertEqual(press('shift+Left'), shown, 'Shift+Left moved on from the first tick')

        # Another stock with earlier ticks, 600036 (招商银行), chosen with the
        # wizard: it opens on its own morning, and Shift+Left widens it as the
        # first one.
        before = d.grab(title)
        lumon.choose('600036', opened=lambda: d.grab(title) != before)
        lumon.dismiss_wizard()
        first = wait_until(tick_chart, message='600036 did not open on its own morning')
        d.click(*first['axis'])
        d.key('Home')
        shown = press('shift+Left')
        self.shot(world, 'tick-other.png')
        in_time_order(shown, 'Shift+Left on 600036')
        self.assertTrue(shown['days'] and abs(shown['days'][0] - (shown['left'] + shown['right']) / 2) <= 20,
                        'Shift+Left on 600036 did not widen it by half a page: %r' % shown)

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
