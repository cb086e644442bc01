"""The market walk: the trading calendar and the made-up trading of every stock,
day by day and deal by deal, which the maker writes as history, ticks and
quotes."""

import dataclasses
import datetime

import demomarket

from .records import Bar, ExRights, History, Quote, Tick, _clock_word, _float32, _rng
from .markets import _count_advancers


HISTORY_DAYS = 300            # day bars, ending on the trading day before today
MIN5_DAYS = 5                 # days of 5-minute bars, the last of the day bars
MIN1_DAYS = 3                 # days of 1-minute bars, the last of the day bars
# The stocks with history when not every one has it, by market folder.
HISTORY_STOCKS = [('sh', '000001'), ('sh', '600000'), ('sh', '600036'), ('sh', '600519'),
                  ('shfe', 'cu0612'), ('shfe', 'cu0701'), ('shfe', 'al0701')]
# Ex-rights events per code: (trading days before today, on the Saturday of that
# day's week instead, the event's fields); a rights price is given as a percentage
# of the close before the event.
WEIGHT_EVENTS = {
    '600000': [(200, False, {'bonus': 30000, 'dividend': 50}),
               (40, False, {'dividend': 120})],
    '600036': [(250, False, {'conversion': 50000}),
               (100, True, {'rights': 20000, 'rights_price_percent': 80, 'dividend': 80})],
}
PRICE_MOVES = (-2, -1, -1, 0, 0, 0, 1, 1, 2)


def ymd_of(day):
    return day.year * 10000 + day.month * 100 + day.day


def date_of(ymd):
    return datetime.date(ymd // 10000, ymd // 100 % 100, ymd % 100)


def packed_datetime(ymd, hhmm=0):
    """PackedDateTime of a yyyymmdd date and an hhmm clock time."""
    return ((ymd // 10000) << 20 | (ymd // 100 % 100) << 16 | (ymd % 100) << 11
            | (hhmm // 100) << 6 | hhmm % 100)


def hhmm_of(clock):
    return clock // 60 * 100 + clock % 60


def clock_of(hhmm):
    return hhmm // 100 * 60 + hhmm % 100


def trading_days_before(today, count):
    """The `count` weekdays before `today`, oldest first."""
    days, day = [], date_of(today)
    while len(days) < count:
        day -= datetime.timedelta(days=1)
        if day.weekday() < 5:
            days.append(ymd_of(day))
    return days[::-1]


def ex_rights_price(price, event):
    """The reference price after an event: the value of the old holding, rights paid
    in and dividend paid out, spread over the new number of shares; never below 0."""
    value = 100000 * price + event.rights * event.rights_price - 10000 * event.dividend
    return max(0, value // (100000 + event.bonus + event.rights + event.conversion))


class _PriceWalk:
    """The made-up trading of one stock: day bars, and on the days with minute
    history deals from which the minute and day bars are made, each day starting
    from the previous close (adjusted on an ex-rights day)."""

    def __init__(self, rng, market, stock):
        self.rng = rng
        self.cls = market.classes[stock.class_index]
        self.turnover = market.market_type == 1
        self.kind = 'index' if self.cls.index_class else 'stock' if self.turnover else 'futures'
        self.tick = stock.tick
        self.divisor = stock.divisor
        self.scale = stock.volume_scale
        self.anchor = self.on_tick(stock.quote.prev_close)
        self.interest = 0 if self.turnover else rng.randint(20000, 120000)
        self.breadth = (sum(1 for s in market.stocks if s.class_index == 1)
                        if self.cls.index_class else 0)
        self.advances = self.breadth // 2
        self.declines = self.breadth - self.advances

    def on_tick(self, x):
        return max(self.tick, int(round(x / self.tick)) * self.tick)

    def limits(self, base):
        if self.kind == 'stock':
            return max(1, -(-base * 9 // 10)), base * 11 // 10
        if self.kind == 'futures':
            step = max(self.tick, base * 4 // 100 // self.tick * self.tick)
            return max(self.tick, base - step), base + step
        return 1, 0xFFFFFFFF

    def step_breadth(self):
        if self.breadth:
            self.advances = min(self.breadth, max(0, self.advances + self.rng.randint(-2, 2)))
            self.declines = min(self.breadth - self.advances,
                                max(0, self.declines + self.rng.randint(-2, 2)))
        return self.advances, self.declines

    def day_bar(self, date, base):
        """A day without minute history."""
        rng = self.rng
        low_limit, high_limit = self.limits(base)

        def clamp(x):
            return min(high_limit, max(low_limit, self.on_tick(x)))
        spread = 0.005 if self.kind == 'index' else 0.015
        drift = 0.08 * (self.anchor - base) / self.anchor
        open_ = clamp(base * (1 + rng.uniform(-spread, spread)))
        close = clamp(base * (1 + rng.uniform(-3 * spread, 3 * spread) + drift))
        high = max(open_, close, clamp(max(open_, close) * (1 + rng.uniform(0, spread))))
        low = min(open_, close, clamp(min(open_, close) * (1 - rng.uniform(0, spread))))
        if self.kind == 'stock':
            volume = self.scaled(rng.randint(2000, 40000) * 100, 100)
            amount = volume * (open_ + high + low + close) / 4 / self.divisor
        elif self.kind == 'index':
            volume = self.scaled(rng.randint(500, 3000) * 1000000, 1000)
            amount = volume * rng.uniform(6, 11)
        else:
            volume = rng.randint(3000, 60000)
            self.interest = max(1000, self.interest + rng.randint(-3000, 3000))
            amount = self.interest
        return Bar(date, 0, close, open_, high, low, volume, amount, *self.step_breadth())

    def scaled(self, volume, lot):
        """A volume drawn for the kind, at the stock's own level, in whole lots."""
        if self.scale == 1.0:
            return volume
        return max(lot, round(volume * self.scale / lot) * lot)

    def deals(self, date, base, minutes):
        """Deals of trading minutes 0 (the opening) to `minutes`, as
        [(trading minute, Tick, volume, amount)]; none when `minutes` < 0."""
        if minutes < 0:
            return []
        rng = self.rng
        low_limit, high_limit = self.limits(base)

        def clamp(x):
            return min(high_limit, max(low_limit, x))
        spread = 0.005 if self.kind == 'index' else 0.01
        price = clamp(self.on_tick(base * (1 + rng.uniform(-spread, spread))))
        unit = {'stock': max(1, base // 1000), 'index': max(1, base // 20000)}.get(self.kind, self.tick)
        out = []
        volume_sum, amount_sum = 0, 0.0

        def deal(minute, price, volume, side):
            nonlocal volume_sum, amount_sum
            if self.kind == 'stock':
                amount = volume * price / self.divisor
            elif self.kind == 'index':
                amount = volume * rng.uniform(6, 11)
            else:
                amount = 0.0
                self.interest = max(1000, self.interest + rng.randint(-volume, volume))
            volume_sum += volume
            amount_sum += amount
            tick = Tick(date, hhmm_of(self.cls.minute_clock(minute)), price, volume_sum,
                        amount_sum if self.turnover else self.interest, side)
            out.append((minute, tick, volume, amount))

        opening = {'stock': self.scaled(rng.randint(50, 600) * 100, 100),
                   'index': self.scaled(rng.randint(5000, 40000) * 1000, 1000),
                   'futures': rng.randint(50, 500)}[self.kind]
        deal(0, price, opening, 2)
        for minute in range(1, minutes + 1):
            count = rng.randint(1, 3) if self.kind == 'index' else rng.choice((0, 1, 1, 2, 2, 3))
            for _ in range(count):
                new = clamp(price + unit * rng.choice(PRICE_MOVES))
                side = 0 if new > price else 1 if new < price else rng.choice((0, 1, 2))
                price = new
                volume = {'stock': self.scaled(rng.randint(1, 80) * 100, 100),
                          'index': self.scaled(rng.randint(100, 4000) * 1000, 1000),
                          'futures': rng.randint(1, 40)}[self.kind]
                deal(minute, price, volume, side)
        return out

    def minute_bars(self, date, deals):
        """One bar per trading minute of the class: minute 0 holds the opening, a
        minute without deals repeats the previous close with no volume."""
        by_minute = {}
        for minute, tick, volume, amount in deals:
            by_minute.setdefault(minute, []).append((tick, volume, amount))
        bars = []
        close = deals[0][1].price
        interest = deals[0][1].amount
        for minute in range(self.cls.total_minutes()):
            hhmm = hhmm_of(self.cls.minute_clock(minute))
            group = by_minute.get(minute)
            if group:
                prices = [t.price for t, _, _ in group]
                close = prices[-1]
                interest = group[-1][0].amount
                bars.append(Bar(date, hhmm, close, prices[0], max(prices), min(prices),
                                sum(v for _, v, _ in group),
                                sum(a for _, _, a in group) if self.turnover else interest,
                                *self.step_breadth()))
            else:
                bars.append(Bar(date, hhmm, close, close, close, close, 0,
                                0.0 if self.turnover else interest, *self.step_breadth()))
        return bars

    def merge(self, bars, hhmm=None):
        """One bar of several: open of the first, close and counts of the last,
        volume summed, amount summed or (open interest) the last."""
        first, last = bars[0], bars[-1]
        return Bar(last.date, last.hhmm if hhmm is None else hhmm, last.close, first.open,
                   max(b.high for b in bars), min(b.low for b in bars),
                   sum(b.volume for b in bars),
                   sum(b.amount for b in bars) if self.turnover else last.amount,
                   last.advances, last.declines)

    def five_minute_bars(self, minute_bars):
        """Bars of five trading minutes; the first also holds the opening minute."""
        if any((end - start) % 5 for start, end in self.cls.sessions):
            raise ValueError('class %r has a session that is not a whole number of 5 minutes'
                             % self.cls.name)
        groups = [minute_bars[:6]] + [minute_bars[i:i + 5]
                                      for i in range(6, len(minute_bars), 5)]
        return [self.merge(g) for g in groups]


def _events(code, days):
    """The ex-rights events of a stock, dated within its day history."""
    events = []
    for back, weekend, fields in WEIGHT_EVENTS.get(code, []):
        day = date_of(days[-back])
        if weekend:
            day += datetime.timedelta(days=5 - day.weekday())
        events.append((ymd_of(day), dict(fields)))
    return sorted(events, key=lambda e: e[0])


def _history(seed, market, stock, days, today, now):
    """Day, 5-minute and 1-minute bars, the ticks of the day before and of today up
    to `now`, the ex-rights events; replaces the stock's quote by today's so far."""
    walk = _PriceWalk(_rng(seed, market.index, 10, stock.index), market, stock)
    pending = _events(stock.code, days) if market.market_type == 1 else []
    weights, day_bars, min5, min1, earlier = [], [], [], [], []
    price = walk.anchor
    previous = 0
    for n, date in enumerate(days):
        base = price
        while pending and previous < pending[0][0] <= date:
            event_date, fields = pending.pop(0)
            percent = fields.pop('rights_price_percent', None)
            if percent is not None:
                fields['rights_price'] = price * percent // 100
            event = ExRights(event_date, **fields)
            weights.append(event)
            base = ex_rights_price(base, event)
        if n >= len(days) - MIN5_DAYS:
            deals = walk.deals(date, base, walk.cls.total_minutes() - 1)
            minute_bars = walk.minute_bars(date, deals)
            bar = walk.merge(minute_bars, 0)
            min5 += walk.five_minute_bars(minute_bars)
            if n >= len(days) - MIN1_DAYS:
                min1 += minute_bars
            if n == len(days) - 1:
                earlier = [t for _, t, _, _ in deals]
        else:
            bar = walk.day_bar(date, base)
        day_bars.append(bar)
        price = bar.close
        previous = date
    sessions = walk.cls.sessions
    clock = clock_of(now)
    started = clock >= sessions[0][0]
    deals = walk.deals(today, price, walk.cls.elapsed_minutes(clock) if started else -1)
    stock.quote = _quote_so_far(walk, price, deals, min(clock, sessions[-1][1]),
                                stock.quote.counts)
    if deals and clock >= sessions[-1][1]:
        # The session has closed (the clock of a weekend shows the Friday after the
        # close): its bars are history, as a data server holds them after the close,
        # and agree with the quote and today's ticks.
        minute_bars = walk.minute_bars(today, deals)
        day_bars.append(walk.merge(minute_bars, 0))
        min5 += walk.five_minute_bars(minute_bars)
        min1 += minute_bars
    return History(market.index, stock.index, stock.code, day_bars, min5, min1,
                   [t for _, t, _, _ in deals], earlier, weights)


def _quote_so_far(walk, prev_close, deals, clock, counts):
    """The quote of a stock after today's deals: the day's open, range and last
    deal, cumulative volume and amount; a stock without deals has only its
    previous close."""
    rng = walk.rng
    empty = [(0, 0.0)] * 5
    time = _clock_word(clock // 60, clock % 60, 0)
    if not deals:
        return Quote(prev_close, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, time, empty, list(empty), 0,
                     counts)
    prices = [t.price for _, t, _, _ in deals]
    last = deals[-1][1]
    if walk.kind == 'index':
        bids, asks = empty, list(empty)
    else:
        top, lot = (2000, 100) if walk.kind == 'stock' else (200, 1)
        bids = [(max(0, last.price - k * walk.tick), _float32(rng.randint(1, top) * lot))
                for k in range(5)]
        asks = [(last.price + (k + 1) * walk.tick, _float32(rng.randint(1, top) * lot))
                for k in range(5)]
    return Quote(prev_close, prices[0], max(prices), min(prices), last.price,
                 _float32(last.volume), _float32(last.amount), _float32(deals[-1][2]), 0.0,
                 time, bids, asks, 0, counts)


def _histories(seed, markets, days, today, now, every=False):
    """The histories of HISTORY_STOCKS, or with `every` of every stock of every market
    (the demo's). The demo's futures contracts end their history on the previous
    closes the gateway knows them by: their walk starts where it then ends there."""
    out = []
    if every:
        chosen = [(market, stock) for market in markets for stock in market.stocks]
    else:
        by_folder = {m.directory: m for m in markets}
        chosen = [(by_folder[folder], next(s for s in by_folder[folder].stocks if s.code == code))
                  for folder, code in HISTORY_STOCKS]
    for market, stock in chosen:
        if market.directory != demomarket.MARKET_DIRECTORY:
            out.append(_history(seed, market, stock, days, today, now))
            continue
        target, quote = stock.quote.prev_close, stock.quote
        history = _history(seed, market, stock, days, today, now)
        close = history.days[len(days) - 1].close
        if close != target:
            tick = stock.tick
            stock.quote = dataclasses.replace(
                quote, prev_close=max(tick, round(target * target / close / tick) * tick))
            history = _history(seed, market, stock, days, today, now)
        out.append(history)
    for market in markets:
        if market.market_type == 1:
            _count_advancers(market)
    return out
