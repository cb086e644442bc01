"""The servers the programs connect to, and build_model(), which decides every value
of an installation from the seed, the date, the clock time and the servers."""


from .records import Endpoint, Installation, MAX_MARKETS, _rng
from .markets import (CLOCK_TIME, DEFAULT_MONTHS, LARGE_MARKETS, LARGE_STOCKS, SHFE_PRODUCTS,
    SH_INDEXES, SH_STOCKS, SZ_INDEXES, SZ_STOCKS, TRADING_DATE, _demo_market, _futures_market, dated_months,
    _securities_market, _time_zones)
from .settings import BROKERS, _blocks, _settings, _themes
from .walk import HISTORY_DAYS, _histories, date_of, is_trading_day, trading_days_before
from .content import _alarms, _formulas, _indicators, _news, _reflines


BALANCE_PORT = 6669           # the request client always asks the balancing server here
DATA_SERVER = Endpoint('127.0.0.1', (BALANCE_PORT, 6666, 6668))
CHAT_SERVER = Endpoint('127.0.0.1', (6656,))
GATEWAY = Endpoint('127.0.0.1', (9001,))
SERVER_NAME = '模拟行情服务器'
GATEWAY_NAME = '模拟交易网关'
# What the demo installation remembers: the data server's account (server.ini) and
# the trader the order client's login dialog offers (consign.ini).
DEMO_DATA_ACCOUNT = ('demo', 'demo')
DEMO_TRADER = '8001'


def is_dotted_address(text):
    parts = text.split('.')
    return len(parts) == 4 and all(p.isdigit() and p.isascii() and int(p) <= 255 for p in parts)


def parse_endpoint(text, what, names):
    """HOST:PORT[:PORT...] with one port per name; refuses anything else."""
    fields = text.split(':')
    if len(fields) != 1 + len(names) or not fields[0]:
        raise ValueError('%s %r is not HOST:%s' % (what, text, ':'.join(names)))
    ports = []
    for name, port in zip(names, fields[1:]):
        if not (port.isdigit() and port.isascii()):
            raise ValueError('%s %r: %s port %r is not a number' % (what, text, name, port))
        ports.append(int(port))
    return Endpoint(fields[0], tuple(ports))


def check_servers(data_server, chat_server, gateway):
    """The programs read the data and chat servers as dotted addresses; the request
    client reaches the balancing server on its fixed port only, so the balancing
    port is that port, or 0 for logging in at the data port directly."""
    for what, endpoint in (('data server', data_server), ('chat server', chat_server)):
        if not is_dotted_address(endpoint.host):
            raise ValueError('%s address %r is not a dotted IPv4 address' % (what, endpoint.host))
    host = gateway.host
    if not host or not all(c.isascii() and (c.isalnum() or c in '.-') for c in host) \
            or len(host) > 127:
        raise ValueError('gateway address %r is no address or host name' % host)
    balance, data, realtime = data_server.ports
    if balance not in (0, BALANCE_PORT):
        raise ValueError('balancing port %d: the terminal always uses %d (0: no balancing server)'
                         % (balance, BALANCE_PORT))
    for what, port in (('data', data), ('real-time', realtime), ('chat', chat_server.ports[0]),
                       ('gateway', gateway.ports[0])):
        if not 1 <= port <= 65535:
            raise ValueError('%s port %d is not in 1..65535' % (what, port))


def check_today(today, now):
    """Refuses a date on which the exchanges do not trade (a weekend or a holiday) or a
    clock time that is no time."""
    try:
        day = date_of(today)
    except ValueError:
        raise ValueError('%s is not a date (YYYYMMDD)' % today) from None
    if not 19800101 <= today <= 99991231 or day.weekday() >= 5:
        raise ValueError('%s is not a trading day (a weekday)' % today)
    if not is_trading_day(day):
        raise ValueError('%s is not a trading day (the exchanges\' holiday)' % today)
    if not (0 <= now < 2400 and now % 100 < 60):
        raise ValueError('%s is not a clock time (HHMM)' % now)


def build_model(seed=1, large=False, today=TRADING_DATE, now=CLOCK_TIME,
                data_server=DATA_SERVER, chat_server=CHAT_SERVER, gateway=GATEWAY,
                demo=False, full_history=False):
    """Every value of the installation, decided from the seed, the trading date,
    the markets' clock time and the servers' addresses."""
    check_today(today, now)
    check_servers(data_server, chat_server, gateway)
    # The demo's Shanghai futures are the contracts listed on its today.
    months = dated_months(today) if demo else DEFAULT_MONTHS
    if large:
        pairs = sorted({a + b for a in 'abcdefghijklmnopqrstuvwxyz'
                        for b in 'abcdefghijklmnopqrstuvwxyz'} - {p[0] for p in SHFE_PRODUCTS})
        _rng(seed, 99).shuffle(pairs)
        markets = []
        for i in range(LARGE_MARKETS):
            if i % 2 == 0:
                name = '上海证券交易所' if i == 0 else '证券市场%02d' % i
                markets.append(_securities_market(i, seed, name, 'sh' if i == 0 else 'mk%02d' % i,
                                                  LARGE_STOCKS, 16))
            else:
                name = '上海期货交易所' if i == 1 else '期货市场%02d' % i
                markets.append(_futures_market(i, seed, name, 'shfe' if i == 1 else 'mk%02d' % i,
                                               LARGE_STOCKS, pairs))
    else:
        markets = [_securities_market(0, seed, '上海证券交易所', 'sh', len(SH_INDEXES) + len(SH_STOCKS),
                                      len(SH_INDEXES), lifelike=demo)]
        if demo:
            # Market 1 is Shenzhen, where the terminal's fixed keys and labels of
            # Shenzhen (F4, the status bar's 深, the 深证 lists) look.
            markets.append(_securities_market(1, seed, '深圳证券交易所', 'sz', len(SZ_INDEXES) + len(SZ_STOCKS),
                                              len(SZ_INDEXES), ('深证A股', SZ_INDEXES, SZ_STOCKS),
                                              lifelike=True))
        markets.append(_futures_market(len(markets), seed, '上海期货交易所', 'shfe',
                                       len(SHFE_PRODUCTS) * len(DEFAULT_MONTHS), [], months))
    futures = next(m.index for m in markets if m.directory == 'shfe')
    if demo:
        if len(markets) >= MAX_MARKETS:
            raise ValueError('--demo adds a market: not with --large')
        markets.append(_demo_market(len(markets), seed))
    groups, user = _blocks(futures, months)
    days = trading_days_before(today, HISTORY_DAYS)
    model = Installation(seed, large, today, markets, groups, user, list(BROKERS),
                         _time_zones(markets), _themes(), _settings(chat_server, markets, demo), now, days)
    if not large:
        model.histories, model.walks = _histories(seed, markets, days, today, now, full_history, months)
    model.news = _news(days, today, now, demo)
    model.pending_alarms, model.triggered_alarms = _alarms(markets, days, futures, months)
    model.reflines = _reflines(futures, months)
    model.formulas = _formulas()
    model.indicators = _indicators(model.formulas)
    model.data_server, model.chat_server, model.gateway = data_server, chat_server, gateway
    model.demo = demo
    return model
