#!/usr/bin/python3
"""A simulated instrument for the app's System Exclusive file protocol.

The app's MIDI bytes arrive on standard input and the instrument's leave on
standard output, framed with mido's parser and mido sysex messages. Standard
error logs one line per request ("req KIND ...") and a "bad ..." line for every
request that breaks the protocol. Drive n lives in DIR/n/; names on the wire are
Latin-1 or CP932, on disk UTF-8.

usage: nw-sim-instrument.py --drive DIR [options] [--fault SPEC]...

A fault SPEC is KIND:ACTION[=ARG][@N]: for requests of KIND, at the N-th such
request (every one without @N), do ACTION; KIND "any" counts all requests:
  drop, duplicate, delay=SECONDS, notices=COUNT|forever, corrupt-echo,
  corrupt-checksum, corrupt-counter, status=CODE[,ERROR], protocol-kind=K,
  mode-state=S, silence (this and every later request), abort (send the abort
  message instead), short, long[=N] (a file sent to the app one byte short, or N
  bytes longer than announced), raw-names (names as stored, "%5C" and "%2F"
  read as separators), endless-listing, oversized (counts, packed lengths and
  sizes at their largest).
With --kfp-port P the instrument also serves the TCP file protocol on
127.0.0.1:P (0: a free port, logged as "kfp-port N"): one request per
connection, read with struct ('>BBHii' and the request's fields), "<letter>:\\..."
on that letter's drive (A is drive 0, B drive 1 ... unless --drive-letters names
them); a put is kept only when every byte came.
TCP kinds: kfp-put, kfp-get, kfp-get-date, kfp-set-date; their actions:
  result=CODE, silence, close-after=N (reply bytes), close-before-reply,
  trickle (the reply a byte at a time, 20 ms apart), short, long[=N],
  negative-size (a get reply's size).
Request kinds: identity (its reply's faults only), support, mode-query, mode-on,
mode-off, support-info, ext-list, model-name, model-version, media, mem-info,
capacity, drive-letter, mkdir, del-file, del-dir, rename, move, copy,
path-first, path-next, dump-req, dump-header, packet, packet-req, eof, confirm,
cancel, error.
"""

import argparse
import os
import shutil
import socket
import struct
import sys
import threading
import time

import mido

HDR = [0x43, 0x50]          # after F0: manufacturer, device
WAIT_NOTICE = [0x43, 0x50, 0x00, 0x00, 0x05, 0x02]
ABORT = [0x43, 0x50, 0x00, 0x00, 0x04, 0x02]
MAX_SAFE = 65536


# ---- 7-bit packing, as the protocol describes it ----

def pack(data):
    out = []
    for at in range(0, len(data), 7):
        group = data[at:at + 7]
        head = 0
        for i, b in enumerate(group):
            head |= ((b >> 7) & 1) << (6 - i)
        out.append(head)
        out.extend(b & 0x7F for b in group)
    return out


def unpack(data):
    out = []
    for at in range(0, len(data), 8):
        group = data[at:at + 8]
        if len(group) < 2:
            break
        head = group[0]
        for k, b in enumerate(group[1:]):
            out.append((((head >> (6 - k)) & 1) << 7) | (b & 0x7F))
    return out


def seven(value, count):
    return [(value >> (7 * (count - 1 - i))) & 0x7F for i in range(count)]


def number_field(value):
    digits = []
    while True:
        digits.insert(0, value & 0x7F)
        value >>= 7
        if value == 0:
            break
    return [len(digits)] + digits


def string_field(raw):
    packed = pack(list(raw) + [0])
    return [(len(packed) >> 7) & 0x7F, len(packed) & 0x7F] + packed


class Bad(Exception):
    pass


class Reader:
    """Reads fields of a request, failing with Bad past its end."""

    def __init__(self, data, at):
        self.d, self.at = data, at

    def byte(self, what):
        if self.at >= len(self.d):
            raise Bad('%s missing' % what)
        b = self.d[self.at]
        self.at += 1
        return b

    def string(self, what):
        n = (self.byte(what) << 7) | self.byte(what)
        if self.at + n > len(self.d):
            raise Bad('%s: packed length %d past the end' % (what, n))
        raw = unpack(self.d[self.at:self.at + n])
        self.at += n
        if 0 not in raw:
            raise Bad('%s without its zero' % what)
        return bytes(raw[:raw.index(0)])

    def end(self):
        if self.at != len(self.d):
            raise Bad('%d bytes after the last field' % (len(self.d) - self.at))


class Fault:
    def __init__(self, spec):
        head, _, count = spec.partition('@')
        self.kind, _, action = head.partition(':')
        self.action, _, self.arg = action.partition('=')
        self.count = int(count) if count else None
        if not self.kind or not self.action:
            raise ValueError(spec)

    def matches(self, kind, nth, overall):
        if self.kind == 'any':
            return self.count is None or self.count == overall
        return self.kind == kind and (self.count is None or self.count == nth)


class Instrument:
    def __init__(self, args):
        self.a = args
        self.root = os.path.realpath(args.drive)
        self.enc = 'cp932' if args.encoding == 'cp932' else 'latin-1'
        self.faults = [Fault(f) for f in args.fault]
        self.counts = {}
        self.requests = 0
        self.silent = False
        self.mode = 0
        self.listing = None
        self.incoming = None      # file being received from the app
        self.outgoing = None      # file being sent to the app
        self.out_lock = threading.Lock()
        for n in range(args.media):
            os.makedirs(os.path.join(self.root, str(n)), exist_ok=True)

    # ---- output ----
    def emit(self, body):
        with self.out_lock:
            msg = mido.Message('sysex', data=body)
            sys.stdout.buffer.write(bytes(msg.bytes()))
            sys.stdout.buffer.flush()

    def log(self, text):
        sys.stderr.write(text + '\n')
        sys.stderr.flush()

    def bad(self, text):
        self.log('bad ' + text)

    def status(self, code, error=0, text=b''):
        body = HDR + [0x00, 0x05, 0x7F, 0x01, code]
        if code != 0:
            body += number_field(error) + [(len(text) >> 7) & 0x7F, len(text) & 0x7F] + list(text)
        return body

    # ---- faults ----
    def fault(self, kind, action):
        nth = self.counts.get(kind, 0)
        for f in self.faults:
            if f.action == action and f.matches(kind, nth, self.requests):
                return f
        return None

    def reply(self, kind, body):
        f = self.fault(kind, 'status')
        if f:
            code, _, err = f.arg.partition(',')
            body = self.status(int(code, 0), int(err or '0', 0))
        if self.fault(kind, 'corrupt-echo') and len(body) > 4:
            body = body[:4] + [body[4] ^ 0x01] + body[5:]
        f = self.fault(kind, 'notices')
        if f:
            forever = f.arg == 'forever'
            for _ in range(MAX_SAFE if forever else int(f.arg or '1')):
                self.emit(HDR + [0x00, 0x00, 0x05, 0x02])
                if forever:
                    time.sleep(0.05)
                    if not self.running:
                        return
            if forever:
                return
        if self.fault(kind, 'drop'):
            return
        f = self.fault(kind, 'delay')
        if f:
            time.sleep(float(f.arg))
        self.emit(body)
        if self.fault(kind, 'duplicate'):
            self.emit(body)

    # ---- paths ----
    def split_drive(self, raw):
        text = raw.decode(self.enc)
        drive, colon, rest = text.partition(':')
        if not colon or not drive.isdigit() or int(drive) >= self.a.media:
            raise Bad('path %r has no drive' % text)
        parts = [p for p in rest.replace('\\', '/').split('/') if p not in ('', '.')]
        if '..' in parts:
            raise PermissionError(text)
        return int(drive), parts

    def resolve(self, raw, must_exist=False):
        drive, parts = self.split_drive(raw)
        here = os.path.join(self.root, str(drive))
        for p in parts:
            match = None
            if os.path.isdir(here):
                for name in os.listdir(here):
                    if name.upper() == p.upper():
                        match = name
                        break
            here = os.path.join(here, match or p)
        real = os.path.realpath(here)
        if os.path.commonpath([real, self.root]) != self.root:
            raise PermissionError(raw)
        if must_exist and not os.path.exists(real):
            raise FileNotFoundError(raw)
        return real

    # ---- requests ----
    def handle(self, d):
        if d == [0x7E, 0x7F, 0x06, 0x01]:
            # Counted for its faults (drop, delay ...), though not among the file protocol's requests.
            self.counts['identity'] = self.counts.get('identity', 0) + 1
            self.log('req identity')
            a = self.a
            self.reply('identity', [0x7E, 0x7F, 0x06, 0x02, a.manufacturer & 0x7F, a.family & 0x7F,
                                    (a.family >> 7) & 0x7F, a.member & 0x7F, (a.member >> 7) & 0x7F, 0, 0, 0, 0])
            return
        if len(d) < 5 or d[0:2] != HDR:
            self.bad('header %s' % bytes(d[:6]).hex(' '))
            return
        for b in d:
            if b > 0x7F:
                self.bad('8-bit data byte')
                return
        if d[2] == 0x01:
            self.on_packet(d)
            return
        if d[2] != 0x00:
            self.bad('byte 3 is %02x' % d[2])
            return
        group, cmd = d[3], d[4]
        try:
            handler, kind = self.route(group, cmd, d)
        except Bad as e:
            self.bad(str(e))
            return
        self.counts[kind] = self.counts.get(kind, 0) + 1
        self.requests += 1
        self.log('req %s %s' % (kind, bytes(d).hex(' ')))
        if self.fault(kind, 'silence'):
            self.silent = True
        if self.silent:
            return
        if self.fault(kind, 'abort'):
            self.emit(ABORT)
            return
        try:
            handler(kind, Reader(d, 5))
        except Bad as e:
            self.bad('%s: %s' % (kind, e))
        except PermissionError:
            self.reply(kind, self.status(1, 0x45))
        except (FileNotFoundError, NotADirectoryError):
            self.reply(kind, self.status(1, 0x41))
        except FileExistsError:
            self.reply(kind, self.status(1, 0x44))
        except UnicodeError:
            self.reply(kind, self.status(1, 0x47))

    def route(self, group, cmd, d):
        b5 = d[5] if len(d) > 5 else None
        system = {0x00: ('support', self.on_support), 0x02: ('support-info', self.on_support_info),
                  0x06: ('ext-list', self.on_ext_list), 0x07: ('model-name', self.on_model),
                  0x08: ('model-version', self.on_model)}
        if group == 0x00 and cmd == 0x01:
            if b5 == 0x01:
                return self.on_mode, 'mode-query'
            if b5 == 0x00 and len(d) > 6:
                return self.on_mode, 'mode-on' if d[6] == 1 else 'mode-off'
            raise Bad('mode request')
        if group == 0x00 and cmd in system:
            return system[cmd][1], system[cmd][0]
        flow = {0x00: 'packet-req', 0x02: 'eof', 0x03: 'confirm', 0x04: 'cancel', 0x05: 'error'}
        if group == 0x03 and cmd in flow:
            return self.on_flow, flow[cmd]
        files = {0x00: 'mkdir', 0x01: 'del-file', 0x02: 'rename', 0x03: 'del-dir', 0x04: 'path-first',
                 0x05: 'path-next', 0x06: 'mem-info', 0x0A: 'move', 0x0B: 'media', 0x0C: 'copy',
                 0x0D: 'capacity', 0x0E: 'drive-letter'}
        if group == 0x05 and cmd in files:
            return self.on_file, files[cmd]
        if group == 0x06 and cmd == 0x00:
            return self.on_dump_req, 'dump-req'
        if group == 0x06 and cmd == 0x01:
            return self.on_dump_header, 'dump-header'
        raise Bad('unknown request %02x %02x' % (group, cmd))

    def expect(self, r, value, what):
        b = r.byte(what)
        if b != value:
            raise Bad('%s is %02x, not %02x' % (what, b, value))

    def on_support(self, kind, r):
        self.expect(r, 0x01, 'direction')
        r.end()
        f = self.fault(kind, 'protocol-kind')
        pk = int(f.arg) if f else 1
        self.reply(kind, HDR + [0x00, 0x00, 0x00, 0x02, pk, self.a.media])

    def on_mode(self, kind, r):
        if kind == 'mode-query':
            r.byte('direction')
        else:
            r.byte('direction')
            self.mode = r.byte('state')
        r.end()
        f = self.fault(kind, 'mode-state')
        state = int(f.arg) if f else self.mode
        self.reply(kind, HDR + [0x00, 0x00, 0x01, 0x02, state])

    def on_support_info(self, kind, r):
        self.expect(r, 0x01, 'direction')
        r.end()
        caps = [int(x, 0) & 0x7F for x in self.a.capabilities.split(',')]
        caps = (caps + [0] * 8)[:8]
        size = seven(self.a.max_file_size, self.a.file_size_bytes) if self.a.file_size_bytes else []
        if self.fault(kind, 'oversized'):
            size = [0x7F] * 10
        payload = [0, 0, 0, 0, 0] + caps + [0] + seven(self.a.max_path, 4) + seven(self.a.max_name, 4) + \
            [0] * 12 + seven(self.a.timeout, 4) + seven(self.a.max_message, 4) + [len(size)] + size
        self.reply(kind, HDR + [0x00, 0x00, 0x02, 0x02, len(payload) & 0x7F] + payload)

    def on_ext_list(self, kind, r):
        self.expect(r, 0x01, 'direction')
        r.end()
        packed = pack(list(self.a.extensions.encode('latin-1')) + [0])
        self.reply(kind, HDR + [0x00, 0x00, 0x06, 0x02, (len(packed) >> 7) & 0x7F, len(packed) & 0x7F] + packed)

    def on_model(self, kind, r):
        self.expect(r, 0x01, 'direction')
        r.end()
        text = self.a.name if kind == 'model-name' else self.a.version
        packed = pack(list(text.encode('latin-1')) + [0])
        self.reply(kind, HDR + [0x00, 0x00, 0x07 if kind == 'model-name' else 0x08, 0x02, len(packed)] + packed)

    # ---- file operations ----
    def on_file(self, kind, r):
        cmd = {v: k for k, v in {0x00: 'mkdir', 0x01: 'del-file', 0x02: 'rename', 0x03: 'del-dir',
                                 0x04: 'path-first', 0x05: 'path-next', 0x06: 'mem-info', 0x0A: 'move',
                                 0x0B: 'media', 0x0C: 'copy', 0x0D: 'capacity', 0x0E: 'drive-letter'}.items()}[kind]
        echo = HDR + [0x00, 0x05, cmd, 0x01]
        self.expect(r, 0x00, 'direction')
        if kind in ('media', 'mem-info', 'capacity', 'drive-letter'):
            index = r.byte('drive')
            r.end()
            if index >= self.a.media:
                self.reply(kind, self.status(1, 0x41))
                return
            if kind == 'media':
                name = list(('Drive %d' % index).encode('latin-1')) + [0]
                packed = pack(name)
                types = [int(t, 0) for t in self.a.media_types.split(',') if t] if self.a.media_types else []
                kind_byte = types[index] if index < len(types) else index + 1
                self.reply(kind, echo + [kind_byte & 0x7F, 0x03, (len(packed) >> 7) & 0x7F, len(packed) & 0x7F] + packed)
            elif kind == 'mem-info':
                self.reply(kind, echo + number_field(self.a.free_space))
            elif kind == 'capacity':
                self.reply(kind, echo + number_field(self.a.capacity))
            else:
                packed = pack(list(('%s:' % self.drive_letter(index)).encode('latin-1')))
                self.reply(kind, echo + [len(packed)] + packed)
            return
        if kind == 'path-next':
            r.end()
            self.next_entry(kind, echo)
            return
        flag = r.byte('flag')
        if kind == 'path-first':
            if flag != 0x3F:
                raise Bad('attribute mask %02x' % flag)
            pattern = r.string('pattern')
            r.end()
            self.first_entry(kind, echo, pattern)
            return
        path = r.string('path')
        second = r.string('new path') if kind in ('rename', 'move', 'copy') else None
        r.end()
        src = self.resolve(path)
        if kind == 'mkdir':
            os.mkdir(src)
        elif kind == 'del-file':
            if not os.path.isfile(src):
                raise FileNotFoundError(path)
            os.remove(src)
        elif kind == 'del-dir':
            os.rmdir(src)
        else:
            if not os.path.exists(src):
                raise FileNotFoundError(path)
            dst = self.resolve(second)
            if kind == 'rename' and os.path.dirname(dst) != os.path.dirname(src):
                dst = os.path.join(os.path.dirname(src), os.path.basename(dst))
            if os.path.exists(dst):
                raise FileExistsError(second)
            if kind == 'copy':
                (shutil.copytree if os.path.isdir(src) else shutil.copyfile)(src, dst)
            else:
                os.rename(src, dst)
        self.reply(kind, self.status(0))

    def entry_body(self, echo, name, is_dir, size):
        raw = name if isinstance(name, bytes) else name.encode(self.enc)
        date = list(b'20261227120000')
        sizes = number_field(size)
        packed = pack(list(raw) + [0])
        if self.fault('path-next', 'oversized') or self.fault('path-first', 'oversized'):
            sizes = [0x7F] + [0x7F] * 4
            return echo + [0x10 if is_dir else 0x20] + date + sizes + [0x7F, 0x7F] + packed
        return echo + [0x10 if is_dir else 0x20] + date + sizes + [(len(packed) >> 7) & 0x7F, len(packed) & 0x7F] + packed

    def first_entry(self, kind, echo, pattern):
        text = pattern.decode(self.enc)
        cut = max(text.rfind('\\'), text.rfind('/'))
        if cut < 0:
            raise Bad('pattern %r has no separator' % text)
        folder_raw = pattern[:cut + 1] if self.enc == 'latin-1' else text[:cut + 1].encode(self.enc)
        folder = self.resolve(folder_raw, must_exist=True)
        if not os.path.isdir(folder):
            raise NotADirectoryError(text)
        entries = []
        if os.path.realpath(folder) != os.path.realpath(os.path.join(self.root, text.split(':')[0])):
            entries += [('.', True, 0), ('..', True, 0)]
        for name in sorted(os.listdir(folder)):
            full = os.path.join(folder, name)
            is_dir = os.path.isdir(full)
            wire = name
            if self.fault(kind, 'raw-names') or self.fault('path-next', 'raw-names'):
                wire = name.replace('%5C', '\\').replace('%2F', '/')
            entries.append((wire, is_dir, 0 if is_dir else os.path.getsize(full)))
        self.listing = [echo, entries, 0, HDR + [0x00, 0x05, 0x05, 0x01]]
        self.send_entry(kind, echo)

    def next_entry(self, kind, echo):
        if self.listing is None:
            self.reply(kind, self.status(1, 0x42))
            return
        self.send_entry(kind, echo)

    def send_entry(self, kind, echo):
        _, entries, at, _ = self.listing
        if at >= len(entries):
            if self.fault('path-next', 'endless-listing') or self.fault('path-first', 'endless-listing'):
                self.reply(kind, self.entry_body(echo, 'X%05d.MID' % at, False, at))
                self.listing[2] += 1
                return
            self.reply(kind, self.status(1, 66))
            return
        name, is_dir, size = entries[at]
        self.listing[2] += 1
        try:
            self.reply(kind, self.entry_body(echo, name, is_dir, size))
        except UnicodeError:
            self.reply(kind, self.status(1, 0x47))

    # ---- file transfer ----
    def on_dump_header(self, kind, r):
        self.expect(r, 0x00, 'direction')
        count = r.byte('size count')
        size = 0
        for i in range(count):
            size = (size << 7) | r.byte('size')
        k = r.byte('date length')
        date = unpack([r.byte('date') for _ in range(k)])
        path = r.string('path')
        r.end()
        if size > self.a.max_file_size:
            self.reply(kind, self.status(1, 0x46))
            return
        target = self.resolve(path)
        if not os.path.isdir(os.path.dirname(target)):
            raise FileNotFoundError(path)
        self.incoming = {'path': target, 'size': size, 'data': [], 'counter': 0, 'date': date}
        self.reply(kind, HDR + [0x00, 0x03, 0x00])

    def on_packet(self, d):
        kind = 'packet'
        self.counts[kind] = self.counts.get(kind, 0) + 1
        self.requests += 1
        self.log('req packet %d bytes' % len(d))
        if self.fault(kind, 'silence'):
            self.silent = True
        if self.silent:
            return
        if self.fault(kind, 'abort'):
            self.emit(ABORT)
            return
        try:
            if len(d) < 9:
                raise Bad('packet of %d bytes' % len(d))
            length = (d[3] << 7) | d[4]
            if length + 6 != len(d) or length < 3:
                raise Bad('packet length %d for %d bytes' % (length, len(d)))
            if d[5:7] != [0x02, 0x02]:
                raise Bad('packet kind %s' % bytes(d[5:7]).hex(' '))
            body = d[5:5 + length]
            if (sum(body) + d[5 + length]) & 0x7F:
                raise Bad('checksum')
            if self.incoming is None:
                raise Bad('packet without a header')
            if d[7] != self.incoming['counter']:
                raise Bad('counter %d, expected %d' % (d[7], self.incoming['counter']))
            self.incoming['counter'] = (self.incoming['counter'] + 1) & 0x7F
            self.incoming['data'] += unpack(d[8:5 + length])
        except Bad as e:
            self.bad(str(e))
            self.reply(kind, HDR + [0x00, 0x03, 0x05])
            return
        self.reply(kind, HDR + [0x00, 0x03, 0x00])

    def on_flow(self, kind, r):
        r.end()
        if kind == 'eof':
            inc, self.incoming = self.incoming, None
            if inc is None:
                self.reply(kind, self.status(1, 0x42))
                return
            if len(inc['data']) != inc['size']:
                self.bad('file of %d bytes, announced %d' % (len(inc['data']), inc['size']))
                self.reply(kind, HDR + [0x00, 0x03, 0x05])
                return
            tmp = inc['path'] + '.part'
            with open(tmp, 'wb') as f:
                f.write(bytes(inc['data']))
            os.replace(tmp, inc['path'])
            self.reply(kind, HDR + [0x00, 0x03, 0x03])
        elif kind == 'packet-req':
            self.send_next_packet(kind)
        elif kind == 'confirm':
            self.outgoing = None
            self.reply(kind, self.status(0))
        else:  # cancel, error
            self.incoming = self.outgoing = None

    def on_dump_req(self, kind, r):
        self.expect(r, 0x01, 'direction')
        path = r.string('path')
        r.end()
        src = self.resolve(path, must_exist=True)
        if not os.path.isfile(src):
            raise FileNotFoundError(path)
        with open(src, 'rb') as f:
            data = list(f.read())
        announced = len(data)
        if self.fault(kind, 'short'):
            data = data[:-1]
        f = self.fault(kind, 'long')
        if f:
            data = data + [0] * int(f.arg or '1')
        packed = pack(data)
        step = max(8, (self.a.max_message - 20) // 8 * 8)
        self.outgoing = {'packed': packed, 'at': 0, 'counter': 0, 'step': min(step, 232), 'n': 0}
        wire = path
        date = pack([0x5C, 0x12, 0x34, 0x56])
        sizes = [5] + seven(announced, 5)
        if self.fault(kind, 'oversized'):
            sizes = [10] + [0x7F] * 10
        self.reply(kind, HDR + [0x00, 0x06, 0x01, 0x00] + sizes + [len(date)] + date + string_field(wire))

    def send_next_packet(self, kind):
        out = self.outgoing
        if out is None:
            self.reply(kind, self.status(1, 0x42))
            return
        if out['at'] >= len(out['packed']):
            self.reply(kind, HDR + [0x00, 0x03, 0x02])
            return
        chunk = out['packed'][out['at']:out['at'] + out['step']]
        counter = out['counter']
        out['n'] += 1
        if self.fault('packet-req', 'corrupt-counter'):
            counter = (counter + 1) & 0x7F
        body = [0x02, 0x02, counter] + chunk
        checksum = (-sum(body)) & 0x7F
        if self.fault('packet-req', 'corrupt-checksum'):
            checksum ^= 0x01
        length = len(body)
        msg = HDR + [0x01, (length >> 7) & 0x7F, length & 0x7F] + body + [checksum]
        out['at'] += len(chunk)
        out['counter'] = (out['counter'] + 1) & 0x7F
        self.reply(kind, msg)

    # ---- the TCP file protocol ----
    def serve_kfp(self, port):
        srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        srv.bind(('127.0.0.1', port))
        srv.listen(4)
        self.log('kfp-port %d' % srv.getsockname()[1])
        t = threading.Thread(target=self.kfp_loop, args=(srv,), daemon=True)
        t.start()

    def kfp_loop(self, srv):
        while True:
            conn, _ = srv.accept()
            conn.settimeout(30)
            try:
                self.kfp_connection(conn)
            except (OSError, Bad) as e:
                if isinstance(e, Bad):
                    self.bad('kfp ' + str(e))
            finally:
                conn.close()

    @staticmethod
    def recv_exact(conn, n):
        data = b''
        while len(data) < n:
            chunk = conn.recv(min(65536, n - len(data)))
            if not chunk:
                break
            data += chunk
        return data

    def drive_letter(self, index):
        named = [l.strip().upper() for l in self.a.drive_letters.split(',') if l.strip()]
        return named[index] if index < len(named) else chr(ord('A') + index)

    def kfp_path(self, raw):
        text = raw.decode(self.enc)
        letter, colon, rest = text.partition(':')
        if not colon or len(letter) != 1 or not letter.isalpha():
            raise Bad('path %r has no drive letter' % text)
        index = ord(letter.upper()) - ord('A')
        named = [self.drive_letter(i) for i in range(self.a.media)] if self.a.drive_letters else []
        if named:
            if letter.upper() not in named:
                raise Bad('path %r on no drive' % text)
            index = named.index(letter.upper())
        return self.resolve(('%d:%s' % (index, rest)).encode(self.enc))

    def kfp_field(self, conn, what):
        head = self.recv_exact(conn, 4)
        if len(head) != 4:
            raise Bad('%s: connection ended' % what)
        return struct.unpack('>i', head)[0]

    def kfp_string(self, conn, what, size):
        if size < 1 or size > 256:
            raise Bad('%s size %d' % (what, size))
        raw = self.recv_exact(conn, size)
        if len(raw) != size or raw[-1] != 0 or 0 in raw[:-1]:
            raise Bad('%s not terminated' % what)
        return raw[:-1]

    def kfp_connection(self, conn):
        head = self.recv_exact(conn, 12)
        if len(head) != 12:
            raise Bad('head of %d bytes' % len(head))
        version, direction, kind_, command, length = struct.unpack('>BBHii', head)
        if (version, direction, kind_) != (1, 0, 1) or command not in (1, 2, 7, 8):
            raise Bad('head %r' % (head,))
        kind = {1: 'kfp-put', 2: 'kfp-get', 7: 'kfp-get-date', 8: 'kfp-set-date'}[command]
        date = None
        if command in (7, 8):
            if struct.unpack('>H', self.recv_exact(conn, 2))[0] != 0:
                raise Bad('reserved field')
        if command == 8:
            if self.kfp_field(conn, 'date size') != 15:
                raise Bad('date size')
            date = self.kfp_string(conn, 'date', 15)
            if len(date) != 14 or not date.isdigit():
                raise Bad('date %r' % date)
        raw = self.kfp_string(conn, 'path', self.kfp_field(conn, 'path size'))
        n = len(raw)
        expect = {1: None, 2: n + 5, 7: n + 7, 8: n + 26}[command]
        size = None
        if command == 1:
            size = self.kfp_field(conn, 'file size')
            expect = n + 9 + size
        if length != expect:
            raise Bad('length %d, expected %d' % (length, expect))
        self.counts[kind] = self.counts.get(kind, 0) + 1
        self.requests += 1
        self.log('req %s %s%s' % (kind, raw.decode(self.enc, 'replace'), '' if size is None else ' %d' % size))
        nth = self.counts[kind] - 1
        def fault(action):
            for f in self.faults:
                if f.action == action and f.kind == kind and (f.count is None or f.count == nth):
                    return f
            return None
        if fault('silence'):
            while conn.recv(65536):
                pass
            return
        if fault('close-before-reply'):
            return
        f = fault('result')
        result = int(f.arg, 0) if f else 0
        body = b''
        if command == 1:
            if result != 0:
                # An early answer; the rest of the file is read and dropped.
                self.kfp_reply(conn, command, struct.pack('>i', result), fault)
                while conn.recv(65536):
                    pass
                return
            path = self.kfp_path(raw)
            data = self.recv_exact(conn, size)
            if len(data) != size:
                self.bad('kfp put of %d bytes, %d came' % (size, len(data)))
                return
            os.makedirs(os.path.dirname(path), exist_ok=True)
            tmp = path + '.kfp-partial'
            with open(tmp, 'wb') as out:
                out.write(data)
            os.replace(tmp, path)
            body = struct.pack('>i', 0)
        elif command == 2:
            if result == 0:
                try:
                    with open(self.kfp_path(raw), 'rb') as src:
                        data = src.read()
                except OSError:
                    result, data = 0x41, b''
            if result != 0:
                body = struct.pack('>i', result)
            else:
                announced = len(data)
                if fault('short'):
                    data = data[:-1]
                g = fault('long')
                if g:
                    data += b'\xAA' * int(g.arg or '16')
                if fault('negative-size'):
                    announced = -1
                body = struct.pack('>ii', 0, announced) + data
        elif command == 7:
            try:
                t = time.localtime(os.path.getmtime(self.kfp_path(raw)))
                text = time.strftime('%Y%m%d%H%M%S', t).encode('ascii')
            except OSError:
                result, text = (result or 0x41), b'00000000000000'
            body = struct.pack('>ii', result, 15) + text + b'\0'
        else:
            if result == 0:
                try:
                    stamp = time.mktime(time.strptime(date.decode('ascii'), '%Y%m%d%H%M%S'))
                    os.utime(self.kfp_path(raw), (stamp, stamp))
                except (OSError, ValueError):
                    result = 0x41
            body = struct.pack('>i', result)
        self.kfp_reply(conn, command, body, fault)

    def kfp_reply(self, conn, command, body, fault):
        msg = struct.pack('>BBHii', 1, 1, 1, command, len(body)) + body
        f = fault('close-after')
        if f:
            msg = msg[:int(f.arg)]
        if fault('trickle'):
            for b in msg:
                conn.sendall(bytes([b]))
                time.sleep(0.02)
        else:
            conn.sendall(msg)

    # ---- main loop ----
    def run(self):
        self.running = True
        parser = mido.Parser()
        stdin = sys.stdin.buffer
        while True:
            chunk = os.read(stdin.fileno(), 4096)
            if not chunk:
                break
            parser.feed(chunk)
            for msg in parser:
                if msg.type == 'sysex':
                    self.handle(list(msg.data))
        self.running = False


def main(argv):
    p = argparse.ArgumentParser(prog='nw-sim-instrument.py', description=__doc__.split('\n')[0])
    p.add_argument('--drive', required=True, help='folder holding the drives (drive n in DIR/n/)')
    p.add_argument('--manufacturer', type=lambda s: int(s, 0), default=0x43)
    p.add_argument('--family', type=lambda s: int(s, 0), default=0x85)
    p.add_argument('--member', type=lambda s: int(s, 0), default=0x7F)
    p.add_argument('--capabilities', default='0x21,0x18,0x1F,0x3F,0,0,0,0',
                   help='eight capability bytes, comma-separated')
    p.add_argument('--media', type=int, default=2)
    p.add_argument('--media-types', default='', help='type byte of each drive, comma-separated (default n + 1)')
    p.add_argument('--drive-letters', default='', help='letter of each drive, comma-separated (default A, B ...)')
    p.add_argument('--free-space', type=int, default=1 << 30)
    p.add_argument('--capacity', type=int, default=1 << 31)
    p.add_argument('--max-message', type=int, default=100)
    p.add_argument('--timeout', type=int, default=1000, help='reply time-out in ms')
    p.add_argument('--max-path', type=int, default=255)
    p.add_argument('--max-name', type=int, default=64)
    p.add_argument('--max-file-size', type=int, default=1 << 24)
    p.add_argument('--file-size-bytes', type=int, default=4, help='bytes of the file size field')
    p.add_argument('--extensions', default='.MID;.STY;')
    p.add_argument('--encoding', choices=['latin-1', 'cp932'], default='latin-1')
    p.add_argument('--name', default='SIM-1')
    p.add_argument('--version', default='1.00')
    p.add_argument('--fault', action='append', default=[])
    p.add_argument('--kfp-port', type=int, default=None, help='serve the TCP file protocol on 127.0.0.1:PORT')
    try:
        args = p.parse_args(argv)
        inst = Instrument(args)
    except ValueError as e:
        sys.stderr.write('nw-sim-instrument.py: bad fault %s\n' % e)
        return 2
    except OSError as e:
        sys.stderr.write('nw-sim-instrument.py: %s: %s\n' % (args.drive, e.strerror))
        return 1
    if args.kfp_port is not None:
        try:
            inst.serve_kfp(args.kfp_port)
        except OSError as e:
            sys.stderr.write('nw-sim-instrument.py: 127.0.0.1:%d: %s\n' % (args.kfp_port, e.strerror))
            return 1
    try:
        inst.run()
    except BrokenPipeError:
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
