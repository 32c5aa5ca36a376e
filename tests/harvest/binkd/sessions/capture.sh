#!/bin/sh
# Makes the logs in this folder: two binkd nodes on 127.0.0.1, at log level
# $1 (4 or 6), writing into $2. A calls B: files both ways, a wrong password,
# a call to a port where nothing listens, a call that nobody answers, a session killed in the middle of a
# file, and the call that resumes it.
set -eu
level=$1
out=$2
binkd=/usr/sbin/binkd
work=$(mktemp -d)
portA=$((20000 + $$ % 20000))
portB=$((portA + 1))
portNone=$((portA + 2))
portSilent=$((portA + 3))

node() {  # dir address port peer-address peer-port password config [flags]
  mkdir -p "$work/$1/outb" "$work/$1/inb" "$work/$1/tmp" "$work/$1/box"
  cat > "$work/$1/$7" <<CFG
log $work/$1/binkd.log
loglevel $level
conlog 0
domain fidonet $work/$1/outb 2
address $2
sysname "Node $2"
location "Test"
sysop "Tester"
nodeinfo 115200,TCP,BINKP
listen 127.0.0.1:$3
pid-file $work/$1/binkd.pid
inbound $work/$1/inb
inbound-nonsecure $work/$1/inb
temp-inbound $work/$1/tmp
try 1
hold 0
timeout 3
node $4 ${8:-} 127.0.0.1:$5 $6 c $work/$1/box
node 2:5020/3 127.0.0.1:$portNone secret c $work/$1/box3
node 2:5020/4 127.0.0.1:$portSilent secret c $work/$1/box3
CFG
}

offer() {  # dir name bytes
  head -c "$3" /dev/urandom > "$work/$1/box/$2"
}

clear_marks() {
  rm -f "$work"/a/outb/*.bsy "$work"/a/outb/*.csy "$work"/a/outb/*.hld "$work"/a/outb/*.try
}

poll() {  # config address
  clear_marks
  timeout 30 $binkd -p -P "$2" "$work/a/$1" > /dev/null 2>&1 || true
}

node a 2:5020/1@fidonet "$portA" 2:5020/2@fidonet "$portB" secret binkd.cfg
node a 2:5020/1@fidonet "$portA" 2:5020/2@fidonet "$portB" guessed wrong.cfg
node a 2:5020/1@fidonet "$portA" 2:5020/2@fidonet "$portB" secret slow.cfg "-bw 300k"
node b 2:5020/2@fidonet "$portB" 2:5020/1@fidonet "$portA" secret binkd.cfg
mkdir -p "$work/a/box3" "$work/b/box3"

$binkd -s "$work/b/binkd.cfg" > /dev/null 2>&1 &
server=$!
sleep 1

offer a a1.pkt 12345
offer a a2.zip 70000
offer b b1.pkt 5000
poll binkd.cfg 2:5020/2@fidonet

offer a never.pkt 3000
poll wrong.cfg 2:5020/2@fidonet
rm -f "$work/a/box/never.pkt"

poll binkd.cfg 2:5020/3@fidonet
rm -f "$work"/a/outb/139c0003.*  # no second call to it

# A listener that takes the call and never says a word: the call times out.
python3 -c "
import socket, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', $portSilent)); s.listen(1); open('$work/silent', 'w').close()
c, _ = s.accept(); time.sleep(8)
" &
silent=$!
while [ ! -e "$work/silent" ]; do sleep 0.2; done
poll binkd.cfg 2:5020/4@fidonet
rm -f "$work"/a/outb/139c0004.*
kill $silent 2>/dev/null || true
wait $silent || true

offer a big.zip 1500000
clear_marks
# A group of its own, so that the session's process dies with it.
setsid $binkd -p -P 2:5020/2@fidonet "$work/a/slow.cfg" > /dev/null 2>&1 &
caller=$!
sleep 2
/bin/kill -s KILL -- -$caller
wait $caller || true
sleep 2

offer b b2.tic 2222
poll binkd.cfg 2:5020/2@fidonet
sleep 1
kill -TERM $server
wait $server || true

mkdir -p "$out"
# The temporary directory's name says nothing: it becomes /work.
sed "s|$work|/work|g" "$work/a/binkd.log" > "$out/a-level$level.log"
sed "s|$work|/work|g" "$work/b/binkd.log" > "$out/b-level$level.log"
rm -rf "$work"
