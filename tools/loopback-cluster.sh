#!/bin/sh
# Runs a command beside a cluster server of octave-parallel on this machine:
#   loopback-cluster.sh <octave-cli> <module dir> <command>...
# The command and the server run in a network of their own that has only the loopback
# interface, and with a /tmp of their own (where the server keeps its pid file and logs), so
# nothing but 127.0.0.1 is reachable and nothing outside can reach the server, which runs
# without authentication. The server refuses root: it runs as a user made for the run (with
# a home, where Octave keeps its settings) and removed afterwards. The modules are copied to
# a work folder that user can read (under /var/tmp, removed afterwards) and named to the
# command by MIXFILT_CLUSTER_MODULES; the command runs in the work folder (a server works in
# its client's folder) and connects with pconnect({'127.0.0.1'}, struct('use_tls', false)).
# When the command ends, whatever its status, the server is stopped by its process id; the
# run fails if any process of the server's user is left. Needs root; exits with 77
# (skipped) otherwise.
set -eu
if [ "$(id -u)" -ne 0 ]; then
  echo "loopback-cluster: skipped: making the server's user needs root"
  exit 77
fi
if [ "${MIXFILT_CLUSTER_ISOLATED:-}" != 1 ]; then
  MIXFILT_CLUSTER_ISOLATED=1 exec unshare --net --mount sh "$0" "$@"
fi
octave=$(command -v "$1"); modules=$(cd "$2" && pwd); shift 2
user=mixfilt-cluster
if id "$user" >/dev/null 2>&1; then
  echo "loopback-cluster: the user $user exists (left by a run that was killed);" \
       "end its processes and remove it (userdel $user)"
  exit 1
fi

# Every process of the server's user, by id.
user_pids() {
  uid=$(id -u "$user" 2>/dev/null) || return 0
  for d in /proc/[0-9]*; do
    [ "$(stat -c %u "$d" 2>/dev/null)" = "$uid" ] && echo "${d#/proc/}"
  done
  true
}
server=""
work=""
hold=""
stop() {
  status=$?
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  # The server's sessions end with their client's connection: wait up to 5 s for them.
  n=0
  while [ -n "$(user_pids)" ] && [ $n -lt 50 ]; do sleep 0.1; n=$((n + 1)); done
  left=$(user_pids)
  if [ -n "$left" ]; then
    echo "loopback-cluster: processes of $user still running after the server was stopped:"
    for p in $left; do tr '\0' ' ' < /proc/$p/cmdline; echo; kill -9 "$p" 2>/dev/null || true; done
    status=1
  fi
  if id "$user" >/dev/null 2>&1; then userdel "$user" || status=1; fi
  [ -z "$work" ] || rm -rf "$work"
  # The outer /tmp is only unmounted here, never removed: rmdir leaves a folder that is
  # not empty.
  if [ -n "$hold" ]; then umount "$hold" 2>/dev/null || umount -l "$hold" 2>/dev/null || true; rmdir "$hold" || status=1; fi
  exit $status
}
trap stop EXIT
trap 'exit 1' HUP INT TERM

# The modules, where the server's user can read them (and not under /tmp, which the
# server gets to itself below).
work=$(mktemp -d /var/tmp/mixfilt-cluster.XXXXXX)
chmod 755 "$work"
cp -R "$modules" "$work/modules"
chmod -R a+rX "$work/modules"
useradd --system --user-group --create-home --home-dir "$work/home" --shell /bin/sh "$user"
ip link set lo up
# A /tmp of their own, seen only in this mount namespace. The folders already in /tmp (a
# checkout under it, say) are bound back into it, so that the command still finds its
# files; only the files at its top, where the server keeps its pid file and error log,
# stay out of sight.
hold=$(mktemp -d /var/tmp/mixfilt-cluster-tmp.XXXXXX)
mount --bind /tmp "$hold"
mount -t tmpfs -o mode=1777 tmpfs /tmp
for d in "$hold"/*/; do
  [ -d "$d" ] || continue
  name=$(basename "$d")
  mkdir "/tmp/$name"
  mount --bind "$d" "/tmp/$name"
done

pserver=$(dpkg -L octave-parallel | grep '/octave-pserver$')
(cd "$work/home" && runuser -u "$user" -- "$pserver" --octave-binary="$octave" --no-auth)
# The server forks into the background and writes its process id to a file.
pidfile=/tmp/.octave-$(uname -n).pid
n=0
until [ -s "$pidfile" ]; do
  [ $n -lt 100 ] || { echo "loopback-cluster: the server did not start"; exit 1; }
  sleep 0.1; n=$((n + 1))
done
server=$(cat "$pidfile")
until grep -q ':30D5 00000000:0000 0A' /proc/net/tcp && grep -q ':30D6 00000000:0000 0A' /proc/net/tcp; do
  [ $n -lt 100 ] || { echo "loopback-cluster: the server did not listen on ports 12501 and 12502"; exit 1; }
  sleep 0.1; n=$((n + 1))
done

status=0
(cd "$work" && MIXFILT_CLUSTER_MODULES="$work/modules" "$@") || status=$?
exit $status
