"""The writers of the page files and of the program folder's files: the trading
programs, the version, the data-server list and the order client's settings."""

import os
import socket
import struct

from .model import DEMO_DATA_ACCOUNT, DEMO_TRADER, GATEWAY_NAME, SERVER_NAME
from .files import gbk_field, ini_lines, write_binary, write_text
from .settings import quote_list_blocks


PROGRAM_VERSION = 1000


# CFG/Default.ppg: the default page, a version 3 page file. Header "lmpage03", the
# page name (64 bytes, GBK, NUL-padded) and the body length (file size - 76), then
# the body: depth-first node records of 20 bytes (first-child link, second-child
# link, leaf flag, kind 1 left / 2 right / 3 top / 4 bottom, float ratio), links
# counting from the start of the body; a leaf record is followed by the pane's
# 160-byte view attributes and its 200-byte view state.
PAGE_NODE = struct.Struct('<IIIif')
VIEW_ATTR = struct.Struct('<HIHiii16iii16iI')
VIEW_STATE = struct.Struct('<i16iii16iiii4ii6iBB2x')
assert PAGE_NODE.size == 20 and VIEW_ATTR.size == 160 and VIEW_STATE.size == 200
REPORT_COLUMNS = [0, 1, 6, 24, 25, 26, 28, 29, 7, 10, 8, 30, 3, 4, 5, 11]
TREND_ITEMS = [0, 1, 2, 3]
KLINE_ITEMS = [3, 322, 45, 321, 87, 42]


def view_attr(view_type, blocks, stock=0):
    """The defaults of a view type, as a new pane of that type starts; a quote
    list's tabs are `blocks`."""
    items, param, mode, flags = [], 0, 0, 0
    if view_type != 0x2001:
        blocks = []
    if view_type == 0x2001:
        items, flags = REPORT_COLUMNS, 0xFFFF << 12
    elif view_type == 0x1001:
        items, mode = TREND_ITEMS, 1
    elif view_type == 0x1002:
        items, mode, param = KLINE_ITEMS, 2, 8
    count = {0x1001: 2, 0x1002: 3}.get(view_type, len(items))
    return VIEW_ATTR.pack(view_type, stock, 0, 0, param, count, *(items + [0] * (16 - len(items))),
                          mode, len(blocks), *(blocks + [0] * (16 - len(blocks))), flags)


def view_state(link, blocks):
    """A fresh cell's view state: the quote list's blocks and columns, the charts'
    items, the link flag and the charts' info window shown."""
    padded = blocks + [0] * (16 - len(blocks))
    return VIEW_STATE.pack(len(blocks), *padded, 0, 16, *REPORT_COLUMNS, 0, 0,
                           2, *TREND_ITEMS, 3, *KLINE_ITEMS, link, 1)


def page_body(node, blocks):
    """Node records depth first; `node` is (kind, ratio, view type, link) for a leaf
    and (kind, ratio, first, second) for a split."""
    out = bytearray()

    def put(n):
        at = len(out)
        out.extend(bytes(PAGE_NODE.size))
        kind, ratio, a, b = n
        if isinstance(a, tuple):
            first = put(a)
            second = put(b)
            out[at:at + PAGE_NODE.size] = PAGE_NODE.pack(first, second, 0, kind, ratio)
        else:
            out[at:at + PAGE_NODE.size] = PAGE_NODE.pack(0, 0, 1, kind, ratio)
            out.extend(view_attr(a, blocks))
            out.extend(view_state(b, blocks))
        return at
    put(node)
    return bytes(out)


def write_default_page(cfg_dir, model):
    """The quote list on the left, the intraday chart above the K-line chart on the
    right; both charts follow the stock chosen in the list."""
    layout = (1, 1.0, (1, 0.5, 0x2001, 0), (2, 0.5, (3, 0.5, 0x1001, 1), (4, 0.5, 0x1002, 1)))
    body = page_body(layout, quote_list_blocks(model.markets))
    name = gbk_field('默认页面', 64).ljust(64, b'\0')
    return [write_binary(os.path.join(cfg_dir, 'Default.ppg'),
                         b'lmpage03' + name + struct.pack('<I', len(body)) + body)]


# Two pages the user saved, CFG/lmpage0.ppg and lmpage1.ppg, as the page table
# lists them (the menus "导入页面" show their names).
SAVED_PAGES = [
    ('分时K线', (1, 1.0, (1, 0.5, 0x1001, 1), (2, 0.5, 0x1002, 1))),
    ('报价新闻', (1, 1.0, (3, 0.6, 0x2001, 0), (4, 0.4, 0x2003, 0))),
]


def write_saved_pages(cfg_dir, model):
    written = []
    for n, (title, layout) in enumerate(SAVED_PAGES):
        body = page_body(layout, quote_list_blocks(model.markets))
        name = gbk_field(title, 64).ljust(64, b'\0')
        written.append(write_binary(os.path.join(cfg_dir, 'lmpage%d.ppg' % n),
                                    b'lmpage03' + name + struct.pack('<I', len(body)) + body))
    return written


def write_trading_programs(cfg_dir, model):
    """CFG/TRADING.INI: the order programs of the menu "网上交易"; program 0 is the
    order client, named as the terminal starts it."""
    return [write_text(os.path.join(cfg_dir, 'TRADING.INI'),
                       ini_lines([('CONSIGN', [('Name0', '期货交易'), ('Exe0', 'consign.exe')])]))]


def write_version(bin_dir):
    """bin/version.txt: the terminal's build number, which the version check
    compares with the server's (--program-version of the simulated server)."""
    return [write_text(os.path.join(bin_dir, 'version.txt'), [str(PROGRAM_VERSION)])]


def server_address_number(host):
    """The data server's address as the terminal remembers it in [Server] BALADDR:
    the 4 address bytes in network order read as one little-endian number, in
    decimal. None for a host that is a name rather than a dotted address."""
    try:
        return struct.unpack('<I', socket.inet_aton(host))[0]
    except OSError:
        return None


def write_server_list(bin_dir, model):
    """bin/server.ini: the data server as the only entry of the login dialog's list,
    chosen; its address and ports for the request and real-time clients; no proxy.
    A balancing port of 0 makes the terminal log in at the data port directly.
    BALADDR names the server whose news the installation's news index holds (the
    simulated server assigns its own address), so that the first login keeps it.
    Readable by its owner only: the login dialog saves passwords in it."""
    server = model.data_server
    balance, data, realtime = server.ports
    user, password = DEMO_DATA_ACCOUNT if model.demo else ('', '')
    number = server_address_number(server.host)
    held = [] if number is None else [('BALADDR', str(number))]
    return [write_text(os.path.join(bin_dir, 'server.ini'), ini_lines([
        ('RIGHT', [('svraddr0', server.host), ('company0', SERVER_NAME), ('tel0', ''),
                   ('webside0', ''), ('user0', user), ('password0', password),
                   ('save0', '1' if model.demo else '0'), ('lastindex', '0')]),
        ('Server', [('Address', server.host), ('Port', str(data)), ('R_Port', str(realtime)),
                    ('NoJH', '0' if balance else '1')] + held),
        ('ProxyServer', [('UseProxy', '0')]),
    ]), private=True)]


def write_order_client_settings(bin_dir, model):
    """bin/consign.ini, the order client's settings beside it: one site with the
    gateway in its first server slot. [Login] ProxyInuse is present, so the client
    does not take the file for an older layout and rewrite the site. Readable by
    its owner only: the proxy password is saved in it."""
    gateway = model.gateway
    group = [('ServerName', GATEWAY_NAME), ('FirstServer', '1')]
    for k in (1, 2, 3):
        used = k == 1
        group += [('UseServer%d' % k, '1' if used else '0'),
                  ('Server%dIP' % k, gateway.host if used else ''),
                  ('Server%dPort' % k, str(gateway.ports[0]) if used else '0')]
    group += [('UseValidate', '0'), ('ValidateUsePassword', '0'), ('ValidateDefaultIP', '0'),
              ('ValidateIP', ''), ('ValidatePort', '0'), ('ValidateDll', '')]
    return [write_text(os.path.join(bin_dir, 'consign.ini'), ini_lines([
        ('Login', [('ServerCount', '1'), ('ServerSelect', '1'),
                   ('SaveName', '1' if model.demo else '0'),
                   ('LoginName', DEMO_TRADER if model.demo else ''), ('ProxyInuse', '0'),
                   ('ProxyIP', ''), ('ProxyPort', '1080'),
                   ('ProxyUserName', ''), ('ProxyPassword', '')]),
        ('ServerGroup1', group),
    ]), private=True)]
