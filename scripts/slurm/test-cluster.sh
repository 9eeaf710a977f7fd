#!/usr/bin/env bash
# Starts a single-machine Slurm cluster for tests, runs a command against it, and stops it again.
#
# usage: scripts/slurm/test-cluster.sh COMMAND [ARG ...]
#
# Writes a slurm.conf for this host into a temporary folder (state, spool, logs and the munge key and
# socket live there too), starts munged, slurmctld and slurmd as root in their foreground modes (put
# in the background by this script, their PIDs recorded), waits until sinfo shows the node idle, and
# runs COMMAND with SLURM_CONF set. At the end, also on failure or interruption, it stops exactly the
# processes it started and removes the folder (kept with KEEP_CLUSTER=1). Exit status: COMMAND's;
# 77 when Slurm cannot be started here (not root, a program missing, the node never idle), with a
# line saying why.
#
# No systemd and no cgroups are needed: processes are tracked by /proc (proctrack/linuxproc), tasks
# are not confined (task/none), and there is no accounting.
set -u

skip() { echo "SKIPPED: Slurm test cluster: $*" >&2; exit 77; }
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARG ...]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || skip "needs root (slurmd runs jobs as their users)"
for program in munged mungekey slurmctld slurmd sinfo sbatch; do
  command -v "$program" > /dev/null 2>&1 || PATH=$PATH:/usr/sbin command -v "$program" > /dev/null 2>&1 ||
    skip "'$program' is not installed (scripts/install-deps.sh slurm-wlm munge)"
done
export PATH=$PATH:/usr/sbin

folder=$(mktemp -d /tmp/zaxslurm.XXXXXX) || skip "cannot make a temporary folder"
chmod 0711 "$folder"  # munged wants its socket folder searchable by all
pids=()
stop() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill -TERM "$pid" 2> /dev/null
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  done
  if [ "${KEEP_CLUSTER:-0}" = 1 ]; then echo "cluster folder kept: $folder" >&2; else rm -rf "$folder"; fi
}
trap stop EXIT
trap 'exit 130' INT TERM

host=$(hostname -s)
# Two ports of our own, so that another cluster on the machine is not disturbed.
base=$((20000 + ($$ % 20000) * 2))
node=$(slurmd -C | head -1 | sed "s/^NodeName=[^ ]*/NodeName=$host NodeAddr=127.0.0.1/")
mkdir -p "$folder/state" "$folder/spool"
cat > "$folder/slurm.conf" <<CONF
ClusterName=zaxtest
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$base
SlurmdPort=$((base + 1))
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$folder/munge.socket
StateSaveLocation=$folder/state
SlurmdSpoolDir=$folder/spool
SlurmctldPidFile=$folder/slurmctld.pid
SlurmdPidFile=$folder/slurmd.pid
SlurmctldLogFile=$folder/slurmctld.log
SlurmdLogFile=$folder/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
MpiDefault=none
SchedulerType=sched/backfill
SchedulerParameters=sched_interval=1,bf_interval=1
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MinJobAge=600
KillWait=5
$node State=UNKNOWN
PartitionName=debug Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$folder/slurm.conf

mungekey --create --keyfile="$folder/munge.key" > /dev/null 2>&1 ||
  dd if=/dev/urandom of="$folder/munge.key" bs=1024 count=1 status=none
chmod 0400 "$folder/munge.key"
munged --foreground --key-file="$folder/munge.key" --socket="$folder/munge.socket" \
  --pid-file="$folder/munged.pid" --log-file="$folder/munged.log" --seed-file="$folder/munged.seed" \
  > "$folder/munged.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -S "$folder/munge.socket" ] && break; sleep 0.1; done
[ -S "$folder/munge.socket" ] || { cat "$folder/munged.out" "$folder/munged.log" >&2 2> /dev/null; skip "munged did not start"; }

slurmctld -D -c -f "$SLURM_CONF" > "$folder/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" > "$folder/slurmd.out" 2>&1 &
pids+=($!)

idle=0
for _ in $(seq 1 150); do
  state=$(sinfo -h -N -o '%t' 2> /dev/null | head -1)
  case "$state" in idle) idle=1; break ;; esac
  sleep 0.2
done
if [ "$idle" != 1 ]; then
  echo "node state: '${state:-none}'" >&2
  tail -n 20 "$folder"/slurmctld.log "$folder"/slurmd.log "$folder"/*.out >&2 2> /dev/null
  skip "the node did not become idle within 30 s"
fi
echo "Slurm test cluster up: node $host idle, $(nproc) CPUs, SLURM_CONF=$SLURM_CONF" >&2

status=0
"$@" || status=$?
exit "$status"
