#!/usr/bin/env node
// An independent RTP-MIDI peer for Noteweave's tests, built on the npm
// package "rtpmidi" (installed at test time, see README.md beside this file).
//
//   node peer.js --port P [--invite HOST:PORT] [--pcap FILE]
//
// P must be even: the package picks its sending socket by the parity of the
// destination port. Standard input takes "send HEX..." and "bye" lines;
// standard output tells "listening", "connected", "name" with the other
// side's session name, "synced", "recv HEX..." and "ended".
// Every datagram sent or received is written to the pcap file (IPv4/UDP on a
// raw link), and datagrams the package throws on are survived and reported.
'use strict';

const fs = require('fs');
const readline = require('readline');
const { Session } = require('rtpmidi');

function usage(code) {
  (code === 0 ? process.stdout : process.stderr).write('usage: node peer.js --port P [--invite HOST:PORT] [--pcap FILE]\n');
  process.exit(code);
}

const args = process.argv.slice(2);
let port = null;
let invite = null;
let pcapPath = null;
for (let i = 0; i < args.length; i += 1) {
  if (args[i] === '--help') usage(0);
  else if (args[i] === '--port' && i + 1 < args.length) port = Number(args[++i]);
  else if (args[i] === '--invite' && i + 1 < args.length) invite = args[++i];
  else if (args[i] === '--pcap' && i + 1 < args.length) pcapPath = args[++i];
  else usage(2);
}
if (!Number.isInteger(port) || port < 2 || port > 65534 || port % 2 !== 0) usage(2);

// ---- pcap (linktype 228: IPv4 without a link header)
let pcap = null;
if (pcapPath) {
  try {
    pcap = fs.openSync(pcapPath, 'w');
  } catch (e) {
    process.stderr.write(`peer.js: ${pcapPath}: ${e.message}\n`);
    process.exit(1);
  }
  const header = Buffer.alloc(24);
  header.writeUInt32LE(0xa1b2c3d4, 0);
  header.writeUInt16LE(2, 4);
  header.writeUInt16LE(4, 6);
  header.writeUInt32LE(65535, 16);
  header.writeUInt32LE(228, 20);
  fs.writeSync(pcap, header);
}
function ipBytes(text) { return text.split('.').map(Number); }
function record(srcAddr, srcPort, dstAddr, dstPort, payload) {
  if (pcap === null) return;
  const ip = Buffer.alloc(20);
  const total = 20 + 8 + payload.length;
  ip[0] = 0x45;
  ip.writeUInt16BE(total, 2);
  ip[8] = 64;
  ip[9] = 17;
  Buffer.from(ipBytes(srcAddr)).copy(ip, 12);
  Buffer.from(ipBytes(dstAddr)).copy(ip, 16);
  let sum = 0;
  for (let i = 0; i < 20; i += 2) sum += ip.readUInt16BE(i);
  while (sum > 0xffff) sum = (sum & 0xffff) + (sum >> 16);
  ip.writeUInt16BE(~sum & 0xffff, 10);
  const udp = Buffer.alloc(8);
  udp.writeUInt16BE(srcPort, 0);
  udp.writeUInt16BE(dstPort, 2);
  udp.writeUInt16BE(8 + payload.length, 4);
  const now = Date.now();
  const rec = Buffer.alloc(16);
  rec.writeUInt32LE(Math.floor(now / 1000), 0);
  rec.writeUInt32LE((now % 1000) * 1000, 4);
  rec.writeUInt32LE(total, 8);
  rec.writeUInt32LE(total, 12);
  fs.writeSync(pcap, Buffer.concat([rec, ip, udp, payload]));
}

function hex(buf) {
  return Array.from(buf).map(b => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');
}
function say(line) { process.stdout.write(`${line}\n`); }

const session = new Session(port, 'nw-peer', 'nw-peer', undefined, false, 4);

// Our own listeners on both sockets: every datagram is recorded, and one the
// package throws on does not end the peer.
[[session.controlChannel, port], [session.messageChannel, port + 1]].forEach(([channel, localPort]) => {
  channel.removeAllListeners('message');
  channel.on('message', (message, rinfo) => {
    record(rinfo.address, rinfo.port, '127.0.0.1', localPort, message);
    try {
      session.handleMessage(message, rinfo);
    } catch (e) {
      process.stderr.write(`peer.js: datagram refused by the package: ${e.message}\n`);
    }
  });
  const send = channel.send.bind(channel);
  channel.send = (buffer, offset, length, toPort, toAddress, callback) => {
    record('127.0.0.1', localPort, toAddress, toPort, buffer.slice(offset, offset + length));
    return send(buffer, offset, length, toPort, toAddress, callback);
  };
});

let synced = false;
session.on('streamAdded', (event) => {
  const { stream } = event;
  say('connected');
  stream.on('control-message', () => {
    if (!synced && stream.latency !== null && stream.timeDifference !== null) {
      synced = true;
      say(`name ${String(stream.name).replace(/\0+$/, "")}`);  // known once the clocks were exchanged; without the NUL
      say('synced');
    }
  });
  stream.on('message', (time, data) => say(`recv ${hex(data)}`));
});
session.on('streamRemoved', () => {
  synced = false;
  say('ended');
});
session.on('error', (e) => {
  process.stderr.write(`peer.js: ${e.message}\n`);
  process.exit(1);
});

session.on('ready', () => {
  say('listening');
  if (invite) {
    const at = invite.lastIndexOf(':');
    session.connect({ address: invite.slice(0, at), port: Number(invite.slice(at + 1)) });
  }
});
session.start();

const input = readline.createInterface({ input: process.stdin });
input.on('line', (line) => {
  const words = line.trim().split(/\s+/);
  if (words[0] === 'send') {
    // Straight to the streams: the package's session-level queue loses the bytes.
    const data = Buffer.from(words.slice(1).map(w => parseInt(w, 16)));
    session.getStreams().forEach(s => s.sendMessage({ timestamp: session.now(), commands: [{ deltaTime: 0, data }] }));
  } else if (words[0] === 'bye') {
    session.getStreams().forEach(s => s.end());
  }
});
input.on('close', () => {
  session.end(() => {
    if (pcap !== null) fs.closeSync(pcap);
    process.exit(0);
  });
});
