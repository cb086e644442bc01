#!/usr/bin/python3
"""End-to-end journeys of a user at lumon on a desktop: a window manager places,
maximises and raises the windows, and the faults lived between the frame, its
panes, the other programs and the window manager. Real input only
(tools/lumodrive.py)."""

import json
import os
import signal
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import CHAT_CAPTION, WIZARD, EndToEndTest, Terminal, stacked_over, wait_menu, wait_menus_gone  # noqa: E402
from world import TIMEOUT, control, process_state, stand_still, wait_until  # noqa: E402
import procs  # noqa: E402  (tools/, on the path through world)


# The demo theme's colours of the intraday chart's price pane: its grid and
# axis lines, its price line, and the scale's labels above, at and below the
# previous close.
GRID = (128, 0, 0)
PRICE_LINE = (255, 255, 255)
RISE, FLAT, FALL = (255, 60, 60), (230, 230, 230), (0, 230, 0)


# A pane's command box: buttons of 16 x 14 pixels framed in one colour, at 3
# pixels from the pane's top and right edges; the maximise glyph has a bar
# along its top (x 3 to 12 at row 2), the restore glyph starts it at x 6.
BOX_W, BOX_H = 16, 14


def boxes(d, band):
    """The command-box buttons in the rows `band` (x, y, width, height) of the
    screen, as their top-left corners: a 16 x 14 frame of one colour whose
    inside differs from it at its centre."""
    w, h, rgb = d.grab(band)

    def at(x, y):
        i = 3 * (y * w + x)
        return rgb[i:i + 3]
    found = []
    for y in range(0, h - BOX_H + 1):
        for x in range(0, w - BOX_W + 1):
            c = at(x, y)
            if at(x + BOX_W - 1, y) != c or at(x, y + BOX_H - 1) != c or at(x + BOX_W - 1, y + BOX_H - 1) != c:
                continue
            if any(at(x + i, y) != c or at(x + i, y + BOX_H - 1) != c for i in range(BOX_W)):
                continue
            if any(at(x, y + j) != c or at(x + BOX_W - 1, y + j) != c for j in range(BOX_H)):
                continue
            # Its frame stands out from what lies beside it, and from its inside.
            if at(x + 1, y + 1) == c or at(x + BOX_W - 2, y + BOX_H - 2) == c:
                continue
            if x == 0 or x + BOX_W >= w or at(x - 1, y + 6) == c or at(x + BOX_W, y + 6) == c:
                continue
            found.append((band[0] + x, band[1] + y, c, at(x + 4, y + 2) == c))
    return found


class PricePane:
    """The price pane of the default page's intraday chart (the upper right of the
    page, left of its quote panel), read from the screen."""

    def __init__(self, d, frame):
        x, y, w, h = d.window_rect(frame)
        self.d = d
        self.area = (x + w // 2, y + 60, w * 2 // 5, h // 2 - 60)

    def read(self):
        """The plot's top and bottom rows, its left and right columns, the rows the
        price line takes and the labels' colours by row; None while no plot shows."""
        ax, ay, aw, ah = self.area
        w, h, rgb = self.d.grab(self.area)

        def colour(c, r):
            i = 3 * (r * w + c)
            return rgb[i], rgb[i + 1], rgb[i + 2]
        # The plot's axes: the columns of the longest upright runs of the grid
        # colour, after the chart's frame (which runs down every pane); the
        # left one starts at the plot's top and ends on the pane's separator,
        # whose upper row is the plot's foot.
        runs = []
        for c in range(w):
            best = (0, 0)
            r = 0
            while r < h:
                if colour(c, r) == GRID:
                    start = r
                    while r < h and colour(c, r) == GRID:
                        r += 1
                    best = max(best, (r - start, -start))
                r += 1
            runs.append((best[0], -best[1]))
        frame = max(length for length, _ in runs)
        axes = [length for length, _ in runs if length < frame * 4 // 5]
        if not axes or max(axes) < 40:
            return None
        longest = max(axes)
        columns = [c for c, (length, _) in enumerate(runs) if longest - 2 <= length <= longest]
        left, right = columns[0], columns[-1]
        top = runs[left][1]
        bottom = top + runs[left][0] - 1
        line = [r for r in range(max(top - 16, 0), min(bottom + 16, h))
                if any(colour(c, r) == PRICE_LINE for c in range(left + 1, right))]
        labels = {}
        for r in range(top, bottom + 1):
            for c in range(max(left - 44, 0), left - 1):
                if colour(c, r) in (RISE, FLAT, FALL):
                    labels.setdefault(r, colour(c, r))
        return {'top': top, 'bottom': bottom, 'line': line, 'labels': labels}

    def shown(self, what):
        """Waits until the pane shows a price line and `what` holds of it."""
        found = {}

        def check():
            seen = self.read()
            found['last'] = seen
            return seen and seen['line'] and what(seen)
        try:
            wait_until(check)
        except AssertionError as e:
            raise AssertionError('the price pane showed %r\n%s' % (found.get('last'), e)) from None
        return found['last']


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

    def test_each_panes_box_is_seen_and_maximises_and_restores_its_pane(self):
        """The box at the top right of each pane of the start page (the quote
        list, the intraday chart and the K-line chart): seen, clicked it
        maximises its pane (its box, now a restore button, moves to the page's
        right edge and the other panes' boxes go), and clicked again it
        restores the page."""
        world, lumon, d = self.desktop()
        lumon.dismiss_notices()
        x, y, w, h = d.window_rect(lumon.frame)

        def pane_boxes(top, bottom):
            # The rightmost button in the rows of each pane's top: a pane's own
            # box lies right of the charts' scroll arrows.
            found = [b for b in boxes(d, (x, top, w, bottom - top))]
            return found

        def page():
            """The panes' boxes: the rightmost of the left half and of the right
            half in the page's upper band, and the rightmost in the band of the
            lower right pane's top (found below the upper one's)."""
            upper = pane_boxes(y + 44, y + 90)
            left = [b for b in upper if b[0] < x + w // 2 - 8]
            right = [b for b in upper if b[0] >= x + w // 2 - 8]
            return left, right

        left, right = wait_until(lambda: (lambda p: p if p[0] and p[1] else None)(page()),
                                 message='the panes\' boxes are not seen: %r' % (page(),))
        self.shot(world, 'pane-boxes.png')
        # The lower right pane's box: in the right half, in the rows below the
        # upper chart, at the same column as the upper one's.
        column = right[-1][0]
        lower = wait_until(lambda: next((b for b in boxes(d, (column - 2, y + 90, BOX_W + 4, h - 90)) if b[3]), None),
                           message='the lower chart\'s box is not seen')
        for what, box in (('the quote list', left[-1]), ('the intraday chart', right[-1]), ('the K-line chart', lower)):
            with self.subTest(what):
                self.assertTrue(box[3], '%s: the box shows no maximise button' % what)
                d.click(box[0] + 8, box[1] + 7)
                # Maximised: the pane fills the page, its box at the top right
                # is a restore button, no other box in the left half.
                restore = wait_until(lambda: (lambda p: p[1][-1] if p[1] and not p[1][-1][3] and not p[0] else None)(
                    page()), message='%s: the box did not maximise the pane: %r' % (what, page()))
                self.shot(world, 'pane-maximised-%s.png' % what.split()[-1])
                d.click(restore[0] + 8, restore[1] + 7)
                wait_until(lambda: (lambda p: p[0] and p[1] and p[1][-1][3])(page()),
                           message='%s: the restore button did not restore the page: %r' % (what, page()))
                d.move(x + w // 5, y + h // 2)

    def test_the_exit_question_comes_and_stays_above_the_alarm_window(self):
        """预警 (the tool bar's) shows the alarm window, which stays on top; the
        frame's close box then asks 退出程序前,存储当前页面吗? above it, and a
        click on the alarm window leaves the question above it."""
        world, lumon, d = self.desktop()
        lumon.dismiss_notices()
        lumon.tool_button(10)
        alarms = d.wait_window('预警系统', pid=lumon.pid, timeout=TIMEOUT)
        d.close_window(lumon.frame)
        box = d.wait_window('另存页面', pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: stacked_over(d, box, alarms), message='the question came up under the alarm window')
        ax, ay, aw, ah = d.window_rect(alarms)
        bx, by, bw, bh = d.window_rect(box)
        # A point of the alarm window's list beside the question.
        at = (ax + 10, ay + 45) if not (bx <= ax + 10 < bx + bw and by <= ay + 45 < by + bh) else (ax + aw - 10, ay + 45)
        d.click(*at)
        self.assertTrue(stacked_over(d, box, alarms), 'a click on the alarm window covered the question')
        self.shot(world, 'exit-question-over-the-alarms.png')
        d.activate(box)
        d.key('Return')
        world.wait_ended(lumon.pid, what='the terminal')

    def test_support_brings_the_chat_window_to_the_front_active(self):
        world, lumon = self.logged_in()
        d = world.driver
        chat = self.chatdesk_of(world, lumon)

        def on_top_and_active():
            shown = d.windows()
            return shown and shown[-1].caption.startswith(CHAT_CAPTION) and d.has_focus(shown[-1])

        # 支持 (the tool bar's), first while the chat window is hidden, then
        # after the user went back to the terminal, which covers it, and again
        # while the chat client is too busy to answer the terminal: the window
        # is known to be shown all the same, and comes forward once the client
        # goes on (asked whether it was shown, a client that did not answer in
        # time was taken to be hidden, and a show left it behind). Last, with the
        # chat window minimised by its title bar's button: it is restored.
        for before in ('hidden', 'covered', 'covered, the chat client busy', 'minimised'):
            busy = before.endswith('busy')
            if busy:
                stand_still(chat)
            if before == 'minimised':
                d.minimize(d.find_window(CHAT_CAPTION, pid=chat, exact=False))
                # What the terminal reads of the chat window says so.
                handle = world.handle_of(chat, CHAT_CAPTION, prefix=True)
                wait_until(lambda: world.window_shown(handle) == 'minimised',
                           message='the chat window was not minimised: %r' % world.window_shown(handle))
            lumon.tool_button(-3)
            if busy:
                os.kill(chat, signal.SIGCONT)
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
            wait_menu(d, count=2, what='the page submenu')
            d.key(*(['Down'] * steps + ['Return']))
            wait_menus_gone(d, 'the page menu')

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
        lumon.dismiss_wizard()
        x, y, w, _ = d.window_rect(lumon.frame)
        d.click(x + w // 8, y + 135, double=True)  # the sixth row, 600000
        wait_until(lambda: (lambda p: p[0] == p[1] and p[0] not in (trend, chosen))(pictures()),
                   message='the quote panels do not both show the opened row\'s stock')
        d.save_png(os.path.join(world.dir, 'row-opened.png'))

    def test_the_intraday_charts_keep_their_lines_inside_their_scales(self):
        world = self.chat_world()
        # 600036's ticks have not come yet, and the market moves only when the
        # test moves it: the data server starts again without them, its walk
        # standing still. The server's own copy of the market, whose day it makes
        # by the walks it holds, loses 600036's walk and ticks too.
        world.data.stop()
        for folder in (world.root, os.path.join(world.root, 'server')):
            for ext in ('tik', 'tck'):
                os.remove(os.path.join(folder, 'data', 'sh', 'tick', '600036.' + ext))
        walks = os.path.join(world.root, 'server', 'walks.json')
        with open(walks, encoding='utf-8') as f:
            whole = json.load(f)
        whole['walks'] = [w for w in whole['walks'] if w['walk'].get('code') != '600036']
        with open(walks, 'w', encoding='utf-8') as f:
            json.dump(whole, f)
        world.data.again = world.data.again + ['--tick', '0']
        world.restart(world.data)
        lumon = Terminal(world)
        lumon.login()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        pane = PricePane(d, lumon.frame)

        def quote(code):
            """The server's quote of a stock of the first market: previous close,
            high, low and last price (in scale units), and volume."""
            record = bytes.fromhex(control(world.data, {'cmd': 'quote', 'market': 0, 'code': code,
                                                        'tick': False})['record'])
            return struct.unpack_from('<IIIII', record, 4) + struct.unpack_from('<f', record, 24)

        def deal(code, last):
            """A deal of 100 at `last` (the day's high or low when it leaves them),
            pushed to the terminal."""
            prev, _, high, low, _, volume = quote(code)
            control(world.data, {'cmd': 'quote', 'market': 0, 'code': code, 'last': last,
                                 'high': max(high, last), 'low': min(low, last) if low else last,
                                 'volume': volume + 100, 'last_volume': 100, 'tick': True, 'to': 'all'})

        # The intraday chart's title row, which names its stock.
        title = (x + w // 2, y + 48, w // 4, 24)

        def choose(code):
            """The stock chosen with the wizard, once the chart's title has
            changed; the wizard is then sent away."""
            before = d.grab(title)
            lumon.choose(code, opened=lambda: d.grab(title) != before)
            lumon.dismiss_wizard()

        def inside(seen):
            # A pixel of slack for the pens' widths.
            return seen['top'] - 2 <= min(seen['line']) and max(seen['line']) <= seen['bottom'] + 2

        # The futures list (商品期货, the fourth tab under the quote list), then
        # 600036 chosen with the wizard: the tick chart shows its snapshot, and
        # deals at that price draw a line that has not moved.
        d.click(x + 324, y + h - 31)
        choose('600036')
        last = quote('600036')[4]
        for _ in range(3):
            deal('600036', last)
        # Its price in the middle of its scale, not at the foot of a span of 100.
        pane.shown(lambda s: len(set(s['line'])) <= 3 and inside(s)
                          and abs((min(s['line']) - s['top']) - (s['bottom'] - max(s['line']))) <= 4)
        d.save_png(os.path.join(world.dir, 'tick-chart-unmoved.png'), pane.area)
        # Deals above and below: the axis spans the shown points.
        deal('600036', last * 103 // 100)
        deal('600036', last * 98 // 100)
        pane.shown(lambda s: inside(s) and min(s['line']) <= s['top'] + 2 and max(s['line']) >= s['bottom'] - 2)
        d.save_png(os.path.join(world.dir, 'tick-chart.png'), pane.area)

        # 600000 in the minute trend (the chart's menu: 变换画面, 分时图): the
        # scale is centred on the previous close, labelled above and below it
        # alike, and its line stays inside through deals that leave the day's
        # range.
        choose('600000')
        px, py, pw, ph = pane.area
        d.click(px + pw // 2, py + ph // 3, button=3)
        wait_menu(d, what='the chart menu')
        d.key('Down', 'Down', 'Right', 'Down', 'Return')
        prev = quote('600000')[0]

        def labels(s, colour):
            """The left axis's labels of a colour, as bands of rows."""
            rows = sorted(r for r, c in s['labels'].items() if c == colour)
            return [rows[i] for i in range(len(rows)) if i == 0 or rows[i] - rows[i - 1] > 2]

        def centred(s):
            # Rising labels above the middle, falling ones below, as many of
            # each; the previous close's own label in the middle.
            above, below, flat = labels(s, RISE), labels(s, FALL), labels(s, FLAT)
            middle = (s['top'] + s['bottom']) / 2
            return (inside(s) and above and len(above) == len(below) and max(above) < middle < min(below)
                    and len(flat) == 1 and abs(flat[0] + 3 - middle) <= 6)
        for step, price in enumerate((prev * 1035 // 1000, prev * 965 // 1000, prev * 1010 // 1000)):
            deal('600000', price)
            pane.shown(centred)
            d.save_png(os.path.join(world.dir, 'minute-trend-%d.png' % step), pane.area)


if __name__ == '__main__':
    unittest.main()
