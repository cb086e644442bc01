"""The JSON account of everything written, for tests that check what the
programs read against what was written."""

import datetime

from .records import (ALARM_BEEP, ALARM_WINDOW, FORMULA_STYLES, LIMIT_OFF, REGISTRY_SECTION,
    USED_PERIODS, _float32)
from .walk import MIN1_DAYS, MIN5_DAYS, clock_of, date_of, packed_datetime, ymd_of
from .content import PARAM_INPUT_LENGTH
from .files import formula_lines, news_file_name
from .registry import installation_path


def describe_quote(quote):
    out = {'prev_close': quote.prev_close, 'open': quote.open, 'high': quote.high,
           'low': quote.low, 'last': quote.last, 'volume': quote.volume,
           'amount': quote.amount, 'last_volume': quote.last_volume,
           'fast_change': quote.fast_change, 'time': quote.time,
           'bids': [list(b) for b in quote.bids], 'asks': [list(a) for a in quote.asks],
           'settlement': quote.settlement}
    if quote.counts is not None:
        out['counts'] = dict(zip(('total', 'advancers', 'decliners'), quote.counts))
        out['bids'][0] = None
    return out


BAR_FIELDS = ['packed', 'yyyymmdd', 'hhmm', 'close', 'open', 'high', 'low', 'volume', 'amount',
              'advances', 'declines']
TICK_FIELDS = ['packed', 'yyyymmdd', 'hhmm', 'price', 'volume', 'amount', 'side']
WEIGHT_FIELDS = ['packed', 'yyyymmdd', 'bonus', 'rights', 'rights_price', 'dividend', 'conversion']


def describe_bars(bars):
    return [[packed_datetime(b.date, b.hhmm), b.date, b.hhmm, b.close, b.open, b.high, b.low,
             _float32(b.volume), _float32(b.amount), b.advances, b.declines] for b in bars]


def describe_ticks(ticks):
    return [[packed_datetime(t.date, t.hhmm), t.date, t.hhmm, t.price, _float32(t.volume),
             _float32(t.amount), t.side] for t in ticks]


def describe_history(model, h):
    directory = model.markets[h.market].directory
    cls = model.markets[h.market].classes[model.markets[h.market].stocks[h.stock].class_index]

    def rel(folder, extension):
        return 'data/%s/%s/%s.%s' % (directory, folder, h.code, extension)
    return {
        'market': h.market, 'stock': h.stock, 'code': h.code,
        'day': {'file': rel('day', 'day'), 'bars': describe_bars(h.days)},
        'min5': {'file': rel('min', 'min'), 'bars_per_day': (cls.total_minutes() - 1) // 5,
                 'bars': describe_bars(h.min5)},
        'min1': {'file': rel('min1', 'm1'), 'bars_per_day': cls.total_minutes(),
                 'bars': describe_bars(h.min1)},
        'ticks': {'file': rel('tick', 'tik'), 'records': describe_ticks(h.ticks)},
        'tick_history': {'file': rel('tick', 'tck'), 'earlier_count': len(h.earlier_ticks),
                         'earlier': describe_ticks(h.earlier_ticks)},
        'weights': {'file': rel('weight', 'wgt') if h.weights else None,
                    'records': [[packed_datetime(e.date), e.date, e.bonus, e.rights,
                                 e.rights_price, e.dividend, e.conversion] for e in h.weights]},
    }


def describe_calendar(days):
    """Facts of the day history that period grouping depends on."""
    dates = [date_of(d) for d in days]
    present = set(days)
    saturdays = {d + datetime.timedelta(days=5 - d.weekday()) for d in dates}
    week = None
    for d in reversed(dates):
        if d.weekday() == 0:
            five = [ymd_of(d + datetime.timedelta(days=i)) for i in range(5)]
            if all(x in present for x in five) and five[0] // 100 != five[4] // 100:
                week = five
                break
    month_end = next([a, b] for a, b in zip(reversed(days[:-1]), reversed(days[1:]))
                     if a // 100 != b // 100)
    return {
        'first': days[0], 'last': days[-1], 'count': len(days),
        'weeks': len(saturdays),
        'months': len({d // 100 for d in days}),
        'quarters': len({(d.year, (d.month + 2) // 3) for d in dates}),
        'week_across_month_end': week,
        'month_end': month_end,
        'min5_days': days[-MIN5_DAYS:], 'min1_days': days[-MIN1_DAYS:],
    }


def describe_alarm(a):
    return {'market': a.market, 'stock': a.stock, 'code': a.code,
            'trigger_time': list(a.trigger_time) if a.trigger_time else None,
            'reason': a.reason, 'price': a.price, 'upper': a.upper, 'lower': a.lower,
            'deal_volume': a.deal_volume, 'volume': a.volume, 'amount': a.amount}


def describe_news(item):
    return {'type': item.news_type, 'read': item.read, 'yyyymmdd': item.date,
            'hhmm': item.hhmm, 'date_field': item.date % 1000000, 'id': item.id,
            'title': item.title, 'file': news_file_name(item),
            'article': None if item.article is None else {
                'file': 'data/info/' + news_file_name(item), 'lines': item.article}}


def describe(model, root, files, registry_path):
    """What was written, as plain data: names as text, prices as integers in units
    of the divisor, floats as the 32-bit values stored. The first bid level of a
    market's index is null: its bytes hold the counts. Bars, ticks and ex-rights
    records are rows whose columns bar_fields, tick_fields and weight_fields name;
    a .tck file holds the 'earlier' rows followed by the rows of the .tik file.
    An alarm limit that is off is null (stored as off_value)."""
    return {
        'root': installation_path(root),
        'seed': model.seed,
        'large': model.large,
        'trading_date': model.trading_date,
        'today': model.trading_date,
        'now': model.now,
        'now_packed': packed_datetime(model.trading_date, model.now),
        'files': files,
        'registry': None if registry_path is None else {
            'file': registry_path, 'section': REGISTRY_SECTION,
            'value': 'Path', 'data': installation_path(root)},
        'markets': [{
            'index': m.index, 'type': m.market_type, 'name': m.name, 'directory': m.directory,
            'extension': m.extension, 'hour_offset': m.hour_offset, 'day_start': m.day_start,
            'capacity': m.capacity, 'code_padding': m.code_padding,
            'classes': [{'name': c.name, 'index_class': c.index_class,
                         'sessions': [list(s) for s in c.sessions],
                         'total_minutes': c.total_minutes(),
                         'elapsed_minutes': c.elapsed_minutes(clock_of(model.now))}
                        for c in m.classes],
            'stocks': [{'index': s.index, 'class': s.class_index, 'code': s.code, 'name': s.name,
                        'divisor': s.divisor, 'unit': s.unit, 'decimals': s.decimals,
                        'quote': describe_quote(s.quote)} for s in m.stocks],
        } for m in model.markets],
        'time_zones': {
            'current': model.time_zones['current'], 'base': model.time_zones['base'],
            'stored': [list(e) for e in model.time_zones['stored']],
            'presets': [list(p) for p in model.time_zones['presets']]},
        'system_groups': [{'name': g.name, 'file': g.file, 'blocks': [
            {'name': b.name, 'members': [list(x) for x in b.members]} for b in g.blocks]}
            for g in model.system_groups],
        'user_blocks': [{'name': b.name, 'members': [list(x) for x in b.members]}
                        for b in model.user_blocks],
        'brokers': [{'ids': ids, 'name': name} for ids, name in model.brokers],
        'themes': [{'name': t['name'], 'colours': t['colours'],
                    'fonts': [{'bold': f[0], 'size': f[1], 'face': f[2]} for f in t['fonts']]}
                   for t in model.themes],
        'settings': {section: dict(entries) for section, entries in model.settings},
        'calendar': describe_calendar(model.history_days),
        'bar_fields': BAR_FIELDS,
        'tick_fields': TICK_FIELDS,
        'weight_fields': WEIGHT_FIELDS,
        'histories': [describe_history(model, h) for h in model.histories],
        'news': {'index': 'data/info/news.ntl', 'records': [describe_news(n) for n in model.news]},
        'alarms': {'file': 'CFG/ALARM.SET', 'flags': model.alarm_flags,
                   'beep': bool(model.alarm_flags & ALARM_BEEP),
                   'window': bool(model.alarm_flags & ALARM_WINDOW), 'off_value': LIMIT_OFF,
                   'pending': [describe_alarm(a) for a in model.pending_alarms],
                   'triggered': [describe_alarm(a) for a in model.triggered_alarms]},
        'reflines': {'file': 'CFG/refline.dat', 'records': [
            {'indicator': r.indicator, 'market': r.market, 'code': r.code,
             'shown': list(r.shown), 'levels': list(r.levels)} for r in model.reflines]},
        'indicators': {
            'definitions': 'CFG/INDEX.DAT', 'parameters': 'CFG/IDXPARA.TBL',
            'labels': 'CFG/IdxPara.ini', 'periods': list(USED_PERIODS),
            'records': [{'id': i.id, 'kind': i.kind, 'frequent': i.frequent, 'name': i.name,
                         'description': i.description, 'hotkey': i.hotkey,
                         'lines': list(i.lines), 'parameters': i.parameter_set(),
                         'labels': [[label, PARAM_INPUT_LENGTH, default]
                                    for label, default in i.params],
                         'formula': i.formula.file if i.formula else None}
                        for i in model.indicators]},
        'formulas': [{
            'id': f.id, 'file': 'CFG/' + f.file, 'name': f.name, 'title': f.title, 'key': f.key,
            'params': [{'name': n, 'minimum': lo, 'maximum': hi, 'default': d}
                       for n, _, lo, hi, d in f.params],
            'results': [{'name': n, 'style': s, 'style_code': FORMULA_STYLES.index(s)}
                        for n, s in f.results],
            'variables': list(f.variables), 'lines': formula_lines(f)}
            for f in model.formulas],
        'servers': {
            'data': {'file': 'bin/server.ini', 'host': model.data_server.host,
                     'balance_port': model.data_server.ports[0],
                     'data_port': model.data_server.ports[1],
                     'realtime_port': model.data_server.ports[2]},
            'chat': {'file': 'CFG/SETTING.INI', 'host': model.chat_server.host,
                     'port': model.chat_server.ports[0]},
            'gateway': {'file': 'bin/consign.ini', 'host': model.gateway.host,
                        'port': model.gateway.ports[0]}},
    }
