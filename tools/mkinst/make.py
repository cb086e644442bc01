"""Making an installation, or bringing the market of an existing one to another
date and clock time."""

import json
import os

from .markets import CLOCK_TIME, TRADING_DATE
from .model import CHAT_SERVER, DATA_SERVER, GATEWAY, build_model
from .files import (write_alarms, write_broker_list, write_day_history, write_formulas,
    write_indicator_tables, write_market_data, write_min1_history, write_min5_history,
    write_news, write_news_types, write_quote_snapshot, write_reflines, write_server_market,
    write_settings, write_system_blocks, write_ticks, write_time_zones, write_trading_dates,
    write_user_blocks, write_weights)
from .pages import (write_default_page, write_order_client_settings, write_saved_pages,
    write_server_list, write_trading_programs, write_version)
from .registry import write_registry_entry
from .describe import describe


def make_installation(root, seed=1, large=False, registry=True, describe_to=None,
                      today=TRADING_DATE, now=CLOCK_TIME, data_server=DATA_SERVER,
                      chat_server=CHAT_SERVER, gateway=GATEWAY, demo=False, full_history=False):
    """Makes the installation tree at `root` and, when asked, the registry entry and
    the description file. Returns the description."""
    model = build_model(seed, large, today, now, data_server, chat_server, gateway, demo,
                        full_history)
    root = os.path.abspath(root)
    cfg = os.path.join(root, 'CFG')
    data = os.path.join(root, 'data')
    program_dir = os.path.join(root, 'bin')
    os.makedirs(program_dir, exist_ok=True)
    written = (write_settings(cfg, model) + write_market_data(cfg, data, model)
               + write_time_zones(cfg, model) + write_system_blocks(cfg, model)
               + write_user_blocks(cfg, model) + write_broker_list(cfg, model)
               + write_alarms(cfg, model) + write_reflines(cfg, model) + write_news(data, model)
               + write_news_types(cfg, model) + write_indicator_tables(cfg, model)
               + write_formulas(cfg, model) + write_default_page(cfg, model)
               + write_saved_pages(cfg, model) + write_trading_programs(cfg, model)
               + write_server_list(program_dir, model) + write_version(program_dir)
               + write_order_client_settings(program_dir, model)
               + write_server_market(root, model))
    registry_path = write_registry_entry(root) if registry else None
    files = sorted(os.path.relpath(path, root).replace(os.sep, '/') for path in written)
    description = describe(model, root, files, registry_path)
    if describe_to:
        os.makedirs(os.path.dirname(os.path.abspath(describe_to)), exist_ok=True)
        with open(describe_to, 'w', encoding='utf-8') as f:
            json.dump(description, f, ensure_ascii=False, separators=(',', ':'))
            f.write('\n')
    return description


def refresh_market(root, seed=1, today=TRADING_DATE, now=CLOCK_TIME, demo=False,
                   full_history=False):
    """Rewrites the market of an existing installation for another trading date and
    clock time: the trading dates, the quote snapshots, the history, the ticks and the
    ex-rights files, made as make_installation makes them, so that the same date and a
    later clock give the same deals up to the earlier clock. What the programs keep
    there (settings, pages, alarms, blocks, news, the order client's files) is left as
    it is. Returns the paths written, relative to root."""
    model = build_model(seed, False, today, now, demo=demo, full_history=full_history)
    root = os.path.abspath(root)
    data = os.path.join(root, 'data')
    written = (write_trading_dates(data, model) + write_day_history(data, model)
               + write_min5_history(data, model) + write_min1_history(data, model)
               + write_ticks(data, model) + write_weights(data, model)
               + write_server_market(root, model))
    for market in model.markets:
        written += write_quote_snapshot(data, market)
    return sorted(os.path.relpath(path, root).replace(os.sep, '/') for path in written)
