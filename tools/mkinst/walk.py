"""The market walk: the trading calendar and the one rule that makes every deal of the
made-up market from its date and time of day.

Each trading day of a stock is its own: its close follows from the date alone (a sum of
smooth noises of the day number around the stock's own price, with its ex-rights events),
it opens from the day before's close, and its deals, drawn from the date, run from that
open through the day's high and low to its close. So the installation maker and the data
server, given the same date, make the same deals, an installation made on a later date
holds the same bars for the days it shares with an earlier one, and the deals up to a
time of day are the same whenever they are made."""

import datetime
import json
import math
import random
import zlib

import demomarket

from .records import Bar, ExRights, History, Quote, Tick, _clock_word, _float32, session_minute_clock
from .markets import DEFAULT_MONTHS, _count_advancers, month_code


HISTORY_DAYS = 300            # day bars, ending on the trading day before today
MIN5_DAYS = 5                 # days of 5-minute bars, the last of the day bars
MIN1_DAYS = 3                 # days of 1-minute bars, the last of the day bars
# The stocks with history when not every one has it, by market folder.
HISTORY_STOCKS = [('sh', '000001'), ('sh', '600000'), ('sh', '600036'), ('sh', '600519'),
                  ('shfe', 'cu0612'), ('shfe', 'cu0701'), ('shfe', 'al0701')]
# Ex-rights events per code, every year: (month and day, on the Saturday of that day's
# week instead, the event's fields); the event takes effect on the first trading day
# from its date; a rights price is given as a percentage of the close before the event.
WEIGHT_EVENTS = {
    '600000': [((6, 12), False, {'bonus': 10000, 'dividend': 50}),
               ((10, 16), False, {'dividend': 120})],
    '600036': [((1, 9), False, {'conversion': 20000}),
               ((7, 17), True, {'rights': 20000, 'rights_price_percent': 80, 'dividend': 80})],
}

# The exchanges' holidays: the lunar new year's day of each year, from which the Spring
# Festival's days off run (its eve and six days after), and the fixed holidays.
LUNAR_NEW_YEAR = {
    1990: (1, 27), 1991: (2, 15), 1992: (2, 4), 1993: (1, 23), 1994: (2, 10), 1995: (1, 31),
    1996: (2, 19), 1997: (2, 7), 1998: (1, 28), 1999: (2, 16), 2000: (2, 5), 2001: (1, 24),
    2002: (2, 12), 2003: (2, 1), 2004: (1, 22), 2005: (2, 9), 2006: (1, 29), 2007: (2, 18),
    2008: (2, 7), 2009: (1, 26), 2010: (2, 14), 2011: (2, 3), 2012: (1, 23), 2013: (2, 10),
    2014: (1, 31), 2015: (2, 19), 2016: (2, 8), 2017: (1, 28), 2018: (2, 16), 2019: (2, 5),
    2020: (1, 25), 2021: (2, 12), 2022: (2, 1), 2023: (1, 22), 2024: (2, 10), 2025: (1, 29),
    2026: (2, 17), 2027: (2, 6), 2028: (1, 26), 2029: (2, 13), 2030: (2, 3), 2031: (1, 23),
    2032: (2, 11), 2033: (1, 31), 2034: (2, 19), 2035: (2, 8), 2036: (1, 28), 2037: (2, 15),
    2038: (2, 4), 2039: (1, 24), 2040: (2, 12),
}
_holidays = {}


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


def holidays(year):
    """The weekdays of a year on which the exchanges are closed: New Year's Day (or the
    Monday after, when it falls on a weekend), the Spring Festival (its eve and the six days after the new year), the Labour Day week
    (three days from 2008), the National Day week."""
    days = _holidays.get(year)
    if days is None:
        new_year = datetime.date(year, 1, 1)
        days = {new_year}
        if new_year.weekday() >= 5:
            days.add(new_year + datetime.timedelta(days=7 - new_year.weekday()))
        if year in LUNAR_NEW_YEAR:
            first = datetime.date(year, *LUNAR_NEW_YEAR[year])
            days.update(first + datetime.timedelta(days=k) for k in range(-1, 7))
        days.update(datetime.date(year, 5, d) for d in range(1, 8 if year < 2008 else 4))
        days.update(datetime.date(year, 10, d) for d in range(1, 8))
        days = {d for d in days if d.year == year and d.weekday() < 5}
        _holidays[year] = days
    return days


def is_trading_day(day):
    """Whether the exchanges trade on a date: a weekday that is no holiday."""
    return day.weekday() < 5 and day not in holidays(day.year)


def trading_days_before(today, count):
    """The `count` trading days before `today`, oldest first."""
    days, day = [], date_of(today)
    while len(days) < count:
        day -= datetime.timedelta(days=1)
        if is_trading_day(day):
            days.append(ymd_of(day))
    return days[::-1]


def previous_trading_day(ymd):
    return trading_days_before(ymd, 1)[0]


def last_trading_day(day):
    """The trading day on or before a date (a datetime.date), as yyyymmdd."""
    while not is_trading_day(day):
        day -= datetime.timedelta(days=1)
    return ymd_of(day)


def ex_rights_price(price, event):
    """The reference price after an event: the value of the old holding, rights paid
    in and dividend paid out, spread over the new number of shares; never below 0."""
    value = 100000 * price + event.rights * event.rights_price - 10000 * event.dividend
    return max(0, value // (100000 + event.bonus + event.rights + event.conversion))


# The amplitudes of the noises whose sum is a price's logarithm, from the one of each
# day to those of about a year: the day's own noise gives the change from day to day,
# the longer ones the trends. Their sum stays within a few tenths of the stock's own
# price, and no day moves by more than about 4 % (indexes and futures less).
LEVEL_NOISE = (0.011, 0.006, 0.007, 0.009, 0.012, 0.016, 0.022, 0.03, 0.04, 0.05)
KIND_NOISE = {'stock': 1.0, 'index': 0.5, 'futures': 0.65}
INTEREST_NOISE = 0.8          # of the open interest, against a price's noise


def _hash(*words):
    """A number in [0, 1) from integers, the same everywhere (a 64-bit mixing)."""
    x = 0x9E3779B97F4A7C15
    for w in words:
        x = ((x ^ (w & 0xFFFFFFFFFFFFFFFF)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        x ^= x >> 31
        x = (x * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        x ^= x >> 29
    return x / 2.0 ** 64


def futures_weight(months_ahead):
    """How much a futures month trades against the most traded one: the delivery month
    little, the next months most, the far months less and less."""
    k = months_ahead % 12
    if k == 0:
        return 0.35
    if k <= 2:
        return (0.8, 1.0)[k - 1]
    return max(0.05, 0.9 * 0.7 ** (k - 3))


class Deal:
    """One deal: the second of the day it is made at, its trading minute, its tick record
    (cumulative volume and amount, or the open interest), its own volume and amount and
    its change of the open interest."""
    __slots__ = ('second', 'minute', 'tick', 'volume', 'amount', 'interest_change')

    def __init__(self, second, minute, tick, volume, amount, interest_change):
        self.second = second
        self.minute = minute
        self.tick = tick
        self.volume = volume
        self.amount = amount
        self.interest_change = interest_change


class Day:
    """What a trading day of a stock comes to: the price it opens from (the close before,
    after the ex-rights events of the day), open, high, low, close, volume, amount (in
    futures markets the open interest at the close) and the open interest before."""
    __slots__ = ('base', 'prev_close', 'open', 'high', 'low', 'close', 'volume', 'amount',
                 'interest_before', 'advances', 'declines', 'events')


class StockWalk:
    """The trading of one stock, day by day and deal by deal, from its date. Its values
    are plain (params()), so that the data server makes the same deals from them."""

    FIELDS = ('seed', 'market', 'code', 'noise', 'kind', 'anchor', 'tick', 'divisor', 'scale',
              'sessions', 'breadth', 'delivery')

    def __init__(self, seed, market, code, noise, kind, anchor, tick, divisor, scale, sessions,
                 breadth=0, delivery=None):
        self.seed = seed
        self.market = market          # the market's folder
        self.code = code
        self.noise = noise            # whose noises the price follows: the stock's own, the
                                      # market's for its indexes, the product's for futures
                                      # (in every market that lists it)
        self.kind = kind              # 'stock', 'index' or 'futures'
        self.anchor = anchor          # the stock's own price, about which it trades
        self.tick = tick
        self.divisor = divisor
        self.scale = scale            # how much it trades against others of its kind
        self.sessions = [tuple(s) for s in sessions]
        self.breadth = breadth        # an index's number of stocks
        self.delivery = tuple(delivery) if delivery else None  # futures: (year or 0, month)
        self.turnover = kind != 'futures'
        self.key = zlib.crc32(('%d:%s' % (seed, noise)).encode())
        self.own = zlib.crc32(('%d:%s:%s' % (seed, market, code)).encode())
        self.lot = {'stock': 100, 'index': 1000}.get(kind, 1)
        self.events = WEIGHT_EVENTS.get(code, []) if kind == 'stock' else []
        self._levels = {}
        self._days = {}

    @classmethod
    def of(cls, seed, market, stock):
        """The walk of a stock of the model."""
        tc = market.classes[stock.class_index]
        kind = 'index' if tc.index_class else 'stock' if market.market_type == 1 else 'futures'
        noise, delivery = '%s:%s' % (market.directory, stock.code), None
        if kind == 'index':
            noise = '%s:index' % market.directory
        elif kind == 'futures':
            letters = stock.code.rstrip('0123456789 ')
            digits = stock.code[len(letters):].strip()
            if letters:
                delivery = (2000 + int(digits[:2]), int(digits[2:4])) if len(digits) == 4 else None
            else:
                # The order bridge's 6-digit codes: product and delivery month.
                product = next((p for p in demomarket.PRODUCTS if p[0] == digits[:4]), None)
                letters = product[1] if product else digits[:4]
                delivery = (0, int(digits[4:6]))
            noise = 'futures:%s' % letters
        breadth = (sum(1 for s in market.stocks if not market.classes[s.class_index].index_class)
                   if kind == 'index' else 0)
        return cls(seed, market.directory, stock.code, noise, kind, stock.quote.prev_close,
                   stock.tick, stock.divisor, stock.volume_scale, tc.sessions, breadth, delivery)

    def params(self):
        return {name: getattr(self, name) for name in self.FIELDS}

    @classmethod
    def from_params(cls, p):
        return cls(*(p[name] for name in cls.FIELDS))

    # The sessions

    def total_minutes(self):
        return 1 + sum(end - start for start, end in self.sessions)

    def minute_clock(self, minute):
        """Clock minute at the end of trading minute `minute` (0: the first session's start)."""
        return session_minute_clock(self.sessions, minute)

    # Prices

    def on_tick(self, x):
        return max(self.tick, int(round(x / self.tick)) * self.tick)

    def limits(self, base):
        if self.kind == 'stock':
            return max(1, -(-base * 9 // 10)), base * 11 // 10
        if self.kind == 'futures':
            step = max(self.tick, base * 4 // 100 // self.tick * self.tick)
            return max(self.tick, base - step), base + step
        return 1, 0xFFFFFFFF

    def _noise(self, key, n, amplitudes):
        """The sum of smooth noises of day number n: noise k is drawn every 2^k days and
        runs straight in between."""
        total = 0.0
        for k, a in enumerate(amplitudes):
            j, f = n >> k, (n & ((1 << k) - 1)) / (1 << k)
            left = _hash(key, k, j)
            right = _hash(key, k, j + 1) if f else left
            total += a * (2 * (left + (right - left) * f) - 1)
        return total

    def _event_days(self, year):
        """[(the day the event takes effect, its record date, its fields)] of a year."""
        out = []
        for (month, day), weekend, fields in self.events:
            date = datetime.date(year, month, day)
            if weekend:
                date += datetime.timedelta(days=5 - date.weekday())
            effect = date + datetime.timedelta(days=1) if weekend else date
            while not is_trading_day(effect):
                effect += datetime.timedelta(days=1)
            out.append((ymd_of(effect), ymd_of(date), fields))
        return out

    def _ratio(self, fields):
        """How an event changes the price, at the stock's own price."""
        price = float(self.anchor)
        rights_price = price * fields.get('rights_price_percent', 0) / 100
        value = (100000 * price + fields.get('rights', 0) * rights_price
                 - 10000 * fields.get('dividend', 0))
        shares = 100000 + fields.get('bonus', 0) + fields.get('rights', 0) + fields.get('conversion', 0)
        return max(0.05, value / shares / price)

    def _events_level(self, ymd):
        """The events' part of the price's logarithm: each event lowers the price where it
        takes effect, and a steady rise of the same size over its year makes it good."""
        if not self.events:
            return 0.0
        year = ymd // 10000
        n = date_of(ymd).toordinal()
        total = 0.0
        for (effect, _, fields), (first, _, _) in zip(self._event_days(year), self._event_days(2000)):
            count = year - 2000 + (1 if ymd >= effect else 0)
            elapsed = (n - date_of(first).toordinal()) / 365.2425
            total += math.log(self._ratio(fields)) * (count - elapsed)
        return total

    def level(self, ymd):
        """The close of a trading day as its date alone decides it."""
        value = self._levels.get(ymd)
        if value is None:
            n = date_of(ymd).toordinal()
            amplitudes = [a * KIND_NOISE[self.kind] for a in LEVEL_NOISE]
            value = self.on_tick(self.anchor * math.exp(self._noise(self.key, n, amplitudes)
                                                        + self._events_level(ymd)))
            self._levels[ymd] = value
        return value

    def interest(self, ymd):
        """A futures contract's open interest at the close of a day."""
        n = date_of(ymd).toordinal()
        amplitudes = [a * INTEREST_NOISE for a in LEVEL_NOISE]
        weight = self.month_weight(ymd)
        return max(100, int(60000 * weight * math.exp(self._noise(self.own ^ 0x5A5A, n, amplitudes))))

    def month_weight(self, ymd):
        if self.kind != 'futures' or not self.delivery:
            return 1.0
        year, month = self.delivery
        ahead = month - ymd // 100 % 100
        if year:
            ahead += 12 * (year - ymd // 10000)
        return futures_weight(ahead)

    def events_on(self, ymd, prev):
        """The events that take effect on a trading day after `prev`: [(record date, fields)]."""
        out = []
        for year in {prev // 10000, ymd // 10000}:
            out += [(date, fields) for effect, date, fields in self._event_days(year)
                    if prev < effect <= ymd]
        return sorted(out, key=lambda e: e[0])

    def scaled(self, volume, lot):
        """A volume drawn for the kind, at the stock's own level, in whole lots."""
        return max(lot, round(volume * self.scale / lot) * lot)

    def day(self, ymd):
        """The day's values, from its date."""
        found = self._days.get(ymd)
        if found is not None:
            return found
        d = Day()
        prev = previous_trading_day(ymd)
        d.prev_close = self.level(prev)
        d.base = d.prev_close
        d.events = []
        for date, fields in self.events_on(ymd, prev):
            fields = dict(fields)
            percent = fields.pop('rights_price_percent', None)
            if percent is not None:
                fields['rights_price'] = d.base * percent // 100
            event = ExRights(date, **fields)
            d.events.append(event)
            d.base = ex_rights_price(d.base, event)
        rng = random.Random('%d:%d:day' % (self.key if self.kind == 'index' else self.own, ymd))
        low_limit, high_limit = self.limits(d.base)

        def clamp(x):
            return min(high_limit, max(low_limit, self.on_tick(x)))
        gap = 0.003 if self.kind == 'index' else 0.006
        spread = {'stock': 0.012, 'index': 0.006, 'futures': 0.008}[self.kind]
        d.open = clamp(d.base * (1 + rng.uniform(-gap, gap)))
        d.close = clamp(self.level(ymd))
        top, bottom = max(d.open, d.close), min(d.open, d.close)
        d.high = max(top, clamp(top * (1 + rng.uniform(0.15, 1) * spread)))
        d.low = min(bottom, clamp(bottom * (1 - rng.uniform(0.15, 1) * spread)))
        # A volume of its own for each stock, drawn from its own day (an index's too).
        vrng = random.Random('%d:%d:volume' % (self.own, ymd))
        d.interest_before = 0
        if self.kind == 'stock':
            d.volume = self.scaled(vrng.randint(2000, 40000) * 100, 100)
            d.amount = d.volume * (d.open + d.high + d.low + d.close) / 4 / self.divisor
        elif self.kind == 'index':
            d.volume = self.scaled(vrng.randint(500, 3000) * 1000000, 1000)
            d.amount = d.volume * vrng.uniform(6, 11)
        else:
            weight = self.month_weight(ymd)
            d.volume = max(20, round(vrng.randint(3000, 30000) * weight))
            d.interest_before = self.interest(prev)
            d.amount = self.interest(ymd)
            change = d.amount - d.interest_before
            # Every lot of a deal opens or closes one: the interest moves by at most the
            # volume, and by as much as the volume modulo 2.
            if abs(change) > d.volume:
                d.volume = abs(change)
            if (d.volume - change) % 2:
                d.volume += 1
        if self.breadth:
            d.advances = int(self.breadth * rng.uniform(0.25, 0.75))
            d.declines = int((self.breadth - d.advances) * rng.uniform(0.6, 1.0))
        else:
            d.advances = d.declines = 0
        self._days[ymd] = d
        return d

    def day_bar(self, ymd):
        """The day bar of a trading day."""
        d = self.day(ymd)
        return Bar(ymd, 0, d.close, d.open, d.high, d.low, d.volume, d.amount,
                   d.advances, d.declines)

    def _path(self, rng, count, d):
        """Prices of `count` deals from the open through the day's high and low (in an
        order of the day's own) to the close."""
        if count < 4 or d.high == d.low:
            return [d.open] * (count - 1) + [d.close]
        i_high, i_low = rng.sample(range(1, count - 1), 2)
        points = sorted([(0, d.open), (i_high, d.high), (i_low, d.low), (count - 1, d.close)])
        sigma = (d.high - d.low) / math.sqrt(count) * 0.8
        prices = [d.open]
        for (a, pa), (b, pb) in zip(points, points[1:]):
            steps = [rng.gauss(0, sigma) for _ in range(b - a)]
            walk, total = [], 0.0
            for s in steps:
                total += s
                walk.append(total)
            for i in range(1, b - a + 1):
                # The deals go on from the price between the bid and the ask: a tick
                # up or down of the path, or on it.
                x = pa + walk[i - 1] - i / (b - a) * (total - (pb - pa))
                x += self.tick * rng.choice((-1, 0, 1))
                prices.append(pb if i == b - a else
                              min(d.high, max(d.low, self.on_tick(x))))
        return prices

    def deals(self, ymd):
        """Every deal of a trading day, in order: [Deal]."""
        d = self.day(ymd)
        rng = random.Random('%d:%d:deals' % (self.key if self.kind == 'index' else self.own, ymd))
        own = random.Random('%d:%d:lots' % (self.own, ymd))
        minutes = self.total_minutes()
        counts = [1] + [rng.randint(1, 3) if self.kind == 'index' else rng.choice((0, 1, 1, 2, 2, 3))
                        for _ in range(1, minutes)]
        counts[-1] = max(counts[-1], 1)
        n = sum(counts)
        prices = self._path(rng, n, d)
        # Volumes: the opening more than a deal of the day, all in whole lots, summing to
        # the day's volume.
        raw = [own.uniform(8, 30)] + [own.uniform(0.3, 1.6) ** 2 for _ in range(n - 1)]
        share = d.volume / sum(raw)
        volumes = [max(self.lot, round(r * share / self.lot) * self.lot) for r in raw]
        rest = d.volume - sum(volumes)
        order = sorted(range(n), key=lambda i: -volumes[i])
        k = 0
        while rest and k < 4 * n:
            i = order[k % n]
            change = rest if rest > 0 else -min(-rest, volumes[i] - self.lot)
            volumes[i] += change
            rest -= change
            k += 1
        # Amounts: each deal's own, made to sum to the day's.
        if self.kind == 'stock':
            amounts = [v * p / self.divisor for v, p in zip(volumes, prices)]
        elif self.kind == 'index':
            amounts = [v * own.uniform(6, 11) for v in volumes]
        else:
            amounts = [0.0] * n
        if self.turnover:
            ratio = d.amount / max(1e-9, sum(amounts))
            amounts = [a * ratio for a in amounts]
        changes = self._interest_changes(own, volumes, d) if self.kind == 'futures' else [0] * n
        out = []
        volume_sum, amount_sum, interest = 0, 0.0, d.interest_before
        price_before = d.prev_close
        i = 0
        for minute, count in enumerate(counts):
            clock = self.minute_clock(minute)
            if minute == 0:
                seconds = [clock * 60]
            else:
                seconds = sorted(rng.sample(range(1, 60), count))
                seconds = [(clock - 1) * 60 + s for s in seconds]
            for second in seconds:
                price = prices[i]
                side = 0 if price > price_before else 1 if price < price_before else rng.choice((0, 1, 2))
                if minute == 0:
                    side = 2
                price_before = price
                volume_sum += volumes[i]
                amount_sum += amounts[i]
                interest += changes[i]
                tick = Tick(ymd, hhmm_of(clock), price, volume_sum,
                            amount_sum if self.turnover else interest, side)
                out.append(Deal(second, minute, tick, volumes[i], amounts[i], changes[i]))
                i += 1
        return out

    @staticmethod
    def _interest_changes(rng, volumes, d):
        """Each deal's change of the open interest: every lot opens or closes one, so a
        deal changes it by at most its volume and by as much as its volume modulo 2; the
        changes run from the interest before to the day's."""
        target = d.amount - d.interest_before
        total_volume = sum(volumes)
        changes, done, seen = [], 0, 0
        for v in volumes:
            seen += v
            want = target * seen / total_volume + rng.uniform(-0.3, 0.3) * v - done
            c = max(-v, min(v, int(round(want))))
            if (c - v) % 2:
                c += 1 if c < v else -1
            changes.append(c)
            done += c
        rest = target - done
        for i in range(len(volumes) - 1, -1, -1):
            if not rest:
                break
            room = (volumes[i] - changes[i]) if rest > 0 else (changes[i] + volumes[i])
            step = min(abs(rest), room) // 2 * 2
            changes[i] += step if rest > 0 else -step
            rest -= step if rest > 0 else -step
        return changes

    # Bars of deals

    def breadth_of_minutes(self, ymd, count, d):
        """An index's advancers and decliners through a day's minutes, ending at the day's."""
        if not self.breadth:
            return [(0, 0)] * count
        rng = random.Random('%d:%d:breadth' % (self.key, ymd))
        advances, declines = self.breadth // 2, self.breadth - self.breadth // 2
        out = []
        for _ in range(count - 1):
            advances = min(self.breadth, max(0, advances + rng.randint(-2, 2)))
            declines = min(self.breadth - advances, max(0, declines + rng.randint(-2, 2)))
            out.append((advances, declines))
        return out + [(d.advances, d.declines)]

    def minute_bars(self, ymd, deals):
        """One bar per trading minute: minute 0 holds the opening, a minute without deals
        repeats the previous close with no volume."""
        by_minute = {}
        for deal in deals:
            by_minute.setdefault(deal.minute, []).append(deal)
        minutes = self.total_minutes()
        breadth = self.breadth_of_minutes(ymd, minutes, self.day(ymd))
        bars = []
        close = deals[0].tick.price
        interest = deals[0].tick.amount
        for minute in range(minutes):
            hhmm = hhmm_of(self.minute_clock(minute))
            group = by_minute.get(minute)
            if group:
                prices = [g.tick.price for g in group]
                close = prices[-1]
                interest = group[-1].tick.amount
                bars.append(Bar(ymd, hhmm, close, prices[0], max(prices), min(prices),
                                sum(g.volume for g in group),
                                sum(g.amount for g in group) if self.turnover else interest,
                                *breadth[minute]))
            else:
                bars.append(Bar(ymd, hhmm, close, close, close, close, 0,
                                0.0 if self.turnover else interest, *breadth[minute]))
        return bars

    def day_bar_of(self, ymd, minute_bars):
        """The day bar of a day's minute bars: the same bar day_bar() gives (its amount
        the day's, not a sum that may differ in the last digits)."""
        bar = self.merge(minute_bars, 0)
        bar.amount = self.day(ymd).amount
        return bar

    def merge(self, bars, hhmm=None):
        """One bar of several: open of the first, close and counts of the last, volume
        summed, amount summed or (open interest) the last."""
        first, last = bars[0], bars[-1]
        return Bar(last.date, last.hhmm if hhmm is None else hhmm, last.close, first.open,
                   max(b.high for b in bars), min(b.low for b in bars),
                   sum(b.volume for b in bars),
                   sum(b.amount for b in bars) if self.turnover else last.amount,
                   last.advances, last.declines)

    def five_minute_bars(self, minute_bars):
        """Bars of five trading minutes; the first also holds the opening minute."""
        if any((end - start) % 5 for start, end in self.sessions):
            raise ValueError('%s has a session that is not a whole number of 5 minutes' % self.code)
        groups = [minute_bars[:6]] + [minute_bars[i:i + 5] for i in range(6, len(minute_bars), 5)]
        return [self.merge(g) for g in groups]

    # The quote

    def quote(self, ymd, deals, second):
        """The quote at a second of the day after these deals (those made by then): the
        day's open, range and last deal, cumulative volume and amount, five bid and ask
        levels; before the first deal every price is the previous close."""
        d = self.day(ymd)
        clock = min(second // 60, self.sessions[-1][1])
        time = _clock_word(clock // 60, clock % 60, 0)
        empty = [(0, 0.0)] * 5
        if not deals:
            interest = 0.0 if self.turnover else float(d.interest_before)
            return Quote(d.prev_close, d.prev_close, d.prev_close, d.prev_close, d.prev_close,
                         0.0, interest, 0.0, 0.0, time, empty, list(empty), 0)
        prices = [x.tick.price for x in deals]
        last = deals[-1].tick
        if self.kind == 'index':
            bids, asks = empty, list(empty)
        else:
            rng = random.Random('%d:%d:%d:book' % (self.own, ymd, len(deals)))
            bids, asks = self.book(rng, last.price)
        return Quote(d.prev_close, prices[0], max(prices), min(prices), last.price,
                     _float32(last.volume), _float32(last.amount), _float32(deals[-1].volume),
                     0.0, time, bids, asks, 0)

    def book(self, rng, price):
        """Five bid levels from the last price down, five ask levels above it, with sizes
        of the kind (lots of 100 shares for stocks, contracts for futures)."""
        top, lot = (2000, 100) if self.kind == 'stock' else (200, 1)
        bids = [(max(0, price - k * self.tick), _float32(rng.randint(1, top) * lot)) for k in range(5)]
        asks = [(price + (k + 1) * self.tick, _float32(rng.randint(1, top) * lot)) for k in range(5)]
        return bids, asks


def deals_until(deals, second):
    """The deals made by a second of the day."""
    return [x for x in deals if x.second <= second]


def _history(seed, market, stock, days, today, now):
    """Day, 5-minute and 1-minute bars, the ticks of the day before and of today up
    to `now`, the ex-rights events; replaces the stock's quote by today's so far.
    Returns the history and the stock's walk."""
    walk = StockWalk.of(seed, market, stock)
    weights, day_bars, min5, min1, earlier = [], [], [], [], []
    for n, date in enumerate(days):
        if n:
            weights += walk.day(date).events
        if n >= len(days) - MIN5_DAYS:
            deals = walk.deals(date)
            minute_bars = walk.minute_bars(date, deals)
            bar = walk.day_bar_of(date, minute_bars)
            min5 += walk.five_minute_bars(minute_bars)
            if n >= len(days) - MIN1_DAYS:
                min1 += minute_bars
            if n == len(days) - 1:
                earlier = [x.tick for x in deals]
        else:
            bar = walk.day_bar(date)
        day_bars.append(bar)
    clock = clock_of(now)
    whole = walk.deals(today)
    deals = deals_until(whole, clock * 60)
    counts = stock.quote.counts
    stock.quote = walk.quote(today, deals, clock * 60)
    stock.quote.counts = counts
    if deals and clock >= walk.sessions[-1][1]:
        # The session has closed (the clock of a weekend shows the Friday after the
        # close): its bars are history, as a data server holds them after the close,
        # and agree with the quote and today's ticks.
        weights += walk.day(today).events
        minute_bars = walk.minute_bars(today, deals)
        day_bars.append(walk.day_bar_of(today, minute_bars))
        min5 += walk.five_minute_bars(minute_bars)
        min1 += minute_bars
    history = History(market.index, stock.index, stock.code, day_bars, min5, min1,
                      [x.tick for x in deals], earlier, weights)
    return history, walk


def _histories(seed, markets, days, today, now, every=False, months=DEFAULT_MONTHS):
    """The histories of HISTORY_STOCKS (the Shanghai futures of `months`), or with
    `every` of every stock of every market (the demo's), and the walks of those stocks."""
    if every:
        chosen = [(market, stock) for market in markets for stock in market.stocks]
    else:
        by_folder = {m.directory: m for m in markets}
        chosen = [(by_folder[folder], next(s for s in by_folder[folder].stocks
                                           if s.code == month_code(code, months)))
                  for folder, code in HISTORY_STOCKS]
    histories, walks = [], []
    for market, stock in chosen:
        history, walk = _history(seed, market, stock, days, today, now)
        histories.append(history)
        walks.append((market.index, stock.index, walk))
    for market in markets:
        if market.market_type == 1:
            _count_advancers(market)
    return histories, walks


def walks_json(model):
    """The walks of the stocks with history, for the data server: JSON text."""
    return json.dumps({
        'today': model.trading_date, 'now': model.now,
        'walks': [{'market': m, 'stock': s, 'walk': w.params()} for m, s, w in model.walks],
    }, ensure_ascii=False, separators=(',', ':'))
