#!/usr/bin/python3
"""End-to-end journey through a trading morning by real input: a stock chosen
over the intraday chart while the market trades shows its day from the open,
its price moving minute by minute and a volume stick for each minute that
traded, though its tick file is gone and the real-time feed brings only the
deals from now on."""

import collections
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import EndToEndTest, Terminal, settled  # noqa: E402
from world import TRADING_DAY, wait_until  # noqa: E402
from test_charts import GRID, IntradayChart  # noqa: E402

# 招商银行, whose installation holds its deals of the morning up to the data
# server's clock (10:30).
CODE = '600036'


def day_lines(chart):
    """The default page's intraday chart as drawn: {'width': columns of the plot
    between its axes, 'sticks': the columns of the volume pane that hold a stick,
    'price': {column: rows of the price pane's day lines}}, columns counted from
    the left axis; None while no chart shows. Ink is what is neither the pane's
    background nor the grid's colour; the panes' title bands are left out."""
    seen = chart.read()
    if not seen:
        return None
    w, h, rgb = chart.d.grab(chart.area)
    rows = [[rgb[3 * (r * w + c):3 * (r * w + c) + 3] for c in range(w)] for r in range(h)]
    counts = [row.count(GRID) for row in rows]
    widest = max(counts)
    lines = [r for r in range(h) if counts[r] >= widest * 95 // 100]
    bottoms = [r for r in lines if r + 1 in lines and r - 1 not in lines and r + 2 not in lines]
    chart_columns = [c for c in range(w) if rows[bottoms[0]][c] == GRID]
    left = chart_columns[0] + seen['left']
    right = chart_columns[0] + seen['right']
    # Each pane's plot, below its title band, begins where its left axis does.
    axis = [r for r in range(h) if rows[r][left] == GRID]
    price_top = axis[0]
    volume_top = next(r for r in axis if r > bottoms[0] + 1)
    panes = {'price': range(price_top + 1, bottoms[0] - 1), 'volume': range(volume_top + 1, bottoms[1])}
    background = collections.Counter(rows[r][c] for r in panes['volume'] for c in range(left + 1, right)).most_common(1)[0][0]

    def ink(r, c):
        return rows[r][c] not in (background, GRID)

    sticks = [c - left for c in range(left + 1, right) if any(ink(r, c) for r in panes['volume'])]
    price = {c - left: [r for r in panes['price'] if ink(r, c)] for c in range(left + 1, right)}
    return {'width': right - left, 'sticks': sticks, 'price': price}


class TradingMorningTest(EndToEndTest):
    def test_a_stock_opened_while_the_market_trades_shows_its_day_from_the_open(self):
        # The programs' today is the installation's trading day: from the data
        # server's clock (10:30) the market trades.
        world = self.make_world(today=TRADING_DAY)
        # The stock's deals of the day are not at hand, as after a restart once
        # its tick file went.
        os.remove(os.path.join(world.root, 'data', 'sh', 'tick', CODE + '.tik'))
        lumon = Terminal(world)
        lumon.login()
        d = world.driver
        chart = IntradayChart(d, lumon.frame)
        # The page's chart shows 上证指数's minute trend.
        chart.learn_labels()
        ax, ay, aw, ah = chart.area
        x, y, w, _ = d.window_rect(lumon.frame)
        title = (x + w // 2, y + 60, w // 4, 24)
        d.click(ax + aw // 2, ay + ah // 3)
        before = settled(lambda: d.grab(title))
        lumon.choose(CODE, opened=lambda: d.grab(title) != before)
        lumon.dismiss_wizard()
        self.shot(world, 'chosen.png')
        # The terminal asks the data server for the stock's deals of the day.
        world.data.log.wait_for(lambda e: e.get('listener') == 'data' and e.get('type') == 20 and
                                CODE.encode().hex() in e.get('hex', ''), what='a request for the day\'s deals')

        def whole_day():
            seen = day_lines(chart)
            if not seen:
                return None
            # The minutes from 09:30 to about 10:30 fill the first quarter of the
            # plot: its first eighth holds sticks in many columns, and the price
            # line leaves the previous close there.
            eighth = seen['width'] // 8
            early = [c for c in seen['sticks'] if c <= eighth]
            rows = {r for c in range(1, eighth) for r in seen['price'].get(c, [])}
            return seen if len(early) >= eighth // 4 and len(rows) > 3 else None

        seen = wait_until(whole_day, message=lambda: 'the chart does not show the morning: %r' % (
            {k: v for k, v in (day_lines(chart) or {}).items() if k != 'price'},))
        self.shot(world, 'morning.png')
        self.assertLess(min(seen['sticks']), seen['width'] // 40, 'no stick at the open')


if __name__ == '__main__':
    unittest.main()
