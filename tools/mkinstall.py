#!/usr/bin/python3
"""Installation maker: builds a complete, deterministic installation tree for the
tests, the demo and the benchmarks.

    mkinstall.py ROOT [--seed N] [--large] [--today YYYYMMDD] [--now HHMM] [--full-history]
                      [--data-server HOST:BALANCE:DATA:REALTIME] [--chat-server HOST:PORT]
                      [--gateway HOST:PORT] [--demo] [--no-registry] [--describe FILE]
                      [--market-only]

ROOT receives bin/ (the programs are copied in by other scripts; the maker writes
server.ini, the terminal's data-server list and ports, and consign.ini, the order
client's settings with the gateway), CFG/ (settings with the chat server, market
description, time-zone table, block files, broker list, alarm file, reference
lines, indicator definitions, parameter blocks, parameter labels, the formula
files of the formula indicators and the default page) and data/
(trading dates; per market the name table and the quote snapshot; for a few
stocks of each market day, 5-minute and 1-minute history, today's and earlier
ticks and, in securities markets, ex-rights files; the news index with its
articles). The installation shows a trading day in progress: --today is the
market's trading date and --now its local clock time, the history ends on the
trading day before today (on today once a stock's sessions have closed at --now,
as a data server's history does after the close), and the ticks and the quote
snapshot of the stocks with history stop at --now. The registry store gets the installation root as
value Path of HKEY_CURRENT_USER\\Software\\Lumo\\Ver2.0.
The server options point the programs at the simulated servers; by default all
are on 127.0.0.1 with the conventional ports (balancing 6669, data 6666,
real-time 6668, chat 6656) and the gateway on 9001.
--demo makes the demo's installation: the data server's account demo/demo remembered
in server.ini, trader 8001 remembered as consign.ini's login name, the tool bar's buy
and sell buttons shown (SETTING.INI Directbysell), a Shenzhen stock market as market 1
(the Shanghai futures market follows it), and last a futures market whose codes are
the order bridge's 6-digit product codes (demomarket.py; the gateway's --demo lists
their contracts).
--full-history gives every stock and contract of every market its history (scripts/demo
asks for it), not only the few the tests know; the demo futures market's histories end
on the previous closes the gateway knows.
The market trades by one rule (mkinst/walk.py): every trading day (no weekends, no
exchange holidays) is made from its date and opens from the day before's close, and its
deals from its date and time of day, so installations made for other dates hold the
same bars for the days they share, and a later clock continues the day that an earlier
one showed. server/ holds the data server's own copy of the market (laid out as CFG/
and data/) and server/walks.json, by which the data server makes the day's deals by the
same rule; the terminal never writes there. Before the open the quotes stand at the
previous close.
--market-only rewrites only the market of an existing installation for --today and
--now (trading dates, quote snapshots, history, ticks, ex-rights files, server/); what
the programs saved there stays (scripts/demo does this at each start).
--describe writes a JSON account of everything written (names as UTF-8), so that
other tests can check what the programs read against what was written.

The maker is the package mkinst/: build_model() (model.py) decides every value from
the seed, the date, the clock time and the servers, the market walk (walk.py) makes
the trading of every day, and one writer per file family (files.py, pages.py,
registry.py) turns the model into files. A new file family adds its own builder and
writer and is called from make_installation() (make.py).

Text files are GBK with CRLF line ends; binary records are little-endian and
packed, with the sizes asserted in records.py.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# The maker's entry points, for the scripts and tests that import this module.
from mkinst.files import restore_news_articles  # noqa: E402,F401
from mkinst.make import make_installation, refresh_market  # noqa: E402
from mkinst.markets import (CLOCK_TIME, LARGE_MARKETS, LARGE_STOCKS, SH_INDEXES,  # noqa: E402,F401
                            SH_STOCKS, SZ_INDEXES, SZ_STOCKS, TRADING_DATE)
from mkinst.model import (BALANCE_PORT, CHAT_SERVER, DATA_SERVER, GATEWAY,  # noqa: E402
                          build_model, parse_endpoint)
from mkinst.registry import (escape_registry_text, registry_file,  # noqa: E402,F401
                             set_registry_value, write_registry_entry)


def main(argv=None):
    parser = argparse.ArgumentParser(description='Make an installation tree.')
    parser.add_argument('root', help='installation root to create or refresh')
    parser.add_argument('--seed', type=int, default=1, help='seed of the made-up values')
    parser.add_argument('--large', action='store_true',
                        help='%d markets of %d stocks each, for benchmarks'
                        % (LARGE_MARKETS, LARGE_STOCKS))
    parser.add_argument('--today', type=int, default=TRADING_DATE, metavar='YYYYMMDD',
                        help='trading date of the markets, a weekday (default %(default)s)')
    parser.add_argument('--now', type=int, default=CLOCK_TIME, metavar='HHMM',
                        help='clock time of the markets; ticks and the quotes of the stocks '
                        'with history stop there (default %(default)s)')
    parser.add_argument('--no-registry', action='store_true',
                        help='leave the registry store alone')
    parser.add_argument('--data-server', metavar='HOST:BALANCE:DATA:REALTIME',
                        default='%s:%d:%d:%d' % ((DATA_SERVER.host,) + DATA_SERVER.ports),
                        help='data server for bin/server.ini; the balancing port is %d, or 0 '
                        'to log in at the data port directly (default %%(default)s)' % BALANCE_PORT)
    parser.add_argument('--chat-server', metavar='HOST:PORT',
                        default='%s:%d' % ((CHAT_SERVER.host,) + CHAT_SERVER.ports),
                        help='chat server for CFG/SETTING.INI (default %(default)s)')
    parser.add_argument('--gateway', metavar='HOST:PORT',
                        default='%s:%d' % ((GATEWAY.host,) + GATEWAY.ports),
                        help='trade gateway for bin/consign.ini (default %(default)s)')
    parser.add_argument('--demo', action='store_true',
                        help='remember the demo accounts and add the futures market whose '
                        'contracts the gateway\'s --demo lists')
    parser.add_argument('--full-history', action='store_true',
                        help='the history of every stock and contract, not of a few (the '
                        'demo\'s market, as a trader finds it)')
    parser.add_argument('--describe', metavar='FILE',
                        help='write a JSON description of what was written')
    parser.add_argument('--market-only', action='store_true',
                        help='rewrite only the market of the installation at ROOT (trading '
                        'dates, quotes, history, ticks) for --today and --now, leaving what '
                        'the programs saved there as it is')
    args = parser.parse_args(argv)
    if args.market_only:
        try:
            if not os.path.isdir(os.path.join(args.root, 'data')):
                raise ValueError('%s is no installation (it has no data folder)' % args.root)
            refresh_market(args.root, seed=args.seed, today=args.today, now=args.now,
                           demo=args.demo, full_history=args.full_history)
        except (OSError, ValueError, UnicodeError) as e:
            print('mkinstall: %s' % e, file=sys.stderr)
            return 1
        return 0
    try:
        servers = (parse_endpoint(args.data_server, 'data server', ('BALANCE', 'DATA', 'REALTIME')),
                   parse_endpoint(args.chat_server, 'chat server', ('PORT',)),
                   parse_endpoint(args.gateway, 'gateway', ('PORT',)))
        make_installation(args.root, seed=args.seed, large=args.large,
                          registry=not args.no_registry, describe_to=args.describe,
                          today=args.today, now=args.now, data_server=servers[0],
                          chat_server=servers[1], gateway=servers[2], demo=args.demo,
                          full_history=args.full_history)
    except (OSError, ValueError, UnicodeError) as e:
        print('mkinstall: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
